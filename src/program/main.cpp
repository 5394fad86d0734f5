// relquery inputFile outputFile: evaluates the query of the input file and
// writes the query, every input table and the result to the output file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "model/dataset.h"
#include "files/file_buffer.h"
#include "files/iohandler.h"
#include "program/failure.h"
#include "program/platform.h"
#include "program/run.h"

namespace {

// Whether the output names the input file itself, however it is spelled:
// the same file on the same device, through any link.
bool namesSameFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  std::error_code error;
  return std::filesystem::equivalent(input, output, error) && !error;
}

}  // namespace

int main(int argc, char* argv[]) {
  useBinaryConsoleOutput();
  const std::vector<std::filesystem::path> arguments = commandLineArguments(argc, argv);
  if (arguments.size() != 2) {
    std::cout << "Usage: relquery inputFile outputFile" << std::endl;
    return 0;
  }
  const std::filesystem::path& inputPath = arguments[0];
  const std::filesystem::path& outputPath = arguments[1];
  FileBuffer outputBuffer;
  std::ofstream output;
  try {
    outputBuffer.lendTo(*output.rdbuf());
    std::string query;
    // The input is read and closed before the output is opened, so a failed
    // read leaves the output untouched.
    const std::vector<Table> tables = IOHandler::readInputFile(inputPath, query);
    if (namesSameFile(inputPath, outputPath)) {
      // The output would overwrite the input: it is written beside it and
      // takes its place only once the run is complete, so that no failure
      // and no stop can lose the user's data.
      ReplacementFile replacement(outputPath);
      writeRun(query, tables, replacement.stream());
      replacement.commit();
      return 0;
    }
    // Any other output file is rewritten in place, so that its permissions,
    // owner and links stay as they are.
    output.open(outputPath, std::ios::binary | std::ios::trunc);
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
