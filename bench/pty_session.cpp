// The pseudo-terminal side of the harness: forkpty, the loop that writes one key and reads its
// answer, and the readings of the program's counters in /proc (bytes read and written, its
// current system call, its processor time, its peak resident size).
#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// A small /proc file in one piece; empty when it cannot be read (the process has gone).
std::string read_proc(pid_t pid, const char* name) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), name);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[2048];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

uint64_t field_after(const std::string& text, const char* label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  return std::strtoull(text.c_str() + at + std::strlen(label), nullptr, 10);
}

struct IoCounters {
  uint64_t rchar = 0;  // bytes the program has read, from any descriptor
  uint64_t wchar = 0;  // bytes it has written, to any descriptor
  uint64_t syscw = 0;  // write calls
  bool operator==(const IoCounters&) const = default;
};

IoCounters read_io(pid_t pid) {
  const std::string text = read_proc(pid, "io");
  return IoCounters{
      field_after(text, "rchar:"), field_after(text, "wchar:"), field_after(text, "syscw:")};
}

enum class Activity {
  kBusy,          // running, or in a system call that is no wait
  kWaitingInput,  // blocked waiting for input without a time limit
  kTimedWait,     // blocked with a time limit (a pause, a poll for keys)
};

// The program's current system call, from /proc/PID/syscall ("running" while it runs, else the
// call's number and its arguments in hexadecimal). The numbers are those of x86-64.
Activity read_activity(pid_t pid) {
  const std::string text = read_proc(pid, "syscall");
  if (text.empty() || text.compare(0, 7, "running") == 0) return Activity::kBusy;
  std::istringstream in(text);
  long nr = -1;
  in >> nr;
  uint64_t arg[6] = {};
  for (uint64_t& a : arg) {
    std::string word;
    if (!(in >> word)) break;
    a = std::strtoull(word.c_str(), nullptr, 16);
  }
  const auto low_int = [](uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
  switch (nr) {
    case 0:  // read: of the keyboard only (the loader reads its libraries too)
      return arg[0] == 0 ? Activity::kWaitingInput : Activity::kBusy;
    case 7:    // poll: the timeout in milliseconds, negative for none
    case 232:  // epoll_wait
    case 281:  // epoll_pwait
      return low_int(arg[nr == 7 ? 2 : 3]) < 0 ? Activity::kWaitingInput : Activity::kTimedWait;
    case 271:  // ppoll: a null timeout pointer for none
      return arg[2] == 0 ? Activity::kWaitingInput : Activity::kTimedWait;
    case 23:   // select
    case 270:  // pselect6
      return arg[4] == 0 ? Activity::kWaitingInput : Activity::kTimedWait;
    case 35:   // nanosleep
    case 230:  // clock_nanosleep
      return Activity::kTimedWait;
    default:
      return Activity::kBusy;
  }
}

struct SchedStat {
  uint64_t cpu_ns = 0;
  uint64_t slices = 0;  // how often the task was put on a processor
};

SchedStat read_schedstat(pid_t pid) {
  std::istringstream in(read_proc(pid, "schedstat"));
  SchedStat s;
  uint64_t waited = 0;
  in >> s.cpu_ns >> waited >> s.slices;
  return s;
}

int64_t read_peak_rss_kib(pid_t pid) {
  return static_cast<int64_t>(field_after(read_proc(pid, "status"), "VmHWM:"));
}

int shell_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// A directory of our own for the program's stray files (a printer file), removed afterwards.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/pty_harness.XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The program's path made absolute, as it starts in another directory.
std::vector<std::string> absolute_argv(std::vector<std::string> argv) {
  if (!argv.empty()) argv[0] = std::filesystem::absolute(argv[0]).string();
  return argv;
}

// In the child: into `dir`, then the program (`argv` from absolute_argv).
[[noreturn]] void exec_program(const std::vector<std::string>& argv, const std::string& dir) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// One program in its pseudo-terminal, and what has been read from it so far.
class PtyProgram {
 public:
  PtyProgram(const SessionPlan& plan, const std::string& dir) {
    const std::vector<std::string> argv = absolute_argv(plan.argv);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    started_ = Clock::now();
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      ::unsetenv("LC_ALL");
      ::unsetenv("LC_CTYPE");
      // The harness's terminal answers no queries: the chart in braille, without the wait for
      // answers that never come (the image's bytes are measured by micro_bench).
      ::setenv("RADIOCALC_GRAPHICS", "braille", 1);
      exec_program(argv, dir);
    }
    if (master_ >= 0) ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~PtyProgram() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      reap();
    }
    if (master_ >= 0) ::close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool ok() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  bool ended() const { return eof_; }

  bool send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        wait_readable(1);
      } else {
        return false;
      }
    }
    return true;
  }

  // Everything written since the last call, until the program has read `rchar_target` bytes and
  // waits for a key with all its output read back (or has ended); with `need_bytes`, only once
  // something came. False on a time-out.
  struct Reading {
    std::string bytes;
    Clock::time_point last_byte;
    bool paused = false;
  };
  bool collect(uint64_t rchar_target, bool need_bytes, double timeout_s, Reading& r) {
    r.last_byte = Clock::now();
    const auto deadline = r.last_byte + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(timeout_s));
    for (;;) {
      if (drain(r)) r.last_byte = Clock::now();
      if (eof_) return true;
      // The wait must be seen between two equal readings of the counters: then the key had been
      // read before it began, and nothing was read or written around it.
      const IoCounters io = read_io(pid_);
      const Activity activity = read_activity(pid_);
      if (activity == Activity::kTimedWait) r.paused = true;
      if (activity == Activity::kWaitingInput && read_io(pid_) == io) {
        if (io.rchar >= rchar_target && (!need_bytes || !r.bytes.empty())) {
          if (read_total_ + written_elsewhere_ >= io.wchar) return true;
          // Bytes still on their way through the terminal, or written to a file: wait briefly
          // for them; what does not come was not the terminal's.
          if (!wait_readable(2)) {
            written_elsewhere_ = io.wchar - read_total_;
            return true;
          }
          continue;
        }
      }
      if (Clock::now() > deadline) return false;
      wait_readable_us(100);  // returns as soon as a byte comes
    }
  }

  // Reads whatever is waiting; true when something came. Sets the end at EOF or EIO (the
  // terminal's other side closed: the program has ended).
  bool drain(Reading& r) {
    bool got = false;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        r.bytes.append(buffer, static_cast<size_t>(n));
        read_total_ += static_cast<uint64_t>(n);
        got = true;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        return got;
      } else {
        eof_ = true;
        return got;
      }
    }
  }

  bool wait_readable(int ms) { return wait_readable_us(static_cast<long>(ms) * 1000); }

  bool wait_readable_us(long us) {
    pollfd p{master_, POLLIN, 0};
    const timespec t{us / 1000000, (us % 1000000) * 1000};
    return ::ppoll(&p, 1, &t, nullptr) > 0;
  }

  // Waits for the program's end; its status as the shell shows it.
  int reap() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return shell_status(status);
  }

  void kill_now() { ::kill(pid_, SIGKILL); }

  // Ends the program as a user's kill would (SIGTERM, so that a profiler running it writes its
  // figures), and by SIGKILL when it is still there after two seconds.
  void terminate() {
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return;
      }
      ::poll(nullptr, 0, 1);
    }
    kill_now();
    reap();
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  Clock::time_point started_;
  uint64_t read_total_ = 0;
  uint64_t written_elsewhere_ = 0;  // bytes the program wrote that did not come to the terminal
  bool eof_ = false;
  bool reaped_ = false;
};

void note_peak(SessionResult& result, pid_t pid) {
  result.peak_rss_kib = std::max(result.peak_rss_kib, read_peak_rss_kib(pid));
}

void measure_idle(PtyProgram& program, const SessionPlan& plan, SessionResult& result) {
  const SchedStat before = read_schedstat(program.pid());
  PtyProgram::Reading stray;
  const auto end = Clock::now() + std::chrono::milliseconds(plan.idle_ms);
  while (Clock::now() < end && !program.ended()) {
    program.wait_readable(10);
    program.drain(stray);
  }
  const SchedStat after = read_schedstat(program.pid());
  result.idle_cpu_ms = static_cast<double>(after.cpu_ns - before.cpu_ns) / 1e6;
  result.idle_wakeups = static_cast<int64_t>(after.slices - before.slices);
  result.idle_bytes = stray.bytes.size();
  result.screen.feed(stray.bytes);
}

}  // namespace

bool proc_counters_available() {
  const pid_t self = ::getpid();
  return !read_proc(self, "syscall").empty() && !read_proc(self, "io").empty() &&
         !read_proc(self, "schedstat").empty();
}

void type_line(std::vector<Key>& keys, const std::string& line) {
  for (const char c : line) keys.push_back(Key{std::string(1, c), KeyKind::kTyped});
  keys.push_back(Key{"\r", KeyKind::kEnter});
}

SessionResult run_session(const SessionPlan& plan) {
  SessionResult result;
  result.name = plan.name;
  TempDir dir;
  PtyProgram program(plan, dir.path());
  if (!program.ok()) {
    result.error = "forkpty failed";
    return result;
  }

  PtyProgram::Reading first;
  if (!program.collect(0, true, plan.answer_timeout_s, first)) {
    result.error = "no first frame";
    return result;
  }
  if (first.bytes.empty()) {
    result.error = "ended before its first frame";
    result.exit_status = program.reap();
    return result;
  }
  result.first_frame = first.bytes;
  result.first_frame_cpu_us = static_cast<double>(read_schedstat(program.pid()).cpu_ns) / 1000;
  result.first_frame_us = micros(first.last_byte - program.started());
  vt::Model blank = result.screen;
  result.screen.feed(first.bytes);
  result.first_cost = frame_cost(blank, result.screen);
  note_peak(result, program.pid());

  for (size_t i = 0; i < plan.keys.size() && !program.ended(); ++i) {
    if (static_cast<int>(i) == plan.idle_before_key) measure_idle(program, plan, result);
    const Key& key = plan.keys[i];
    const IoCounters io = read_io(program.pid());
    const SchedStat cpu = read_schedstat(program.pid());
    PtyProgram::Reading r;
    const auto sent = Clock::now();
    if (!program.send(key.bytes)) {
      result.error = "the terminal closed before key " + std::to_string(i);
      break;
    }
    if (!program.collect(io.rchar + key.bytes.size(), false, plan.answer_timeout_s, r)) {
      result.error = "no answer to key " + std::to_string(i);
      break;
    }
    Answer a;
    a.key = key;
    a.latency_us = micros(r.last_byte - sent);
    a.paused = r.paused;
    a.writes = read_io(program.pid()).syscw - io.syscw;
    a.cpu_us = static_cast<double>(read_schedstat(program.pid()).cpu_ns - cpu.cpu_ns) / 1000;
    const vt::Model before = result.screen;
    result.screen.feed(r.bytes);
    a.cost = frame_cost(before, result.screen);
    a.bytes = std::move(r.bytes);
    result.answers.push_back(std::move(a));
    note_peak(result, program.pid());
  }

  if (result.error.empty()) {
    // The script is over: the program should now end by itself.
    PtyProgram::Reading tail;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(plan.answer_timeout_s));
    while (!program.ended() && Clock::now() < deadline) {
      if (read_activity(program.pid()) == Activity::kWaitingInput) {
        program.drain(tail);
        result.error = "still waiting for a key after the last one";
        break;
      }
      program.wait_readable(1);
      program.drain(tail);
    }
    result.tail = tail.bytes;
    result.screen.feed(tail.bytes);
    if (!program.ended() && result.error.empty()) result.error = "did not end";
  }
  if (!result.error.empty()) program.kill_now();
  result.exit_status = program.reap();
  return result;
}

namespace {

// The latency of one key's answer; -1 when none came within the time limit.
double time_key(PtyProgram& program, const Key& key) {
  const IoCounters io = read_io(program.pid());
  PtyProgram::Reading r;
  const auto sent = Clock::now();
  if (!program.send(key.bytes)) return -1;
  if (!program.collect(io.rchar + key.bytes.size(), false, 20, r)) return -1;
  return micros(r.last_byte - sent);
}

}  // namespace

EchoRound echo_round(const std::vector<std::string>& floor_argv,
                     const std::vector<std::string>& program_argv, const std::vector<Key>& typed) {
  EchoRound round;
  TempDir dir;
  SessionPlan floor_plan;
  floor_plan.argv = floor_argv;
  SessionPlan program_plan;
  program_plan.argv = program_argv;
  PtyProgram floor(floor_plan, dir.path());
  PtyProgram program(program_plan, dir.path());
  PtyProgram::Reading first;
  if (!floor.ok() || !program.ok() || !floor.collect(0, true, 20, first) ||
      !program.collect(0, true, 20, first)) {
    round.error = "no first frame";
  }
  for (size_t i = 0; i < typed.size() && round.error.empty(); ++i) {
    double floor_us = 0;
    double program_us = 0;
    if (i % 2 == 0) {
      floor_us = time_key(floor, typed[i]);
      program_us = time_key(program, typed[i]);
    } else {
      program_us = time_key(program, typed[i]);
      floor_us = time_key(floor, typed[i]);
    }
    if (floor_us < 0 || program_us < 0) round.error = "no echo of key " + std::to_string(i);
    round.floor_us.push_back(floor_us);
    round.program_us.push_back(program_us);
  }
  floor.terminate();
  program.terminate();
  return round;
}

ScriptedRun run_scripted(const std::vector<std::string>& argv, const std::string& input) {
  ScriptedRun run;
  TempDir dir;
  const std::vector<std::string> args = absolute_argv(argv);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return run;
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(fds[0], 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    exec_program(args, dir.path());
  }
  ::close(fds[0]);
  if (pid < 0) {
    ::close(fds[1]);
    return run;
  }
  ::signal(SIGPIPE, SIG_IGN);  // a program that ends early closes the pipe under us
  size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fds[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.exit_status = shell_status(status);
  return run;
}

}  // namespace bench
