// The platform layer on Windows.
#include "program/platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "files/iohandler.h"

void pauseConsole() {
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

}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target) {
  std::error_code error;
  _target = std::filesystem::canonical(target, error);
  if (error) throw IOHandler::IOEXCEPTION;
  // Replacing the file must not succeed where writing to it would not.
  const HANDLE probe = CreateFileW(_target.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) throw IOHandler::IOEXCEPTION;
  CloseHandle(probe);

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
