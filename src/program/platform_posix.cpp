// The platform layer on Linux and other POSIX systems.
#include "program/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "files/iohandler.h"

std::vector<std::filesystem::path> commandLineArguments(int argc, char* argv[]) {
  if (argc < 1) return {};
  return std::vector<std::filesystem::path>(argv + 1, argv + argc);
}

void useBinaryConsoleOutput() {
  // POSIX streams never change line ends.
}

#if defined(__EMSCRIPTEN__)
// The WebAssembly program run by Node: the runtime's own file system calls
// every standard stream a terminal, so Node is asked, and waits for the key.
EM_JS(void, pauseUnderNode, (), {
  if (typeof process === 'undefined' || !require('tty').isatty(0)) return;
  process.stdout.write('Press any key to continue . . . ');
  process.stdin.setRawMode(true);
  const key = Buffer.alloc(1);
  for (;;) {
    try {
      require('fs').readSync(0, key, 0, 1, null);
      break;
    } catch (error) {
      if (error.code !== 'EAGAIN') break;
    }
  }
  process.stdin.setRawMode(false);
  process.stdout.write('\n');
});
#endif

void pauseConsole() {
#if defined(__EMSCRIPTEN__)
  std::fflush(stdout);
  pauseUnderNode();
#else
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
#endif
}

namespace {

// The signals that stop a run from outside: Ctrl-C, kill, a closed terminal,
// Ctrl-\.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary file to remove when a stop signal arrives, or null. Only
// this pointer is shared with the handler, and it is lock-free.
std::atomic<const char*> pendingTemporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

void removeAndStop(int signalNumber) {
  const char* temporary = pendingTemporary.exchange(nullptr);
  if (temporary != nullptr) unlink(temporary);
  // Stop as the signal would have stopped the program, so the caller sees it.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void watchStopSignals() {
  struct sigaction action {};
  action.sa_handler = removeAndStop;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kStopSignals) sigaddset(&action.sa_mask, signalNumber);
  for (int signalNumber : kStopSignals) {
    struct sigaction previous {};
    sigaction(signalNumber, nullptr, &previous);
    // A signal the caller chose to ignore (nohup, say) stays ignored.
    if (previous.sa_handler != SIG_IGN) sigaction(signalNumber, &action, nullptr);
  }
}

// Holds the stop signals back while alive, so that what happens in between
// is never cut in half by a stop.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : kStopSignals) sigaddset(&held, signalNumber);
    sigprocmask(SIG_BLOCK, &held, &_saved);
  }
  ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &_saved, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t _saved;
};

int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target) {
  std::error_code error;
  _target = std::filesystem::canonical(target, error);
  if (error) throw IOHandler::IOEXCEPTION;
  // Replacing the file must not succeed where writing to it would not: a
  // read-only file stays read-only, although its folder would allow the move.
  if (access(_target.c_str(), W_OK) != 0) throw IOHandler::IOEXCEPTION;
  struct stat targetStatus {};
  if (stat(_target.c_str(), &targetStatus) != 0) throw IOHandler::IOEXCEPTION;

  // A hidden name of its own beside the target: ".name.relquery-" and six
  // characters that mkstemp makes unique.
  std::string name = _target.filename().string();
  name.insert(name.begin(), '.');
  name.append(".relquery-XXXXXX");
  std::string pattern = (_target.parent_path() / name).string();
  {
    const StopSignalsHeld held;
    const int file = mkstemp(pattern.data());
    if (file < 0) throw IOHandler::IOEXCEPTION;
    _handle = file;
    _open = true;
    _temporary = pattern;
    pendingTemporary.store(_temporary.c_str());
    watchStopSignals();
  }
  // The new file takes the permissions of the one it replaces, and its owner
  // where the system allows it.
  fchmod(descriptor(_handle), targetStatus.st_mode & 07777);
  if (fchown(descriptor(_handle), targetStatus.st_uid, targetStatus.st_gid) != 0) {
    // Only a privileged user may give a file away; the file stays the runner's.
  }
}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor(_handle), data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void ReplacementFile::discard() {
  const StopSignalsHeld held;
  if (!_open) return;
  pendingTemporary.store(nullptr);
  close(descriptor(_handle));
  unlink(_temporary.c_str());
  _open = false;
}

void ReplacementFile::commit() {
  _stream.flush();
  bool complete = _stream.good() && fsync(descriptor(_handle)) == 0;
  const StopSignalsHeld held;
  pendingTemporary.store(nullptr);
  _open = false;
  complete = close(descriptor(_handle)) == 0 && complete;
  if (!complete || rename(_temporary.c_str(), _target.c_str()) != 0) {
    unlink(_temporary.c_str());
    throw IOHandler::IOEXCEPTION;
  }
}
