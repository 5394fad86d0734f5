// The platform layer on Windows.
#include "program/platform.h"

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

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "files/iohandler.h"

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

namespace {

// The temporary file to remove when the console stops the program, or null.
// The console calls its handlers on a thread of their own; only this pointer
// is shared with it.
std::atomic<const wchar_t*> pendingTemporary{nullptr};

BOOL WINAPI removeOnStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // The file is open for deletion by others, so it goes at once.
      const wchar_t* temporary = pendingTemporary.exchange(nullptr);
      if (temporary != nullptr) DeleteFileW(temporary);
      break;
    }
    default:
      break;
  }
  // Not handled: the default handler ends the program as usual.
  return FALSE;
}

HANDLE nativeHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The full path of the file open as `file`, links resolved; empty when the
// system cannot tell.
std::filesystem::path finalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    // Too short: `length` is the room needed.
    path.resize(length);
  }
}

}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target) {
  // Replacing the file must not succeed where writing to it would not. The
  // open handle also tells which file a link leads to: the file system's own
  // answer (std::filesystem::canonical does not follow links on Windows).
  const HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) throw IOHandler::IOEXCEPTION;
  _target = finalPath(probe);
  CloseHandle(probe);
  if (_target.empty()) throw IOHandler::IOEXCEPTION;

  const std::wstring stem = L"." + _target.filename().wstring() + L".relquery-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-";
  for (unsigned attempt = 0; !_open; ++attempt) {
    const std::filesystem::path candidate =
        _target.parent_path() / (stem + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt));
    // Others may delete it while it is open, which is how a stop removes it.
    const HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() != ERROR_FILE_EXISTS || attempt >= 100) throw IOHandler::IOEXCEPTION;
      continue;
    }
    _handle = reinterpret_cast<std::intptr_t>(file);
    _temporary = candidate;
    _open = true;
  }
  pendingTemporary.store(_temporary.c_str());
  SetConsoleCtrlHandler(removeOnStop, TRUE);
}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(nativeHandle(_handle), data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

void ReplacementFile::discard() {
  if (!_open) return;
  pendingTemporary.store(nullptr);
  CloseHandle(nativeHandle(_handle));
  DeleteFileW(_temporary.c_str());
  _open = false;
}

void ReplacementFile::commit() {
  _stream.flush();
  bool complete = _stream.good() && FlushFileBuffers(nativeHandle(_handle));
  pendingTemporary.store(nullptr);
  _open = false;
  complete = CloseHandle(nativeHandle(_handle)) && complete;
  // ReplaceFileW keeps the replaced file's attributes and access rights.
  if (!complete || (!ReplaceFileW(_target.c_str(), _temporary.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) &&
                    !MoveFileExW(_temporary.c_str(), _target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
    DeleteFileW(_temporary.c_str());
    throw IOHandler::IOEXCEPTION;
  }
}
