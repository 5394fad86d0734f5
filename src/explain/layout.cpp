// Shortening a node's text, reading a row count, and cutting a long line
// around the part that marks show.
#include "explain/layout.h"

#include <algorithm>

namespace explain {

namespace {

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The nearest position at or before `position` that starts a UTF-8 character.
std::size_t characterStartBefore(std::string_view text, std::size_t position) {
  while (position > 0 && position < text.size() && continuesCharacter(text[position])) --position;
  return position;
}

// The nearest position at or after `position` that starts a UTF-8 character.
std::size_t characterStartAfter(std::string_view text, std::size_t position) {
  while (position < text.size() && continuesCharacter(text[position])) ++position;
  return position;
}

constexpr std::string_view kEllipsis = "...";

}  // namespace

ShortenedEnds shortenedEnds(std::string_view text) {
  const std::size_t headBytes = (kTextWidth - kEllipsis.size()) / 2;
  const std::size_t tailBytes = kTextWidth - kEllipsis.size() - headBytes;
  const std::size_t headEnd = characterStartBefore(text, headBytes);
  const std::size_t tailBegin = characterStartAfter(text, text.size() - tailBytes);
  return {text.substr(0, headEnd), text.substr(tailBegin)};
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
  const std::size_t spanEnd = std::clamp(span.end, spanBegin, line.size());
  const std::size_t spanWidth = spanEnd - spanBegin;
  // Centre a span that fits; show the start of a wider one with a little of
  // what precedes it.
  constexpr std::size_t kLeadIn = 10;
  std::size_t from = spanWidth <= kWindowWidth ? spanBegin - std::min(spanBegin, (kWindowWidth - spanWidth) / 2)
                                               : spanBegin - std::min(spanBegin, kLeadIn);
  from = std::min(from, line.size() - kWindowWidth);
  window.from = characterStartAfter(line, from);
  window.to = characterStartBefore(line, std::min(line.size(), from + kWindowWidth));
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
  const std::size_t begin = std::clamp(span.begin, window.from, window.to);
  const std::size_t end = std::clamp(span.end, begin, window.to);
  for (std::size_t position = window.from; position < begin; ++position) {
    if (line[position] == '\t') {
      marks += '\t';
    } else if (!continuesCharacter(line[position])) {
      marks += ' ';
    }
  }
  std::size_t marked = 0;
  for (std::size_t position = begin; position < end; ++position) {
    if (!continuesCharacter(line[position])) {
      marks += mark;
      ++marked;
    }
  }
  if (marked == 0) marks += mark;
  return marks;
}

}  // namespace explain
