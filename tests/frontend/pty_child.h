// A program run on a pseudo-terminal, as a user's shell would run it: the child gets the slave
// side as its controlling terminal and as standard input, output and error; the test holds the
// master side (to type and to read what is drawn) and keeps the slave open too, to read the
// terminal's modes before and after (what `stty -g` shows).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace pty {

class Child {
 public:
  // Where standard input and output come from when not the terminal.
  struct Redirect {
    std::string input_file;   // read standard input from this file
    std::string output_file;  // write standard output to this file
  };

  // Starts argv[0] (a path) in directory `cwd` on a terminal of rows x cols.
  Child(const std::vector<std::string>& argv, const std::string& cwd, int rows = 25, int cols = 80,
        const Redirect& redirect = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  void type(const std::string& bytes);
  // Reads what the program writes until `done(output so far)` holds or `limit` passes; true when
  // it held.
  bool read_until(const std::function<bool(const std::string&)>& done,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  bool read_until_contains(const std::string& text) {
    return read_until([&](const std::string& out) { return out.find(text) != std::string::npos; });
  }
  // Everything the program has written so far.
  const std::string& output() const { return output_; }
  // Waits for the end (reading meanwhile); the exit status, 128 + signal when killed, -1 when it
  // did not end within `limit`.
  int wait(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  void signal(int signo);
  // The terminal's modes now, and as they were before the program started.
  termios modes() const;
  const termios& initial_modes() const { return initial_; }
  // Tells the program's terminal a new window size (rows x cols, and the window's pixels when
  // known), as a terminal emulator does when its window is resized; true when it took.
  bool tell_window(int rows, int cols, int xpixel = 0, int ypixel = 0) const;
  int master() const { return master_; }
  int slave() const { return slave_; }

 private:
  void drain(int timeout_ms);

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int status_ = -1;
  termios initial_{};
  std::string output_;
};

// The parts of the terminal's modes that `stty -g` shows, as text, for comparisons.
std::string describe(const termios& t);

}  // namespace pty
