// The printer: its own column, CR LF line ends, the column-80 rule, bytes passing unchanged, and
// the faults of the file printer with what was printed before kept.
#include "common/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/app/app.h"
#include "common/console.h"
#include "common/devices/file_printer.h"
#include "tests/support/session.h"
#include "tests/support/subprocess.h"

namespace {

using basrt::Console;

// The tab to column 8 from column 1 writes seven blanks, so "TWO" starts on column 8. If screen
// output moved the printer's column, the eleven characters of "SCREEN TEXT" would change that
// padding.
TEST(Printer, LineEndsAreCrLfAndTheColumnIsItsOwn) {
  auto r = session::run(
      [](Console& con) {
        con.print("SCREEN TEXT");  // the screen's column does not move the printer's
        con.lprint("ONE");
        con.lprint_end_line();
        con.lprint_tab(8);
        con.lprint("TWO");
        con.lprint_end_line();
      },
      "");
  EXPECT_EQ(r.printer, "ONE\r\n       TWO\r\n");
}

// A text that does not fit moves to the next line whole and is not split: 75 + 6 = 81, so all of
// "EEEEEE" goes down. A line filled exactly to column 80 gets no line end until more text comes,
// which is why "c" is preceded by a single CR LF.
TEST(Printer, TextThatWouldPassColumn80GetsALineEndFirst) {
  auto r = session::run(
      [](Console& con) {
        con.lprint(std::string(70, 'a'));
        con.lprint(std::string(10, 'b'));  // ends exactly in column 80: fits
        con.lprint("c");                   // would be column 81
        con.lprint_end_line();
        con.lprint(std::string(75, 'd'));
        con.lprint("EEEEEE");  // 6 more would pass column 80
        con.lprint_end_line();
      },
      "");
  EXPECT_EQ(r.printer,
            std::string(70, 'a') + std::string(10, 'b') + "\r\nc\r\n" + std::string(75, 'd') +
                "\r\nEEEEEE\r\n");
}

// 170 characters give 80 + 80 + 10. The last ten have no CR LF because no line end was asked for,
// yet they still reach the printer when the session ends.
TEST(Printer, ALongTextBreaksEvery80Columns) {
  auto r = session::run([](Console& con) { con.lprint(std::string(170, 'x')); }, "");
  EXPECT_EQ(r.printer,
            std::string(80, 'x') + "\r\n" + std::string(80, 'x') + "\r\n" + std::string(10, 'x'));
}

TEST(Printer, ControlBytesPassAsTheyAreAndTakeNoColumn) {
  auto r = session::run(
      [](Console& con) {
        con.lprint("\x1B@");
        con.lprint_end_line();
        // Escape and '@' count for nothing, so the 80 letters still fill columns 1 to 80 and no
        // line end is put in.
        con.lprint("\x1B@" + std::string(80, 'z'));
        con.lprint_end_line();
      },
      "");
  EXPECT_EQ(r.printer, "\x1B@\r\n\x1B@" + std::string(80, 'z') + "\r\n");
}

// A sink that takes `good` lines and then reports `error`.
class FailingSink : public basrt::PrinterSink {
 public:
  FailingSink(int good, int error) : good_(good), error_(error) {}
  int write(std::string_view bytes) override {
    // Counts calls of write, not bytes, which equals lines as long as the printer passes each line
    // on in one call. With `good` 2 the first two calls return 0 and the third and later ones
    // return `error`; refused bytes are not recorded.
    if (good_-- <= 0) return error_;
    bytes_.append(bytes);
    return 0;
  }
  std::string bytes_;

 private:
  int good_;
  int error_;
};

TEST(PrinterFault, ReportsTheErrorOnANewLineAndEndsWithStatus1) {
  for (int error : {24, 27, 57}) {
    FailingSink sink(2, error);
    session::Options options;
    options.printer = &sink;
    // Kept in one variable because both runs below must execute the very same statements for their
    // reported locations to be comparable. The third line end meets the refusal, and the fault
    // leaves the body before "NOT REACHED" is printed.
    auto body = [](Console& con) {
      con.print("PRINTING");
      for (int i = 1; i <= 5; ++i) {
        con.lprint("LINE " + std::to_string(i));
        con.lprint_end_line();
      }
      con.print("NOT REACHED");
    };
    auto r = session::run(body, "", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(sink.bytes_, "LINE 1\r\nLINE 2\r\n") << "what was printed before stays";
    EXPECT_EQ(session::row(r.final_text, 1), "PRINTING");
    const std::string report = session::row(r.final_text, 2);
    // Only the part up to the location is fixed here; the location itself is checked by comparing
    // two runs.
    const std::string expected = "Error " + std::to_string(error) + "  at pgm-ctr: ";
    EXPECT_EQ(report.substr(0, expected.size()), expected);
    EXPECT_EQ(session::row(r.final_text, 3), "");
    // The location names the printing statement and is the same from run to run.
    FailingSink again(2, error);
    options.printer = &again;
    EXPECT_EQ(session::row(session::run(body, "", options).final_text, 2), report);
  }
}

TEST(Printer, ACommandByteAfterAnEscapeInAnEarlierTextTakesNoColumn) {
  auto r = session::run(
      [](Console& con) {
        // 77 + 3 = 80 only if '@' is still taken as the escape's command. The printer must
        // therefore remember a pending escape from one call to the next.
        con.lprint(std::string(77, 'a'));
        con.lprint("\x1B");
        con.lprint("@bbb");  // '@' ends the reset command; "bbb" ends on column 80 and fits
        con.lprint_end_line();
        con.lprint(std::string(78, 'c'));
        // The literal is in two pieces because a hex escape takes every hex digit that follows:
        // written together, the two d's would become part of "\x0E". With 78 + 2 = 80 the text
        // just fits.
        con.lprint(
            "\x1B\x0E"
            "dd");  // a command byte below 32 takes no column either
        con.lprint_end_line();
      },
      "");
  EXPECT_EQ(r.printer,
            std::string(77, 'a') + "\x1B@bbb\r\n" + std::string(78, 'c') +
                "\x1B\x0E"
                "dd\r\n");
}

TEST(Printer, TabAndNumbersFollowTheColumnRules) {
  auto r = session::run(
      [](Console& con) {
        con.lprint("AB");
        con.lprint_tab(3);  // on column 3 already: nothing
        con.lprint("C");
        // After "C" the column is 4, so column 2 can only be reached on a new line, where one
        // blank puts "D" on column 2.
        con.lprint_tab(2);  // past it: a line end, then one blank
        con.lprint("D");
        con.lprint_end_line();
        con.lprint(std::string(77, 'n'));
        // The number prints with a blank on either side, five characters in all, and 77 + 5 = 82.
        // It moves down whole, its leading blank included.
        con.lprint_number(123);  // " 123 " would pass column 80
        con.lprint_end_line();
      },
      "");
  EXPECT_EQ(session::printer_lines(r.printer),
            (std::vector<std::string>{"ABC", " D", std::string(77, 'n'), " 123 "}));
}

// Records every write the printer gets, so that tests see when lines are passed on.
class CountingSink : public basrt::PrinterSink {
 public:
  // Keeps one entry per call, so the size of `writes` tells when the printer passed something on
  // and not just what.
  int write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    return 0;
  }
  std::vector<std::string> writes;
};

TEST(Printer, EveryLineEndPassesTheLineOnAtOnce) {
  CountingSink sink;
  std::vector<size_t> writes_after;
  session::Options options;
  options.printer = &sink;
  session::run(
      [&](Console& con) {
        con.lprint("FIRST");
        writes_after.push_back(sink.writes.size());
        con.lprint_end_line();
        writes_after.push_back(sink.writes.size());
        // The first 80 characters and their CR LF go out at once as the second write. The other
        // five are held back until the session ends and make the third.
        con.lprint(std::string(85, 'w'));  // the line end at column 80 passes that line on
        writes_after.push_back(sink.writes.size());
      },
      "",
      options);
  EXPECT_EQ(writes_after, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(
      sink.writes,
      (std::vector<std::string>{"FIRST\r\n", std::string(80, 'w') + "\r\n", std::string(5, 'w')}));
}

// The script is empty, so input_line meets the end of input at once, which gives status 3. The
// held text must be flushed on that way out too, with no CR LF added.
TEST(Printer, AnUnfinishedLineIsKeptAtTheEndOfInput) {
  auto r = session::run(
      [](Console& con) {
        con.lprint("PARTIAL LINE");
        con.input_line("MORE");
      },
      "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.printer, "PARTIAL LINE");
}

// A keyboard whose user ends the program (Ctrl-C) at the first wait.
class InterruptingFrontend : public basrt::Frontend {
 public:
  // 130 is the usual shell status for a program ended by SIGINT, 128 + 2. The test below expects
  // execute to turn this exception into its return value.
  basrt::Input await_keys(const basrt::Machine&) override { throw basrt::Interrupted(130); }
  basrt::Input poll_keys(const basrt::Machine&) override { return {}; }
  basrt::Input pause(const basrt::Machine&, uint64_t) override { return {}; }
  void finish(const basrt::Machine&, int) override {}
};

TEST(Printer, AnUnfinishedLineIsKeptAtAnInterrupt) {
  InterruptingFrontend frontend;
  basrt::MemoryPrinterSink sink;
  Console con(frontend, sink);
  std::ostringstream errors;
  const int status = basrt::execute(
      con,
      {"program", "test", ""},
      [](Console& c) {
        c.lprint("HALF");
        c.wait_key();
      },
      errors);
  EXPECT_EQ(status, 130);
  EXPECT_EQ(sink.bytes(), "HALF");
}

TEST(Printer, AnUnfinishedLineIsKeptWhenTheProgramEndsThroughAnUnexpectedFault) {
  // The sink lives outside the session because run throws and returns no result to read the
  // printed bytes from. "CUT" must have been flushed by the time the exception gets here.
  basrt::MemoryPrinterSink sink;
  session::Options options;
  options.printer = &sink;
  EXPECT_THROW(session::run(
                   [](Console& con) {
                     con.lprint("DONE");
                     con.lprint_end_line();
                     con.lprint("CUT");
                     throw std::logic_error("unexpected");
                   },
                   "",
                   options),
               std::logic_error);
  EXPECT_EQ(sink.bytes(), "DONE\r\nCUT");
}

TEST(PrinterFault, TheReportStartsANewRowAfterAPendingWrapAndAtTheFinalFlush) {
  struct Case {
    const char* name;
    std::function<void(Console&)> body;
    int report_row;
  };
  // Each case expects the report on row 2 by another route. After 80 characters the wrap is still
  // pending and must not add a second new row; with the cursor already on column 1 no blank row
  // may be left; and without a line end the sink is first called by the final flush.
  const Case cases[] = {
      {"pending wrap",
       [](Console& con) {
         con.print(std::string(80, 'S'));
         con.lprint("X");
         con.lprint_end_line();
       },
       2},
      {"cursor on column 1",
       [](Console& con) {
         con.print("S");
         con.end_line();
         con.lprint("X");
         con.lprint_end_line();
       },
       2},
      {"unfinished line at the end",
       [](Console& con) {
         con.print("S");
         con.lprint("X");
       },
       2},
  };
  for (const Case& c : cases) {
    // Refuses from the very first write, so "X" is enough to cause the fault.
    FailingSink sink(0, 27);
    session::Options options;
    options.printer = &sink;
    auto r = session::run(c.body, "", options);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(session::row(r.final_text, c.report_row).substr(0, 22), "Error 27  at pgm-ctr: ")
        << c.name;
    EXPECT_EQ(session::row(r.final_text, c.report_row + 1), "") << c.name;
  }
}

// The printer port on its own: a refused line is reported at the statement that passed it on,
// and the final flush at the last statement that printed (a line end prints nothing of its own).
TEST(PrinterFault, IsLocatedAtTheStatementWhoseLineTheSinkRefused) {
  struct Case {
    const char* name;
    std::function<void(basrt::Printer&)> body;
    int location;
  };
  const Case cases[] = {
      {"line end",
       [](basrt::Printer& p) {
         p.put("A", 10);
         p.end_line(11);
       },
       11},
      {"text passing column 80",
       [](basrt::Printer& p) {
         // The 79 characters came from statement 20, but they are only passed on when "bb" would
         // reach column 81. The fault therefore belongs to statement 21.
         p.put(std::string(79, 'a'), 20);
         p.put("bb", 21);
       },
       21},
      {"a text longer than a line", [](basrt::Printer& p) { p.put(std::string(81, 'c'), 30); }, 30},
      {"tab behind the column",
       [](basrt::Printer& p) {
         p.put("ABC", 40);
         p.tab(2, 41);
       },
       41},
      {"final flush",
       [](basrt::Printer& p) {
         p.put("A", 50);
         p.put("B", 51);
         // flush is given no location, so it falls back on that of the latest put, 51 and not 50.
         p.flush();
       },
       51},
  };
  for (const Case& c : cases) {
    FailingSink sink(0, 57);
    basrt::Printer printer(sink);
    try {
      c.body(printer);
      ADD_FAILURE() << c.name << ": no fault";
    } catch (const basrt::PrinterFault& f) {
      EXPECT_EQ(f.error_number(), 57) << c.name;
      EXPECT_EQ(f.location(), c.location) << c.name;
    }
  }
  // After a line end nothing is left for the final flush: no write, no fault.
  FailingSink sink(1, 57);
  // The sink accepts one write and the finished line uses it, so a further write by flush, even an
  // empty one, would throw.
  basrt::Printer printer(sink);
  printer.put("DONE", 60);
  printer.end_line(61);
  EXPECT_NO_THROW(printer.flush());
  EXPECT_EQ(sink.bytes_, "DONE\r\n");
}

TEST(FilePrinter, AppendsAndCreatesOnTheFirstByteOnly) {
  const std::string dir = subprocess::make_temp_dir();
  const std::string path = dir + "/out.prn";
  auto sink = basrt::make_file_printer(path);
  struct stat st {};
  EXPECT_NE(::stat(path.c_str(), &st), 0) << "nothing printed, nothing created";
  EXPECT_EQ(sink->write("AB\r\n"), 0);
  // Opened while the first printer still exists and after it has written: the file must be
  // appended to, not truncated.
  auto second = basrt::make_file_printer(path);
  EXPECT_EQ(second->write("CD\r\n"), 0);
  EXPECT_EQ(subprocess::read_file(path), "AB\r\nCD\r\n");
}

TEST(FilePrinter, NoRoomIsOutOfPaper) {
  // On Linux every write to /dev/full fails for lack of space, which gives error 27 without
  // filling a disk.
  auto sink = basrt::make_file_printer("/dev/full");
  EXPECT_EQ(sink->write("LINE\r\n"), 27);
  EXPECT_EQ(sink->fault_cause(), "/dev/full: No space left on device");
}

TEST(FilePrinter, AMissingDirectoryIsAnotherFault) {
  // Making the printer succeeds even for a path that cannot be opened; the error only shows at the
  // first write.
  auto sink = basrt::make_file_printer("/nonexistent-radiocalc-dir/out.prn");
  EXPECT_EQ(sink->write("LINE\r\n"), 57);
  EXPECT_EQ(sink->fault_cause(), "/nonexistent-radiocalc-dir/out.prn: No such file or directory");
}

TEST(FilePrinter, APrinterThatTakesNothingTimesOut) {
  const std::string fifo = subprocess::make_temp_dir() + "/printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nobody has the FIFO open for reading, and opening such a FIFO for writing either blocks or
  // fails at once. The printer must turn both into a timeout after 0.2 seconds.
  auto sink = basrt::make_file_printer(fifo, 0.2);
  EXPECT_EQ(sink->write("LINE\r\n"), 24);
  EXPECT_EQ(sink->fault_cause(), fifo + ": no byte taken for 0.2 seconds");
}

TEST(FilePrinter, AReaderThatStopsReadingTimesOut) {
  const std::string fifo = subprocess::make_temp_dir() + "/printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Non-blocking, so that the open returns although there is no writer yet. The descriptor is
  // never read from, so the pipe can only fill up.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto sink = basrt::make_file_printer(fifo, 0.2);
  const std::string line(1000, 'p');
  int error = 0;
  // The early writes succeed while the pipe has room. The bound of 1000 writes, a million bytes,
  // is far above the usual Linux pipe capacity of 64 KiB and ends the loop even if no error comes.
  for (int i = 0; i < 1000 && error == 0; ++i) error = sink->write(line);
  EXPECT_EQ(error, 24);
  ::close(reader);
}

// The bytes of the lines before a failing write stay in the file: a child process with a file
// size limit prints until the limit refuses a line.
TEST(FilePrinter, LinesBeforeAFaultStayInTheFile) {
  const std::string path = subprocess::make_temp_dir() + "/out.prn";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A write beyond the file size limit raises SIGXFSZ, which by default kills the process.
    // Ignored, it lets the write fail with an error that the printer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Set in the child only, so the test process keeps its own limits.
    rlimit limit{26, 26};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto sink = basrt::make_file_printer(path);
    session::Options options;
    options.printer = sink.get();
    auto r = session::run(
        [](Console& con) {
          for (int i = 0; i < 5; ++i) {
            con.lprint("LINE OF TEN");
            con.lprint_end_line();
          }
        },
        "",
        options);
    ::_exit(r.status);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // Checks that the child ended by itself and not by a signal; only then does the exit status mean
  // anything.
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 1);
  // Two whole lines of 13 bytes fill the 26 allowed; the third is refused.
  EXPECT_EQ(subprocess::read_file(path), "LINE OF TEN\r\nLINE OF TEN\r\n");
}

}  // namespace
