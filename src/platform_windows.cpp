// The platform layer on Windows.
#include "platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct LocalFreeDeleter {
  void operator()(LPWSTR* block) const { LocalFree(block); }
};

}  // namespace

std::vector<std::filesystem::path> commandLineArguments(int argc, char* argv[]) {
  int count = 0;
  const std::unique_ptr<LPWSTR[], LocalFreeDeleter> words(CommandLineToArgvW(GetCommandLineW(), &count));
  if (words == nullptr) {
    // Only a lack of memory gets here; the narrow arguments are the next best.
    if (argc < 1) return {};
    return std::vector<std::filesystem::path>(argv + 1, argv + argc);
  }
  std::vector<std::filesystem::path> arguments;
  for (int index = 1; index < count; ++index) arguments.emplace_back(words[index]);
  return arguments;
}

void useBinaryConsoleOutput() {
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);
}

void pauseConsole() {
  // PAUSE would print its prompt into a pipe or a file and read its key from
  // there, and on a pipe that never delivers it would wait forever.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0) return;
  // The result does not matter: the run has already failed.
  (void)std::system("PAUSE");
}
