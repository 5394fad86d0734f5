// The platform layer on Windows.
#include "program/platform.h"

#include <cstdlib>

void pauseConsole() {
  // The result does not matter: the run has already failed.
  (void)std::system("PAUSE");
}
