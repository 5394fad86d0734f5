// relquery inputFile outputFile: evaluates the query of the input file and
// writes the query, every input table and the result to the output file.
#include <fstream>
#include <iostream>
#include <string>

#include "model/dataset.h"
#include "files/iohandler.h"
#include "program/failure.h"
#include "program/platform.h"
#include "program/run.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cout << "Usage: relquery inputFile outputFile" << std::endl;
    return 0;
  }
  std::ofstream output;
  try {
    std::string query;
    // The input is read and closed before the output is opened, so both
    // may name one file, and a failed read leaves the output untouched.
    const std::vector<Table> tables = IOHandler::readInputFile(argv[1], query);
    output.open(argv[2], std::ios::binary | std::ios::trunc);
    if (!output.is_open()) throw IOHandler::IOEXCEPTION;
    writeRun(query, tables, output);
    output.close();
    if (output.fail()) throw IOHandler::IOEXCEPTION;
    return 0;
  } catch (...) {
    // Every failure kind ends the run with its message, the pause and exit
    // code 1.
    const std::string_view message = failureOf(std::current_exception()).message;
    // The output keeps what was written before the failure.
    if (output.is_open()) output.close();
    std::cerr << message << std::endl;
    pauseConsole();
    return 1;
  }
}
