// The platform layer on Linux and other POSIX systems.
#include "program/platform.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

void pauseConsole() {
  if (isatty(STDIN_FILENO) == 0) return;
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
  termios saved{};
  const bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveTerminal) {
    // One key, without waiting for Enter and without echo.
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  char key = 0;
  if (read(STDIN_FILENO, &key, 1) < 0) {
    // No key could be read; there is nothing left to wait for.
  }
  if (haveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}
