// The smallest terminal program: raw keyboard, one write per key, nothing else. The harness runs
// it as the floor under the programs' figures (what the pseudo-terminal and the scheduler cost by
// themselves), and the harness's test runs it as a session whose every byte is known:
//
//   start         "READY" (5 bytes)
//   a printable   the character itself (1 byte)
//   Enter (CR)    a full screen: ESC [ H, then rows 1..24 of 80 letters ('A' + row - 1), each but
//                 the last followed by CR LF: 3 + 24 * 80 + 23 * 2 bytes
//   's'           "a" and "b" in two writes
//   'p'           a 100 ms timed wait, then "P" (long enough to be seen under load)
//   'q'           "BYE", then the end with status 5
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

void put(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string full_screen() {
  std::string s = "\x1b[H";
  for (int row = 1; row <= 24; ++row) {
    s.append(80, static_cast<char>('A' + row - 1));
    if (row < 24) s += "\r\n";
  }
  return s;
}

}  // namespace

int main() {
  termios saved{};
  const bool tty = ::tcgetattr(0, &saved) == 0;
  if (tty) {
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(0, TCSANOW, &raw);
  }
  put("READY");
  int status = 0;
  for (;;) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0) continue;
    char c = 0;
    if (::read(0, &c, 1) != 1) break;
    if (c == 'q') {
      put("BYE");
      status = 5;
      break;
    }
    if (c == '\r') {
      put(full_screen());
    } else if (c == 's') {
      put("a");
      put("b");
    } else if (c == 'p') {
      ::poll(nullptr, 0, 100);
      put("P");
    } else {
      put(std::string(1, c));
    }
  }
  if (tty) ::tcsetattr(0, TCSANOW, &saved);
  return status;
}
