// A file, device or FIFO that takes appended bytes without ever hanging the dialog: it is opened
// non-blocking (a FIFO without a reader is tried again, as a printer switched on late, until the
// stall time is up) and a write that the device does not take is waited for at most the stall
// time. The printer and the keys log are such devices.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace basrt {

class AppendFile {
 public:
  AppendFile(std::string path, double stall_seconds);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens the file (created when missing) unless it is open: 0, or the errno of the failure,
  // ETIMEDOUT when a FIFO found no reader within the stall time.
  int open();
  // Appends all of `bytes`, opening first when need be: 0, or the errno of the failure, ETIMEDOUT
  // when the device took nothing for the stall time. Once a wait has been given up (the hook
  // threw), the device counts as stalled and every later call fails at once with ETIMEDOUT.
  int append(std::string_view bytes);
  // Called at least every 100 ms while the device takes nothing; it may throw to stop waiting (an
  // interruption by the user), and the exception passes on.
  void set_while_stalled(std::function<void()> hook) { while_stalled_ = std::move(hook); }

  const std::string& path() const { return path_; }
  // The words for an errno returned above.
  std::string describe(int error) const;

 private:
  using Clock = std::chrono::steady_clock;
  int open_until(Clock::time_point deadline);
  bool wait_writable(Clock::time_point deadline);
  void stalled_for_a_while();

  std::string path_;
  Clock::duration stall_;
  std::function<void()> while_stalled_;
  int fd_ = -1;
  bool given_up_ = false;
};

}  // namespace basrt
