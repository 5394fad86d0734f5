// Hostile inputs against the built relquery binary: queries and conditions
// nested 100,000 levels deep, lines of 50 MB, an input of about 100 MB, every
// byte value inside texts, binary garbage, files cut off mid-line and CR LF
// files. Each input is generated here, written to the work folder and run;
// the exit code, the first line of standard error and the output file are
// checked against results worked out independently by the generator.
//
// Usage: relquery_stress RELQUERY WORK_DIR GROUP [EXPLAIN [no-memory-limits]]
// where GROUP names one of the case groups below; every case of the group is
// run and each failure is reported under its case name. With EXPLAIN, the
// path of relquery-explain, each input also goes through its report, its
// page and its SQL, held to relquery's run (explain_runs.h); the groups
// "explain-output" and "memory-capped" are for it. no-memory-limits leaves
// out the runs under a memory limit (a sanitized build reserves far more
// address space than it uses).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "explain_runs.h"
#include "stress_run.h"

namespace fs = std::filesystem;

namespace {

using stress::excerpt;
using stress::readFile;
using stress::Result;
using stress::writeFile;

// Returns an empty string when the result is right, else what is wrong.
using Check = std::function<std::string(const Result&)>;

struct Scenario {
  std::string input;
  Check check;
  std::string commandPrefix = {};  // put before the command, as "prlimit --as=N "
};

// A named case: one input, or several checked one after another.
struct Case {
  std::string name;
  std::function<std::vector<Scenario>()> make;
};

template <typename MakeOne>
std::function<std::vector<Scenario>()> single(MakeOne makeOne) {
  return [makeOne] {
    std::vector<Scenario> scenarios;
    scenarios.push_back(makeOne());  // moved: some inputs are 100 MB
    return scenarios;
  };
}

std::string describeDifference(const std::string& actual, const std::string& expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at < 20 ? 0 : at - 20;
  std::ostringstream text;
  text << "output differs at byte " << at << " (sizes " << actual.size() << " and expected "
       << expected.size() << "): got " << excerpt(actual, from) << ", expected "
       << excerpt(expected, from);
  return text.str();
}

std::string checkStatus(const Result& result, int status, const std::string& message) {
  if (!result.signalNote.empty()) return result.signalNote + "; ";
  std::string problems;
  if (result.status != status) {
    problems += "exit code " + std::to_string(result.status) + ", expected " + std::to_string(status) + "; ";
  }
  if (result.message != message) {
    problems += "standard error " + excerpt(result.message, 0) + ", expected " + excerpt(message, 0) + "; ";
  }
  return problems;
}

// A completed run that wrote exactly `expected`.
Check succeedsWith(std::string expected) {
  return [expected = std::move(expected)](const Result& result) {
    std::string problems = checkStatus(result, 0, "");
    if (!result.output) return problems + "no output file";
    if (*result.output != expected) problems += describeDifference(*result.output, expected);
    return problems;
  };
}

// A failure after the output was opened: `message`, exit 1, and exactly
// `written` in the output file.
Check failsAfterWriting(std::string message, std::string written) {
  return [message = std::move(message), written = std::move(written)](const Result& result) {
    std::string problems = checkStatus(result, 1, message);
    if (!result.output) return problems + "no output file";
    if (*result.output != written) problems += describeDifference(*result.output, written);
    return problems;
  };
}

// A failure while reading: `message`, exit 1, and no output file.
Check failsWhileReading(std::string message) {
  return [message = std::move(message)](const Result& result) {
    std::string problems = checkStatus(result, 1, message);
    if (result.output) problems += "an output file was written";
    return problems;
  };
}

// For inputs whose outcome is not worked out: any orderly end will do, a
// completed run that echoes the query line or one of the program's messages.
Check endsInOrder(std::string queryLine) {
  return [queryLine = std::move(queryLine)](const Result& result) -> std::string {
    if (!result.signalNote.empty()) return result.signalNote;
    if (result.status == 0) {
      if (!result.message.empty()) return "a completed run wrote to standard error";
      if (!result.output || result.output->compare(0, queryLine.size() + 2, queryLine + "\n\n") != 0) {
        return "a completed run did not start its output with the query line";
      }
      return "";
    }
    static const char* const kMessages[] = {"I/O error",   "Schema error", "Table: Out of Bounds",
                                            "Parse error", "Type error",   "Out of memory"};
    for (const char* known : kMessages) {
      if (result.status == 1 && result.message == known) return "";
    }
    return "exit code " + std::to_string(result.status) + " with message " + excerpt(result.message, 0);
  };
}

// The query line of an input: its first line, less a CR before its LF.
std::string queryLineOf(const std::string& input) {
  std::string line = input.substr(0, input.find('\n'));
  if (line.size() < input.size() && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string repeat(const std::string& piece, std::size_t count) {
  std::string joined;
  joined.reserve(piece.size() * count);
  for (std::size_t index = 0; index < count; ++index) joined += piece;
  return joined;
}

// Bytes drawn from `allowed`, seeded so that every run sees the same input.
// Each draw yields eight bytes; the slight bias of the modulo does not matter.
std::string randomBytes(std::mt19937_64& random, std::size_t length, const std::string& allowed) {
  std::string bytes(length, '\0');
  std::uint64_t bits = 0;
  for (std::size_t index = 0; index < length; ++index) {
    if (index % 8 == 0) bits = random();
    bytes[index] = allowed[(bits & 0xff) % allowed.size()];
    bits >>= 8;
  }
  return bytes;
}

std::string allBytesBut(const std::string& excluded) {
  std::string allowed;
  for (int value = 0; value < 256; ++value) {
    if (excluded.find(static_cast<char>(value)) == std::string::npos) allowed += static_cast<char>(value);
  }
  return allowed;
}

// The small table most cases query: its input block and how the writer shows
// it (sorted, each row once).
const std::string kSmallTable = "A(x int, y char)\n2,'b'\n0,'z'\n3,'c'\n1,'a'\n2,'b'\n";
const std::string kSmallWritten = "A(x int, y char)\n0,'z'\n1,'a'\n2,'b'\n3,'c'\n\n";

// The output of a completed run over kSmallTable.
std::string smallRun(const std::string& query, const std::string& result) {
  return query + "\n\n" + kSmallWritten + result + "\n";
}

// ---------------------------------------------------------------------------
// Queries nested 100,000 levels deep.

constexpr std::size_t kDepth = 100000;

std::vector<Case> deepQueryCases() {
  return {
      {"union-100000-deep",
       single([] {
         // A union of A with itself is A, under A's name, however deep.
         const std::string query = repeat("union(", kDepth) + "A" + repeat(",A)", kDepth);
         return Scenario{query + "\n" + kSmallTable, succeedsWith(smallRun(query, kSmallWritten))};
       })},
      {"minus-100000-deep",
       single([] {
         // minus(minus(...minus(A,B)...,B),B) removes B once and for all.
         const std::string query = repeat("minus(", kDepth) + "A" + repeat(",B)", kDepth);
         const std::string tableB = "B(x int, y char)\n3,'c'\n0,'z'\n";
         return Scenario{query + "\n" + kSmallTable + "\n" + tableB,
                         succeedsWith(query + "\n\n" + kSmallWritten + "B(x int, y char)\n0,'z'\n3,'c'\n\n" +
                                      "A(x int, y char)\n1,'a'\n2,'b'\n\n\n")};
       })},
      {"select-project-rename-100000-deep",
       single([] {
         // A cycle of six forms: keep x >= 1, project on "y,x" (a projection
         // keeps the table's column order, not the list's), rename to
         // B(u,v); keep u >= 1, project on "v,u", rename back to A(x,y).
         // However often it turns, the result is A without its x = 0 row.
         constexpr std::size_t kCycles = kDepth / 6 + 1;
         std::string query;
         query += repeat("rename(project(select(rename(project(select(", kCycles);
         query += "A";
         query += repeat(",GTE(x,1)),y,x),B(u,v)),GTE(u,1)),v,u),A(x,y))", kCycles);
         return Scenario{query + "\n" + kSmallTable,
                         succeedsWith(smallRun(query, "A(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n"))};
       })},
      {"product-in-100000-deep-union",
       single([] {
         // The product of A with a renamed one-row table, united with itself
         // 100,000 times; the product has no name and no rows are lost.
         const std::string product = "product(A,rename(C,D(z)))";
         const std::string query = repeat("union(", kDepth) + product + repeat("," + product + ")", kDepth);
         const std::string tableC = "C(w char)\n'k'\n";
         return Scenario{query + "\n" + kSmallTable + "\n" + tableC,
                         succeedsWith(query + "\n\n" + kSmallWritten + "C(w char)\n'k'\n\n" +
                                      "(x int, y char, z char)\n0,'z','k'\n1,'a','k'\n2,'b','k'\n3,'c','k'\n\n\n")};
       })},
      {"unbalanced-innermost-100000-deep",
       single([] {
         // The innermost union has one argument only: a parse error once
         // the input tables are written, and no result.
         const std::string query = repeat("union(", kDepth) + "union(A)" + repeat(",A)", kDepth);
         return Scenario{query + "\n" + kSmallTable,
                         failsAfterWriting("Parse error", query + "\n\n" + kSmallWritten)};
       })},
      {"unclosed-100000-deep",
       single([] {
         // 100,000 opening parentheses and nothing else: no separator.
         const std::string query = "union(" + repeat("(", kDepth);
         return Scenario{query + "\n" + kSmallTable,
                         failsAfterWriting("Parse error", query + "\n\n" + kSmallWritten)};
       })},
  };
}

// ---------------------------------------------------------------------------
// Conditions nested 100,000 levels deep.

std::string selectRun(const std::string& condition, const std::string& rows) {
  const std::string query = "select(A," + condition + ")";
  return smallRun(query, "(x int, y char)\n" + rows + "\n");
}

std::vector<Case> deepConditionCases() {
  return {
      {"not-100000-deep",
       single([] {
         const std::string condition = repeat("NOT(", kDepth) + "GTE(x,2)" + repeat(")", kDepth);
         return Scenario{"select(A," + condition + ")\n" + kSmallTable,
                         succeedsWith(selectRun(condition, "2,'b'\n3,'c'\n"))};
       })},
      {"not-99999-deep",
       single([] {
         const std::string condition = repeat("NOT(", kDepth - 1) + "GTE(x,2)" + repeat(")", kDepth - 1);
         return Scenario{"select(A," + condition + ")\n" + kSmallTable,
                         succeedsWith(selectRun(condition, "0,'z'\n1,'a'\n"))};
       })},
      {"and-chain-100000-deep",
       single([] {
         // AND(GTE(x,1),AND(GTE(x,1),...AND(GTE(x,1),LTE(x,2))...)).
         const std::string condition =
             repeat("AND(GTE(x,1),", kDepth) + "LTE(x,2)" + repeat(")", kDepth);
         return Scenario{"select(A," + condition + ")\n" + kSmallTable,
                         succeedsWith(selectRun(condition, "1,'a'\n2,'b'\n"))};
       })},
      {"or-chain-100000-deep-on-the-left",
       single([] {
         // OR(OR(...OR(EQ(x,3),EQ(y,'q'))...,EQ(y,'q')),EQ(y,'q')).
         const std::string condition =
             repeat("OR(", kDepth) + "EQ(x,3)" + repeat(",EQ(y,'q'))", kDepth);
         return Scenario{"select(A," + condition + ")\n" + kSmallTable,
                         succeedsWith(selectRun(condition, "3,'c'\n"))};
       })},
      {"not-100000-deep-over-mixed-kinds",
       single([] {
         // x holds numbers: comparing it with a text fails on the first row.
         const std::string condition = repeat("NOT(", kDepth) + "EQ(x,'a')" + repeat(")", kDepth);
         const std::string query = "select(A," + condition + ")";
         return Scenario{query + "\n" + kSmallTable,
                         failsAfterWriting("Parse error", query + "\n\n" + kSmallWritten)};
       })},
      {"not-100000-deep-over-an-operand",
       single([] {
         const std::string condition = repeat("NOT(", kDepth) + "x" + repeat(")", kDepth);
         const std::string query = "select(A," + condition + ")";
         return Scenario{query + "\n" + kSmallTable,
                         failsAfterWriting("Parse error", query + "\n\n" + kSmallWritten)};
       })},
  };
}

// ---------------------------------------------------------------------------
// Lines of 50 MB.

constexpr std::size_t kLongLine = 50u << 20;

// Bytes allowed in a text literal of a condition: no quote, comma,
// parenthesis or line feed.
std::string literalBytes() { return allBytesBut("'(),\n"); }

std::vector<Case> longLineCases() {
  return {
      {"query-line-of-50-MB",
       single([] {
         std::mt19937_64 random(11);
         const std::string condition = "NEQ(y,'" + randomBytes(random, kLongLine, literalBytes()) + "')";
         const std::string query = "select(A," + condition + ")";
         return Scenario{query + "\n" + kSmallTable,
                         succeedsWith(smallRun(query, "(x int, y char)\n0,'z'\n1,'a'\n2,'b'\n3,'c'\n\n"))};
       })},
      {"row-line-of-50-MB",
       single([] {
         // One text of 50 MB of every byte but the line feed and the comma,
         // quotes and NUL bytes included; it must come out unchanged.
         std::mt19937_64 random(12);
         const std::string big = "'" + randomBytes(random, kLongLine, allBytesBut(std::string("\n,", 2))) + "'";
         const std::string input = "project(A,x)\nA(x int, y char)\n2," + big + "\n1,'small'\n";
         return Scenario{input, succeedsWith("project(A,x)\n\nA(x int, y char)\n1,'small'\n2," + big +
                                             "\n\n(x int)\n1\n2\n\n\n")};
       })},
      {"row-line-of-25-million-surplus-fields",
       single([] {
         // Fields beyond the table's columns are ignored.
         const std::string input = "A\nA(x int, y char)\n7,'s'" + repeat(",9", kLongLine / 2) + "\n";
         const std::string written = "A(x int, y char)\n7,'s'\n\n";
         return Scenario{input, succeedsWith("A\n\n" + written + written + "\n")};
       })},
      {"header-of-300000-columns",
       single([] {
         // Column names must be told apart in far less than quadratic time.
         std::string columns;
         for (int index = 0; index < 300'000; ++index) {
           columns += (index == 0 ? "c" : ", c") + std::to_string(index) + (index % 2 == 0 ? " int" : " char");
         }
         const std::string header = "W(" + columns + ")\n";
         return Scenario{"W\n" + header, succeedsWith("W\n\n" + header + "\n" + header + "\n\n")};
       })},
      {"header-of-300000-columns-with-a-repeated-name",
       single([] {
         std::string columns;
         for (int index = 0; index < 300'000; ++index) {
           columns += 'c';
           columns += std::to_string(index);
           columns += " int, ";
         }
         return Scenario{"W\nW(" + columns + "c1 char)\n", failsWhileReading("Schema error")};
       })},
      {"header-line-of-50-MB",
       single([] {
         // A header whose column list is one blank-free word of 50 MB: no
         // type after the name, so the header is malformed.
         const std::string input = "T\nT(" + std::string(kLongLine, 'c') + ")\n1\n";
         return Scenario{input, failsWhileReading("Schema error")};
       })},
  };
}

// ---------------------------------------------------------------------------
// An input of about 100 MB.

std::vector<Case> bigInputCases() {
  return {
      {"input-of-100-MB",
       single([] {
         // Keys -N/2 .. N/2-1 in a scrambled order (a step coprime to N),
         // every tenth row given twice; texts carry bytes 128-255.
         constexpr std::int64_t kRows = 2'600'000;
         constexpr std::int64_t kStep = 1'000'003;
         auto rowLine = [](std::int64_t key) {
           std::string line = std::to_string(key) + ",'row";
           const auto mixed = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
           for (int shift = 0; shift < 64; shift += 4) {
             line += static_cast<char>(0x80 + ((mixed >> shift) & 0x7f));
           }
           return line + "'\n";
         };
         std::string input = "select(T,LT(k,-1299997))\nT(k int, v char)\n";
         input.reserve(110u << 20);
         for (std::int64_t index = 0; index < kRows; ++index) {
           const std::int64_t key = (index * kStep) % kRows - kRows / 2;
           input += rowLine(key);
           if (index % 10 == 0) input += rowLine(key);
         }
         std::string expected = "select(T,LT(k,-1299997))\n\nT(k int, v char)\n";
         expected.reserve(input.size());
         for (std::int64_t key = -kRows / 2; key < kRows / 2; ++key) expected += rowLine(key);
         expected += "\n(k int, v char)\n";
         for (std::int64_t key = -kRows / 2; key < -1299997; ++key) expected += rowLine(key);
         expected += "\n\n";
         return Scenario{std::move(input), succeedsWith(std::move(expected))};
       })},
  };
}

// ---------------------------------------------------------------------------
// Every byte value inside texts, and binary garbage.

std::vector<Case> byteCases() {
  return {
      {"every-byte-inside-texts",
       single([] {
         // Row b holds a text with byte b in its middle, for every byte but
         // the line feed and the comma, which end lines and fields.
         std::string rows;
         std::string sorted;
         for (int value = 0; value < 256; ++value) {
           if (value == '\n' || value == ',') continue;
           const std::string line = std::to_string(value) + ",'<" + std::string(1, static_cast<char>(value)) + ">'\n";
           rows = line + rows;  // reversed, so the writer has to sort
           sorted += line;
         }
         const std::string header = "T(b int, t char)\n";
         return Scenario{"T\n" + header + rows, succeedsWith("T\n\n" + header + sorted + "\n" + header + sorted + "\n\n")};
       })},
      {"high-bytes-and-nul-in-a-condition-literal",
       single([] {
         std::string special = std::string(1, '\0');
         for (int value = 128; value < 256; ++value) special += static_cast<char>(value);
         const std::string header = "T(b int, t char)\n";
         const std::string input = "select(T,EQ(t,'" + special + "'))\n" + header + "1,'" + special + "'\n2,'" +
                                   special.substr(1) + "'\n3,'" + special + "x'\n";
         const std::string written = header + "1,'" + special + "'\n2,'" + special.substr(1) + "'\n3,'" + special + "x'\n\n";
         return Scenario{input, succeedsWith("select(T,EQ(t,'" + special + "'))\n\n" + written +
                                             "(b int, t char)\n1,'" + special + "'\n\n\n")};
       })},
      {"texts-of-every-length",
       single([] {
         // Texts from empty to 4,000 bytes and around 16 KB and 64 KB, where
         // storage is likely to change hands; row n holds n bytes.
         std::vector<std::size_t> lengths;
         for (std::size_t length = 0; length <= 4000; ++length) lengths.push_back(length);
         for (std::size_t around : {std::size_t{1} << 14, std::size_t{1} << 16}) {
           for (std::size_t length = around - 3; length <= around + 3; ++length) lengths.push_back(length);
         }
         auto rowLine = [](std::size_t length) {
           return std::to_string(length) + ",'" + std::string(length, static_cast<char>(0xe9)) + "'\n";
         };
         std::string rows;  // longest first, so the writer has to sort
         for (auto length = lengths.rbegin(); length != lengths.rend(); ++length) rows += rowLine(*length);
         std::string sorted;
         for (std::size_t length : lengths) sorted += rowLine(length);
         const std::string header = "T(n int, t char)\n";
         return Scenario{"T\n" + header + rows, succeedsWith("T\n\n" + header + sorted + "\n" + header + sorted + "\n\n")};
       })},
      {"texts-of-random-bytes-sort-byte-wise",
       single([] {
         // 20,000 texts of random bytes, unsigned byte order in the output.
         std::mt19937_64 random(13);
         std::map<std::string, int> texts;
         std::string rows;
         for (int index = 0; index < 20000; ++index) {
           std::string text = randomBytes(random, 1 + index % 17, allBytesBut(std::string("\n,", 2)));
           texts.emplace(text, 0);
           rows += "'" + text + "'\n";
         }
         std::string sorted;
         for (const auto& [text, unused] : texts) sorted += "'" + text + "'\n";
         const std::string header = "T(t char)\n";
         return Scenario{"T\n" + header + rows, succeedsWith("T\n\n" + header + sorted + "\n" + header + sorted + "\n\n")};
       })},
      {"binary-garbage-query",
       single([] {
         // A query line of random bytes names no table (it begins with a byte
         // no keyword begins with): the fallback table is the result.
         std::mt19937_64 random(14);
         const std::string query = "\xff" + randomBytes(random, 100000, allBytesBut("\n\r"));
         return Scenario{query + "\n" + kSmallTable, succeedsWith(smallRun(query, "FAKE(A int)\n\n"))};
       })},
      {"binary-garbage-header",
       single([] {
         // A megabyte of random bytes without "(" where a header belongs.
         std::mt19937_64 random(15);
         return Scenario{"T\n" + randomBytes(random, 1u << 20, allBytesBut("(")) + "\n",
                         failsWhileReading("Schema error")};
       })},
      {"binary-garbage-files",
       [] {
         // Whole files of random bytes: whatever they mean, the run must end
         // in order. The query line is the first line, less a CR before its LF.
         std::vector<Scenario> scenarios;
         for (unsigned seed = 0; seed < 8; ++seed) {
           std::mt19937_64 random(100 + seed);
           std::string bytes = randomBytes(random, 64u << 10, allBytesBut(""));
           std::string queryLine = bytes.substr(0, bytes.find('\n'));
           if (queryLine.size() < bytes.size() && !queryLine.empty() && queryLine.back() == '\r') queryLine.pop_back();
           scenarios.push_back(Scenario{std::move(bytes), endsInOrder(std::move(queryLine))});
         }
         return scenarios;
       }},
  };
}

// ---------------------------------------------------------------------------
// Files that end in the middle of a line, and CR LF files.

std::vector<Case> lineEndCases() {
  return {
      {"ends-inside-the-query-line",
       single([] { return Scenario{"uni", succeedsWith("uni\n\nFAKE(A int)\n\n\n")}; })},
      {"ends-inside-a-header-line",
       single([] {
         // A header without its line end is no table.
         return Scenario{"A\nA(x int, y ch", succeedsWith("A\n\nFAKE(A int)\n\n\n")};
       })},
      {"ends-inside-a-row-line",
       single([] {
         // The last row counts; a text cut short loses its last byte.
         return Scenario{"A\nA(x int, y char)\n2,'b'\n1,'ab",
                         succeedsWith("A\n\nA(x int, y char)\n1,'a'\n2,'b'\n\nA(x int, y char)\n1,'a'\n2,'b'\n\n\n")};
       })},
      {"ends-inside-a-number",
       single([] {
         return Scenario{"A\nA(x int)\n5\n12",
                         succeedsWith("A\n\nA(x int)\n5\n12\n\nA(x int)\n5\n12\n\n\n")};
       })},
      {"crlf-file",
       single([] {
         const std::string input =
             "union(A,B)\r\n\r\nA(x int, y char)\r\n2,'b'\r\n1,'a'\r\n\r\nB(x int, y char)\r\n3,'c'\r\n";
         return Scenario{input, succeedsWith("union(A,B)\n\nA(x int, y char)\n1,'a'\n2,'b'\n\n"
                                             "B(x int, y char)\n3,'c'\n\n"
                                             "A(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n\n")};
       })},
      {"crlf-file-without-a-last-line-end",
       single([] {
         return Scenario{"A\r\nA(x int)\r\n1\r\n2",
                         succeedsWith("A\n\nA(x int)\n1\n2\n\nA(x int)\n1\n2\n\n\n")};
       })},
      {"carriage-returns-not-before-a-line-feed-stay",
       single([] {
         // Only one CR directly before the LF goes: the field 'x'<CR> is a
         // text whose last byte (the CR) is dropped, leaving x'; a CR inside
         // a text stays.
         return Scenario{"A\r\nA(t char)\r\n'x'\r\r\n'a\rb'\r\n",
                         succeedsWith("A\n\nA(t char)\n'a\rb'\n'x''\n\nA(t char)\n'a\rb'\n'x''\n\n\n")};
       })},
      {"crlf-blank-line-ends-a-table",
       single([] {
         // "\r\n" alone is an empty line, so B is a table of its own.
         return Scenario{"B\r\nA(x int)\r\n1\r\n\r\nB(x int)\r\n2\r\n",
                         succeedsWith("B\n\nA(x int)\n1\n\nB(x int)\n2\n\nB(x int)\n2\n\n\n")};
       })},
  };
}

// ---------------------------------------------------------------------------
// Tables of 300,000 columns, where every step that lists columns or values
// must stay linear in them.

constexpr int kWideColumns = 300'000;

// W(c0 int, c1 char, ...) and two rows of short values (0,'v1',2,... and
// 1,'w1',3,...), then V(x int).
std::string wideInput(const std::string& query) {
  std::string columns;
  std::string first;
  std::string second;
  for (int index = 0; index < kWideColumns; ++index) {
    // Appended piece by piece: g++ 12 warns falsely on "'" + a temporary.
    const std::string number = std::to_string(index);
    const bool isNumber = index % 2 == 0;
    columns += index == 0 ? "c" : ", c";
    columns += number;
    columns += isNumber ? " int" : " char";
    if (index > 0) {
      first += ',';
      second += ',';
    }
    first += isNumber ? "" : "'v";
    first += number;
    first += isNumber ? "" : "'";
    second += isNumber ? "" : "'w";
    second += isNumber ? std::to_string(index + 1) : number;
    second += isNumber ? "" : "'";
  }
  return query + "\nW(" + columns + ")\n" + first + "\n" + second + "\n\nV(x int)\n1\n";
}

// A failure after the input tables are written: `message` and exit 1; the
// output is relquery's own concern, checked by the other groups.
Check failsWith(std::string message) {
  return [message = std::move(message)](const Result& result) {
    std::string problems = checkStatus(result, 1, message);
    if (!result.output) problems += "no output file";
    return problems;
  };
}

// A completed run whose output ends with the result `resultBlock`.
Check succeedsEndingWith(std::string resultBlock) {
  return [resultBlock = std::move(resultBlock)](const Result& result) {
    std::string problems = checkStatus(result, 0, "");
    if (!result.output) return problems + "no output file";
    const std::string ending = resultBlock + "\n";
    if (result.output->size() < ending.size() ||
        result.output->compare(result.output->size() - ending.size(), ending.size(), ending) != 0) {
      problems += "the result is not " + excerpt(resultBlock, 0);
    }
    return problems;
  };
}

std::vector<Case> wideTableCases() {
  const auto wide = [](const char* name, const std::string& query, Check check) {
    return Case{name, single([query, check] { return Scenario{wideInput(query), check}; })};
  };
  std::string manyNames;  // 300,000 names of no column
  for (int index = 0; index < kWideColumns; ++index) manyNames += ",z" + std::to_string(index);
  return {
      wide("table-of-300000-columns", "W", endsInOrder("W")),
      wide("projection-of-2-of-300000-columns", "project(W,c1,c0)",
           succeedsEndingWith("(c0 int, c1 char)\n0,'v1'\n1,'w1'\n\n")),
      wide("product-sharing-300000-column-names", "product(W,W)", failsWith("Schema error")),
      wide("union-of-300000-columns-with-1", "union(W,V)", failsWith("Schema error")),
      wide("rename-with-too-few-names", "rename(W,R(a,b))", failsWith("Schema error")),
      wide("project-naming-300000-columns-of-none", "project(W" + manyNames + ")", failsWith("Schema error")),
      // c01 is no column, so it reads as the number 0, beside a text.
      wide("select-misspelt-column-of-300000", "select(W,EQ(c01,'x'))", failsWith("Parse error")),
  };
}

// ---------------------------------------------------------------------------
// Runs under a cap on their address space: memory runs out while the input
// is read, or later.

std::vector<Case> memoryCappedCases() {
  const auto capped = [](const char* name, std::size_t bytes, auto makeInput) {
    return Case{name, single([bytes, makeInput] {
                  Scenario scenario{makeInput(), endsInOrder("")};
                  scenario.check = endsInOrder(queryLineOf(scenario.input));
                  scenario.commandPrefix = "prlimit --as=" + std::to_string(bytes) + " ";
                  return scenario;
                })};
  };
  return {
      capped("text-of-64-MB-under-a-cap-of-48-MB", 48u << 20,
             [] { return "A\nA(t char)\n'" + std::string(64u << 20, 'x') + "'\n"; }),
      capped("300000-columns-under-a-cap-of-200-MB", 200u << 20, [] { return wideInput("project(W,c0)"); }),
      capped("product-under-a-cap-of-100-MB", 100u << 20, [] {
        std::string rows;
        for (int index = 0; index < 3000; ++index) rows += std::to_string(index) + ",'" + std::string(20, 'r') + "'\n";
        return "product(A,rename(A,B(u,v)))\nA(x int, y char)\n" + rows;
      }),
  };
}

// ---------------------------------------------------------------------------
// What relquery-explain writes, written to a full device: the runner checks
// these inputs with checkWritesToAFullDevice as well.

std::vector<Case> explainOutputCases() {
  return {
      {"small-input-to-a-full-device", single([] {
         return Scenario{"A\n" + kSmallTable, succeedsWith(smallRun("A", kSmallWritten))};
       })},
  };
}

// ---------------------------------------------------------------------------

Result runBinary(const std::string& relquery, const fs::path& folder, const Scenario& scenario) {
  const fs::path inputPath = folder / "input.txt";
  const fs::path outputPath = folder / "output.txt";
  fs::remove(outputPath);
  writeFile(inputPath, scenario.input);
  Result result = stress::runShell(scenario.commandPrefix + stress::quotedPath(relquery) + " " +
                                       stress::quotedPath(inputPath) + " " + stress::quotedPath(outputPath) +
                                       " > /dev/null",
                                   folder / "stderr.txt");
  if (fs::exists(outputPath)) result.output = readFile(outputPath);
  return result;
}

std::map<std::string, std::vector<Case>> caseGroups() {
  return {
      {"deep-query", deepQueryCases()},       {"deep-condition", deepConditionCases()},
      {"long-lines", longLineCases()},        {"big-input", bigInputCases()},
      {"bytes", byteCases()},                 {"line-ends", lineEndCases()},
      {"wide-tables", wideTableCases()},      {"memory-capped", memoryCappedCases()},
      {"explain-output", explainOutputCases()},
  };
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4 || argc > 6 || (argc == 6 && std::string(argv[5]) != "no-memory-limits")) {
    std::cerr << "usage: relquery_stress RELQUERY WORK_DIR GROUP [EXPLAIN [no-memory-limits]]\n";
    return 2;
  }
  const std::string relquery = argv[1];
  const fs::path workDir = argv[2];
  const std::string groupName = argv[3];
  std::optional<stress::ExplainSetting> explain;
  if (argc >= 5) explain = stress::ExplainSetting{argv[4], ""};
  const bool memoryLimits = argc < 6;
  const auto groups = caseGroups();
  const auto group = groups.find(groupName);
  if (group == groups.end()) {
    std::cerr << "no case group named " << groupName << "\n";
    return 2;
  }
  int failures = 0;
  for (const Case& testCase : group->second) {
    const fs::path folder = workDir / testCase.name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::vector<Scenario> scenarios = testCase.make();
    const auto started = std::chrono::steady_clock::now();
    std::string problems;
    for (std::size_t index = 0; index < scenarios.size(); ++index) {
      const Scenario& scenario = scenarios[index];
      if (!memoryLimits && !scenario.commandPrefix.empty()) continue;
      const Result result = runBinary(relquery, folder, scenario);
      std::string problem = scenario.check(result);
      if (explain) {
        stress::ExplainSetting setting = *explain;
        setting.commandPrefix = scenario.commandPrefix;
        const fs::path input = folder / "input.txt";
        problem += stress::checkExplainRuns(setting, folder, input, queryLineOf(scenario.input), result);
        if (groupName == "explain-output") problem += stress::checkWritesToAFullDevice(setting, folder, input);
      }
      if (!problem.empty()) {
        problems += (scenarios.size() > 1 ? "file " + std::to_string(index) + ": " : "") + problem + "\n      ";
      }
    }
    // The time is shown for information only; nothing depends on it.
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    char timing[32];
    std::snprintf(timing, sizeof timing, " (%.2f s)", seconds.count());
    if (problems.empty()) {
      std::cout << "ok    " << testCase.name << timing << "\n";
      fs::remove_all(folder);  // the big inputs are not kept
    } else {
      std::cout << "FAIL  " << testCase.name << timing << ":\n      " << problems << "(input kept in "
                << folder.string() << ")\n";
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
