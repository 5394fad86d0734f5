// Shortening a node's text, reading a row count, and cutting a long line
// around the part that marks show.
#include "explain/layout.h"

#include <algorithm>

#include "model/utf8.h"

namespace explain {

namespace {

// Three characters wide: markLine puts three blanks under a leading one, so the two must change
// together.
constexpr std::string_view kEllipsis = "...";

// `text` cut down to `width` bytes with "..." between its ends, followed by
// its length.
std::string withLength(std::string_view text, std::size_t width, std::string_view before, std::string_view after) {
  std::string shown(before);
  shown += utf8::joinedWithEllipsis(utf8::cutInTheMiddle(text, width));
  shown += after;
  // The length is that of the whole text, without the quotes passed as `before` and `after`.
  shown += " (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

}  // namespace

ShortenedEnds shortenedEnds(std::string_view text) { return utf8::cutInTheMiddle(text, kTextWidth); }

std::string shownText(std::string_view text) {
  // The limit and the cut differ: a text of 100 bytes stays whole, one of 101 drops to at most 60
  // plus its length.
  if (text.size() > kValueWidth) return withLength(text, kTextWidth, "'", "'");
  std::string shown(1, '\'');
  shown += text;
  shown += '\'';
  return shown;
}

std::string shownRowLine(std::string_view line) {
  // Only a text can be long: a number has at most 20 characters.
  if (line.size() <= std::min(kValueWidth + 2, kLineWidth)) return std::string(line);
  ShownList shown(",", "value", "values");
  for (std::size_t start = 0;;) {
    const std::size_t comma = std::min(line.find(',', start), line.size());
    // Once a piece is left out, add only counts, so an empty piece does and the field need not be
    // shortened.
    if (shown.full()) {
      shown.add({});
    } else {
      const std::string_view field = line.substr(start, comma - start);
      // The 2 stands for the quotes, which shownText puts back after they are stripped here.
      const bool longText = field.size() > kValueWidth + 2 && field.front() == '\'' && field.back() == '\'';
      shown.add(longText ? shownText(field.substr(1, field.size() - 2)) : std::string(field));
    }
    // With no comma left, `comma` was set to the line's size, so this was the last field.
    if (comma == line.size()) return shown.text();
    start = comma + 1;
  }
}

// The separator is copied but the nouns stay views, so their characters must outlive the list;
// string literals do.
ShownList::ShownList(std::string_view separator, std::string_view noun, std::string_view nouns)
    : _separator(separator), _noun(noun), _nouns(nouns) {}

void ShownList::add(std::string_view piece) {
  // Testing _leftOut first keeps the shown pieces an unbroken start of the list: a short piece
  // after a dropped one is not let in. With 198 bytes held and a one-byte separator, a piece of 1
  // byte fits (200) and one of 2 does not.
  if (_leftOut == 0 && (_empty || _text.size() + _separator.size() + piece.size() <= kLineWidth)) {
    if (!_empty) _text += _separator;
    _text += piece;
    _empty = false;
    return;
  }
  ++_leftOut;
}

// A count of zero leaves the list open; any other makes it full.
void ShownList::leaveOut(std::size_t count) { _leftOut += count; }

std::string ShownList::text() const {
  if (_leftOut == 0) return _text;
  std::string shown = _text;
  // Nothing precedes the count when leaveOut was called before any piece was added.
  if (!_empty) shown += _separator;
  shown += "... and " + std::to_string(_leftOut) + " more ";
  shown += _leftOut == 1 ? _noun : _nouns;
  return shown;
}

std::string shownName(std::string_view name) {
  if (name.size() <= kValueWidth) return std::string(name);
  return shortenLongText(name, kTextWidth);
}

void addShownRow(ShownList& list, std::string_view line) {
  // A row without columns has an empty line and no value.
  if (line.empty()) return;
  // Must match the words that ShownList::text writes, or a count would be added as a value.
  constexpr std::string_view kLeftOut = "... and ";
  for (std::size_t start = 0;;) {
    const std::size_t comma = std::min(line.find(',', start), line.size());
    const std::string_view field = line.substr(start, comma - start);
    // No value starts with a dot: a number starts with a digit or a sign,
    // a text with its quote.
    if (field.substr(0, kLeftOut.size()) == kLeftOut) {
      std::size_t count = 0;
      for (std::size_t at = kLeftOut.size(); at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
        count = count * 10 + static_cast<std::size_t>(field[at] - '0');
      }
      // The count ends its line, and from here the list is full. If this line left out 7 values
      // and the next one added has 3, the list ends in "... and 10 more values".
      list.leaveOut(count);
      return;
    }
    list.add(field);
    if (comma == line.size()) return;
    start = comma + 1;
  }
}

std::string shortenLongText(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  return withLength(text, width, "", "");
}

std::string shortenText(std::string_view text) {
  if (text.size() <= kTextWidth) return std::string(text);
  const ShortenedEnds ends = shortenedEnds(text);
  std::string shortened(ends.head);
  shortened += kEllipsis;
  shortened += ends.tail;
  return shortened;
}

std::string rowCountText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

Window windowAround(std::string_view line, Span span) {
  Window window;
  window.to = line.size();
  if (line.size() <= kWindowWidth) return window;
  const std::size_t spanBegin = std::min(span.begin, line.size());
  // A span past the end of the line becomes empty there, which also keeps the subtraction below
  // from wrapping.
  const std::size_t spanEnd = std::clamp(span.end, spanBegin, line.size());
  const std::size_t spanWidth = spanEnd - spanBegin;
  // Centre a span that fits; show the start of a wider one with a little of
  // what precedes it.
  constexpr std::size_t kLeadIn = 10;
  // For a span [150, 160) in a line of 300 bytes, 45 bytes go before it and the window starts at
  // 105; for [150, 280), wider than the window, it starts at 140.
  std::size_t from = spanWidth <= kWindowWidth ? spanBegin - std::min(spanBegin, (kWindowWidth - spanWidth) / 2)
                                               : spanBegin - std::min(spanBegin, kLeadIn);
  // Near the end of the line the window moves left to keep its width. The early return above
  // ensures that the line is longer than the window.
  from = std::min(from, line.size() - kWindowWidth);
  window.from = utf8::cutAtOrAfter(line, from);
  window.to = utf8::cutAtOrBefore(line, std::min(line.size(), from + kWindowWidth));
  window.cutBefore = window.from > 0;
  window.cutAfter = window.to < line.size();
  return window;
}

std::string windowText(std::string_view line, const Window& window) {
  std::string text;
  if (window.cutBefore) text += kEllipsis;
  text += line.substr(window.from, window.to - window.from);
  if (window.cutAfter) text += kEllipsis;
  return text;
}

std::string markLine(std::string_view line, const Window& window, Span span, char mark) {
  std::string marks;
  if (window.cutBefore) marks += "   ";
  // A span outside the window shrinks to nothing at the nearer edge.
  const std::size_t begin = std::clamp(span.begin, window.from, window.to);
  const std::size_t end = std::clamp(span.end, begin, window.to);
  for (std::size_t position = window.from; position < begin; ++position) {
    // A tab is copied so that the marks line up whatever the tab width.
    if (line[position] == '\t') {
      marks += '\t';
    } else if (!utf8::isContinuationByte(line[position])) {
      marks += ' ';
    }
  }
  std::size_t marked = 0;
  for (std::size_t position = begin; position < end; ++position) {
    if (!utf8::isContinuationByte(line[position])) {
      marks += mark;
      ++marked;
    }
  }
  // An empty span, or one outside the window, still gets one mark to show its place.
  if (marked == 0) marks += mark;
  return marks;
}

}  // namespace explain
