#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <new>

// Large blocks (the cells of a big table, its row list, the sort keys) are
// asked to live on huge pages where the system offers them: a million-row
// table otherwise spends a good part of its time in page faults. Sanitized
// builds keep their own allocator, which checks more than this one.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELQUERY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RELQUERY_SANITIZED 1
#endif

#if defined(__linux__) && !defined(RELQUERY_SANITIZED)

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

void* allocate(std::size_t size) {
  if (size >= kHugePage) {
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

#endif

#ifdef _WIN32

void pauseConsole() {
  // The result does not matter: the run has already failed.
  (void)std::system("PAUSE");
}

#else

#include <termios.h>
#include <unistd.h>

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

#endif
