// The little that differs between operating systems.
#pragma once

#include <filesystem>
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
