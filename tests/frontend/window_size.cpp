// Writes the terminal's size as the kernel tells it: rows, columns, and the window's width and
// height in pixels (0 where the terminal does not say). The real-terminal tests learn the cell
// size of the terminal they started from it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

int main() {
  winsize ws{};
  if (::ioctl(0, TIOCGWINSZ, &ws) != 0) return 1;
  std::printf("%d %d %d %d\n", ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel);
  return 0;
}
