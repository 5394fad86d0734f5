// Checks the SQL translation by running it: every input's script goes to an
// SQL engine, whose result columns and rows, formatted as relquery formats
// rows, must equal relquery's own result table byte for byte. Usage:
//   relquery_sql_check [OPTIONS] FILE...            inputs read from files
//   relquery_sql_check [OPTIONS] --seed N --count C generated inputs, seeds N...N+C-1
//   relquery_sql_check --print FILE                 prints the script of one input
// Options:
//   --engine sqlite|postgres|duckdb   where the scripts run (default sqlite);
//       postgres connects to the server the environment names (PGHOST...);
//       duckdb needs --node PROGRAM --runner duckdb_runner.mjs --work FOLDER
//   --loose-count L    also L generated inputs of the loose kind (values of
//                      the other kind than declared, awkward names), seeds
//                      N...N+L-1
//   --min-translated M fail when fewer than M inputs were translated (default 1)
//   --show-refusals    print why each refused input was refused
// Prints the counts of translated, matched and refused inputs; fails on any
// disagreement and on a translation that relquery's own run contradicts.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../differential/case_generator.h"
#include "files/iohandler.h"
#include "program/run.h"
#include "query/evaluator.h"
#include "query/query_tree.h"
#include "sql/sql_translation.h"
#include "sql_engines.h"

namespace {

struct Options {
  std::string engine = "sqlite";
  std::string node;
  std::string runner;
  std::string workFolder;
  std::vector<std::string> files;
  long long seed = -1;
  long long count = 0;
  long long looseCount = 0;
  long minTranslated = 1;
  bool showRefusals = false;
};

// A translated input: what relquery writes as its result and the script.
struct Translated {
  std::string label;
  std::string query;
  sqlcheck::Answer expected;
  std::string script;
};

struct Tally {
  long translated = 0;
  long matched = 0;
  long refused = 0;
  long failing = 0;
  long unreadable = 0;
  long wrong = 0;
};

std::string formatted(const sqlcheck::Answer& answer) {
  std::string text = "(";
  for (std::size_t index = 0; index < answer.names.size(); ++index) {
    if (index > 0) text += ", ";
    text += answer.names[index];
  }
  text += ")\n";
  for (const std::string& row : answer.rows) text += row + "\n";
  return text;
}

// relquery's result table, as a whole run writes it (the header's types left
// out, since SQL keeps none of them). Throws what the run throws, which
// includes a failure in writing an input table the query never names.
sqlcheck::Answer relqueryResult(const std::vector<Table>& tables, const std::string& query) {
  std::ostringstream written;
  writeRun(query, tables, written);
  // After the query line and an empty line come the tables, each its header,
  // its rows and an empty line (no row line is ever empty); the last is the
  // result.
  std::istringstream lines(written.str());
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  std::vector<std::string> block;
  for (std::size_t table = 0; table <= tables.size(); ++table) {
    block.clear();
    while (std::getline(lines, line) && !line.empty()) block.push_back(line);
  }
  const TableOperand evaluated = evaluateQuery(QueryTree(query), tables);
  const Table& table = evaluated.get();
  sqlcheck::Answer result;
  for (int colIndex = 0; colIndex < table.getSchema().getColCount(); ++colIndex) {
    result.names.push_back(table.getSchema().getColName(colIndex));
  }
  result.rows.assign(block.begin() + 1, block.end());
  return result;
}

// Translates one input and adds it to `translated` when it was; counts it.
void translate(const std::string& inputText, const std::string& label, const Options& options,
               std::vector<Translated>& translated, Tally& tally) {
  std::istringstream input(inputText);
  std::string query;
  std::vector<Table> tables;
  try {
    tables = IOHandler::readInput(input, query);
  } catch (...) {
    ++tally.unreadable;
    return;
  }
  const QueryTree tree(query);
  bool translationFails = false;
  SqlTranslation translation;
  try {
    translation = translateToSql(tree, tables);
  } catch (...) {
    translationFails = true;
  }
  bool relqueryFails = false;
  sqlcheck::Answer expected;
  try {
    expected = relqueryResult(tables, query);
  } catch (...) {
    relqueryFails = true;
  }
  if (translationFails || relqueryFails) {
    if (translationFails != relqueryFails) {
      ++tally.wrong;
      std::cout << label << ": relquery " << (relqueryFails ? "fails" : "succeeds")
                << " but the translation says otherwise\n";
    }
    ++tally.failing;
    return;
  }
  if (!translation.translated()) {
    ++tally.refused;
    if (options.showRefusals) std::cout << label << ": refused: " << translation.reason << "\n";
    return;
  }
  ++tally.translated;
  translated.push_back({label, query, std::move(expected), std::move(translation.script)});
}

// PostgreSQL keeps at most 63 bytes of a name, cut between characters.
std::string asPostgresKeeps(const std::string& name) {
  constexpr std::size_t kLongest = 63;
  if (name.size() <= kLongest) return name;
  std::size_t length = kLongest;
  while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80) --length;
  return name.substr(0, length);
}

std::vector<sqlcheck::Answer> runAll(const Options& options, const std::vector<std::string>& scripts) {
  if (options.engine == "sqlite") return sqlcheck::runOnSqlite(scripts);
#ifdef RELQUERY_WITH_POSTGRES
  if (options.engine == "postgres") return sqlcheck::runOnPostgres(scripts);
#endif
  if (options.engine == "duckdb") {
    return sqlcheck::runOnDuckdb(scripts, options.node, options.runner, options.workFolder);
  }
  throw std::runtime_error("unknown engine " + options.engine);
}

void compare(const Options& options, std::vector<Translated>& translated, Tally& tally) {
  std::vector<std::string> scripts;
  scripts.reserve(translated.size());
  for (const Translated& entry : translated) scripts.push_back(entry.script);
  const std::vector<sqlcheck::Answer> answers = runAll(options, scripts);
  for (std::size_t index = 0; index < translated.size(); ++index) {
    Translated& entry = translated[index];
    if (options.engine == "postgres") {
      for (std::string& name : entry.expected.names) name = asPostgresKeeps(name);
    }
    const sqlcheck::Answer& actual = answers[index];
    if (actual.error.empty() && formatted(actual) == formatted(entry.expected)) {
      ++tally.matched;
      continue;
    }
    ++tally.wrong;
    std::cout << entry.label << ": " << options.engine
              << (actual.error.empty() ? " disagrees" : " fails: " + actual.error) << "\nquery: " << entry.query
              << "\nrelquery:\n" << formatted(entry.expected) << options.engine << ":\n" << formatted(actual)
              << "script:\n" << entry.script << "\n";
  }
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool parseArguments(int argc, char* argv[], Options& options) {
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    const bool hasValue = index + 1 < argc;
    if (argument == "--seed" && hasValue) {
      options.seed = std::atoll(argv[++index]);
    } else if (argument == "--count" && hasValue) {
      options.count = std::atoll(argv[++index]);
    } else if (argument == "--min-translated" && hasValue) {
      options.minTranslated = std::atol(argv[++index]);
    } else if (argument == "--engine" && hasValue) {
      options.engine = argv[++index];
    } else if (argument == "--node" && hasValue) {
      options.node = argv[++index];
    } else if (argument == "--runner" && hasValue) {
      options.runner = argv[++index];
    } else if (argument == "--work" && hasValue) {
      options.workFolder = argv[++index];
    } else if (argument == "--loose-count" && hasValue) {
      options.looseCount = std::atoll(argv[++index]);
    } else if (argument == "--show-refusals") {
      options.showRefusals = true;
    } else if (argument.rfind("--", 0) == 0) {
      return false;
    } else {
      options.files.push_back(argument);
    }
  }
  return true;
}

int printScript(const std::string& path) {
  std::istringstream input(fileText(path));
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(input, query);
  const SqlTranslation translation = translateToSql(QueryTree(query), tables);
  std::cout << (translation.translated() ? translation.script : "refused: " + translation.reason + "\n");
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && std::string(argv[1]) == "--print") return printScript(argv[2]);
  Options options;
  if (!parseArguments(argc, argv, options)) {
    std::cerr << "relquery_sql_check: unknown option (see the top of sql_check.cpp)\n";
    return 2;
  }
  Tally tally;
  std::vector<Translated> translated;
  for (const std::string& path : options.files) translate(fileText(path), path, options, translated, tally);
  differential::Coverage coverage;
  for (const differential::Kinds kinds : {differential::Kinds::DECLARED, differential::Kinds::LOOSE}) {
    const bool loose = kinds == differential::Kinds::LOOSE;
    for (long long offset = 0; options.seed >= 0 && offset < (loose ? options.looseCount : options.count); ++offset) {
      const std::uint64_t seed = static_cast<std::uint64_t>(options.seed + offset);
      const differential::DiffCase diffCase =
          differential::generateCase(seed, coverage, differential::TextBytes::UTF8, kinds);
      translate(diffCase.inputText, (loose ? "loose seed " : "seed ") + std::to_string(seed), options, translated,
                tally);
    }
  }
  try {
    compare(options, translated, tally);
  } catch (const std::exception& error) {
    std::cout << error.what() << "\n";
    return 1;
  }
  std::cout << options.engine << ": " << tally.translated << " translated, " << tally.matched << " matched, "
            << tally.refused << " refused, " << tally.failing << " failing in relquery as in the translation, "
            << tally.unreadable << " unreadable, " << tally.wrong << " wrong\n";
  if (tally.wrong > 0 || tally.translated < options.minTranslated) return 1;
  return 0;
}
