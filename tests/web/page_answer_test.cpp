// The page's answer: the output file and message relquery gives, the drawing
// and the SQL, for the end-to-end cases and for inputs that hold markup.
#include "web/page_answer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// An input file of the test's own, removed at the end. Named after the test
// and a random number: CTest runs each test as a process of its own, side by
// side, and other builds may run the same tests at once.
class InputFile {
 public:
  explicit InputFile(const std::string& bytes)
      : _path(fs::temp_directory_path() /
              ("relquery-page-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(std::random_device()()) + ".txt")) {
    std::ofstream(_path, std::ios::binary) << bytes;
  }
  ~InputFile() {
    std::error_code ignored;
    fs::remove(_path, ignored);
  }
  const fs::path& path() const { return _path; }

 private:
  fs::path _path;
};

TEST(PageAnswer, GivesEveryCaseTheOutputFileAndMessageOfRelquery) {
  // Each end-to-end case that is one plain run: an input file, the output
  // file relquery writes (absent: none, as when a header is malformed) and
  // the first line it prints on standard error.
  int cases = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(RELQUERY_CASES_DIR)) {
    const fs::path folder = entry.path();
    if (!fs::exists(folder / "input") || fs::exists(folder / "mode")) continue;
    ++cases;
    const web::PageAnswer answer = web::answerInput(folder / "input", 10);
    const std::string name = folder.filename().string();
    const std::string expected = fs::exists(folder / "expected") ? readFile(folder / "expected") : std::string();
    EXPECT_EQ(answer.outputFile, expected) << name;
    const std::string message = fs::exists(folder / "stderr") ? firstLine(readFile(folder / "stderr")) : std::string();
    EXPECT_EQ(answer.message, message) << name;
    EXPECT_FALSE(answer.drawing.empty()) << name;
    EXPECT_FALSE(web::sqlOf(folder / "input", 10).text.empty()) << name;
  }
  EXPECT_GT(cases, 50) << "the cases were not found in " << RELQUERY_CASES_DIR;
}

TEST(PageAnswer, DrawsTheFailingNodeAndSaysWhyThereIsNoSql) {
  const InputFile input("project(T,nosuch)\nT(a int)\n1\n");
  const web::PageAnswer answer = web::answerInput(input.path(), 10);
  EXPECT_EQ(answer.message, "Schema error");
  EXPECT_EQ(answer.outputFile, "project(T,nosuch)\n\nT(a int)\n1\n\n");
  EXPECT_NE(answer.drawing.find("class=\"node failed\""), std::string::npos) << answer.drawing;
  EXPECT_NE(answer.drawing.find("<mark>"), std::string::npos) << "the failing part is marked under the query";
  const web::PageSql sql = web::sqlOf(input.path(), 10);
  EXPECT_FALSE(sql.translated);
  EXPECT_EQ(firstLine(sql.text), "No SQL: relquery fails on this input.");
}

TEST(PageAnswer, SaysTheQueryInSql) {
  const fs::path input = fs::path(RELQUERY_EXAMPLES_DIR) / "join.txt";
  const web::PageAnswer answer = web::answerInput(input, 10);
  EXPECT_EQ(answer.message, "");
  EXPECT_EQ(answer.outputFile, readFile(fs::path(RELQUERY_EXAMPLES_DIR) / "join.expected"));
  const web::PageSql sql = web::sqlOf(input, 10);
  EXPECT_TRUE(sql.translated);
  EXPECT_NE(sql.text.find("SELECT"), std::string::npos) << sql.text;
}

TEST(PageAnswer, DrawsMarkupOfTheInputAsText) {
  // In the query, a table name, a column name and texts: every one of them
  // must reach the page as text, never as an element.
  const std::string markup = "<script>alert(1)</script></textarea><img src=x onerror=alert(2)>";
  const InputFile input("select(T<i>,NEQ(b<u>,'</textarea>'))\nT<i>(a int, b<u> char)\n1,'" + markup +
                        "'\n2,'&amp;'\n");
  const web::PageAnswer answer = web::answerInput(input.path(), 10);
  EXPECT_EQ(answer.message, "");
  for (const char* raw : {"<script", "</script", "</textarea", "<img", "<i>", "<u>"}) {
    EXPECT_EQ(answer.drawing.find(raw), std::string::npos) << raw << " reached the drawing as markup";
  }
  EXPECT_NE(answer.drawing.find("&lt;script&gt;"), std::string::npos) << "the text is shown, escaped";
  EXPECT_NE(answer.drawing.find("&amp;amp;"), std::string::npos) << "an entity in the input stays text";
}

}  // namespace
