// A buffer of a file stream's own, so that a large file moves in large
// blocks.
#pragma once

#include <cstddef>
#include <fstream>
#include <memory>

#include "model/uninitialized.h"

// Memory for a file stream to gather its bytes in. Some standard libraries
// (libc++, the one of the WebAssembly build) pass every read and write
// through a stream buffer of a few kilobytes: a file of megabytes then costs
// thousands of system calls, each a detour through JavaScript under Node.
// Libraries that hand large requests straight to the system (libstdc++) go
// on doing so: the block readers and writers ask for more than this at once.
// Not copyable; declare it before the stream it serves, so it outlives it.
class FileBuffer {
 public:
  static constexpr std::size_t kSize = std::size_t(256) << 10;

  FileBuffer() = default;
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  // Gives `file`, not yet open, this buffer of kSize bytes. Throws
  // std::bad_alloc when memory runs out (the stream keeps its own buffer).
  void lendTo(std::filebuf& file) {
    _bytes = makeUninitialized<char>(kSize);
    file.pubsetbuf(_bytes.get(), static_cast<std::streamsize>(kSize));
  }

 private:
  std::unique_ptr<char[]> _bytes;
};
