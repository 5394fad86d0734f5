// Layout rules shared by the text and HTML reports: how a node's text is
// shortened, how a row count reads, and which part of a long line is shown
// with marks under it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "explain/explanation.h"
#include "model/utf8.h"

namespace explain {

// Node texts longer than this many bytes are shortened in the middle.
constexpr std::size_t kTextWidth = 60;
// Lines shown with marks under them are cut to about this many bytes.
constexpr std::size_t kWindowWidth = 100;

// `text` itself when it has at most kTextWidth bytes; otherwise its start,
// "..." and its end, kTextWidth bytes at most, never cutting a UTF-8
// character.
std::string shortenText(std::string_view text);
// The two ends that shortenText keeps of a text longer than kTextWidth, to
// be joined with "..." between them.
using ShortenedEnds = utf8::MiddleCut;
ShortenedEnds shortenedEnds(std::string_view text);

// A text value longer than this many bytes is longer than a line: the
// reports shorten it (the output file and the SQL keep every byte).
constexpr std::size_t kValueWidth = kWindowWidth;
// A query longer than this many bytes is shortened where a page shows it
// whole.
constexpr std::size_t kPageQueryWidth = 10000;

// A text value as the reports show it: between single quotes, as the output
// file writes it, when it has at most kValueWidth bytes; otherwise its start,
// "..." and its end, kTextWidth bytes at most (never cutting a UTF-8
// character), between the quotes, then its length: 'ab...yz' (5000 bytes).
std::string shownText(std::string_view text);

// A row line as the output file writes it, shown with each text as
// shownText shows it, and its values kept as a ShownList keeps them
// ("1,'a',... and 7 more values"). Fields are cut at every comma, as the
// reader cuts them, so no value holds one.
std::string shownRowLine(std::string_view line);

// `text` itself when it has at most `width` bytes; otherwise its start,
// "..." and its end in `width` bytes (never cutting a UTF-8 character), then
// its length: "start...end (12345 bytes)".
std::string shortenLongText(std::string_view text, std::size_t width);

// A header or a row line is shown whole while it has at most this many
// bytes; past that its first columns or values are kept and the rest counted.
constexpr std::size_t kLineWidth = 200;

// A list of pieces (the columns of a header, the values of a row, names) as
// the reports show it: the first pieces joined by a separator while the text
// has at most kLineWidth bytes (the first piece is always kept), then the
// separator, "... and K more " and the noun, K counting the pieces left out.
// Pieces are given shown already (a long text shortened), so a list is never
// longer than kLineWidth, one piece and that last part. Copies are
// independent.
class ShownList {
 public:
  // `noun` and `nouns`: what a piece is called, one and many ("value").
  ShownList(std::string_view separator, std::string_view noun, std::string_view nouns);

  // Whether a piece was left out: then every piece added after it is too.
  bool full() const { return _leftOut > 0; }
  // Adds the next piece, shown when it fits.
  void add(std::string_view piece);
  // Counts `count` more pieces as left out.
  void leaveOut(std::size_t count);
  // The list as shown.
  std::string text() const;

 private:
  std::string _separator;
  std::string_view _noun;
  std::string_view _nouns;
  std::string _text;
  bool _empty = true;
  std::size_t _leftOut = 0;
};

// A name, a column or a type as the reports show it: itself up to
// kValueWidth bytes, else shortened as shortenLongText shortens to
// kTextWidth bytes, with its length.
std::string shownName(std::string_view name);

// Adds to `list` the values of `line`, a row line as shownRowLine shows it
// (values shown, perhaps the count of values left out), so that the line of
// a product's row is its two operands' lines joined.
void addShownRow(ShownList& list, std::string_view line);

// "1 row", "0 rows", "12 rows".
std::string rowCountText(std::size_t count);

// The part [from, to) of a line that is shown, and whether text was left out
// before or after it (shown as "...").
struct Window {
  std::size_t from = 0;
  std::size_t to = 0;
  bool cutBefore = false;
  bool cutAfter = false;
};

// The whole line when it has at most kWindowWidth bytes; otherwise a window of
// that width around `span` (its start when the span is wider).
Window windowAround(std::string_view line, Span span);

// The window's text with "..." where the line was cut.
std::string windowText(std::string_view line, const Window& window);

// The line of marks under windowText: blanks up to the span (a tab where the
// line holds a tab, one blank per UTF-8 character otherwise), then `mark` once
// per character of the span that lies in the window, at least once.
std::string markLine(std::string_view line, const Window& window, Span span, char mark = '^');

}  // namespace explain
