// The little that differs between operating systems.
#pragma once

// Waits for a key press after a failure when a person is at the console.
// On Windows this is the command interpreter's PAUSE. Elsewhere, when
// standard input is a terminal, it prints "Press any key to continue . . ."
// and waits for one key; otherwise (a pipe, a file, a script) it returns at
// once. No shell is started outside Windows.
void pauseConsole();
