// The little that differs between operating systems: the command line, the
// console (its line ends and the pause) and the safe replacement of a file in
// place. Implemented once per family of systems (platform_posix.cpp,
// platform_windows.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

// The command-line arguments after the program name, as paths spelled exactly
// as the user typed them, in any language. On Windows they come from the wide
// command line: `argv` holds them in the system code page, which cannot spell
// every name. Elsewhere they are `argv`'s bytes.
std::vector<std::filesystem::path> commandLineArguments(int argc, char* argv[]);

// Makes standard output and standard error pass their bytes unchanged, so a
// message ends with a line feed alone on every system (Windows would write a
// carriage return before it).
void useBinaryConsoleOutput();

// Waits for a key press after a failure, but only when a person is at the
// console: when standard input is a pipe, a file or absent (a script, CI) it
// returns at once. On Windows the wait is the command interpreter's PAUSE.
// Elsewhere it prints "Press any key to continue . . ." and waits for one key;
// no shell is started.
void pauseConsole();

// A new file that takes the place of an existing one only once it is
// complete. It is written under a temporary name in the folder of the file
// it replaces (symbolic links followed, so a link keeps pointing at the new
// file); commit() gives it the replaced file's permissions and moves it over
// that file in one step. Until then the replaced file stays byte for byte as
// it was: if the object is destroyed without commit(), or the program is
// stopped by Ctrl-C or a termination signal, the temporary file is removed.
// Not copyable; one at a time per program.
class ReplacementFile {
 public:
  // Creates the temporary file. Throws IOHandler::IOEXCEPTION when `target`
  // cannot be written (as opening it for writing would fail) or no file can
  // be made beside it.
  explicit ReplacementFile(const std::filesystem::path& target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The stream that fills the temporary file. Unbuffered: callers write
  // large blocks.
  std::ostream& stream() { return _stream; }

  // Flushes the temporary file to disk and moves it over the replaced file.
  // Throws IOHandler::IOEXCEPTION when a write failed or the move fails; the
  // replaced file is then unchanged and the temporary file gone.
  void commit();

 private:
  // Hands every write straight to the temporary file.
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(ReplacementFile& file) : _file(file) {}

   protected:
    int_type overflow(int_type ch) override {
      if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
      const char byte = traits_type::to_char_type(ch);
      return _file.writeAll(&byte, 1) ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
      return _file.writeAll(data, static_cast<std::size_t>(count)) ? count : 0;
    }

   private:
    ReplacementFile& _file;
  };

  // Writes all of `data`; false when the system refused part of it.
  bool writeAll(const char* data, std::size_t size);
  // Closes the handle and deletes the temporary file, once.
  void discard();

  std::filesystem::path _target;
  std::filesystem::path _temporary;
  std::intptr_t _handle = 0;
  bool _open = false;
  Buffer _buffer{*this};
  std::ostream _stream{&_buffer};
};
