// Cell values of relquery tables: numbers and texts.
#pragma once

#include <cstdint>
#include <string_view>

// One cell of a row: a signed 64-bit number or a text, in sixteen bytes. A
// text of up to eight bytes is held in the cell itself; a longer one is a
// view of bytes that belong to whoever made them (a ValueStore for row cells,
// the query text for condition literals) and must outlive the cell. Cells
// are trivially copyable; getText() views the cell it is called on, so a
// short text's view lasts as long as that cell.
class BasicType {
 public:
  enum Exception { INVALID_TYPES };
  enum class Kind : std::uint8_t { NUMBER, TEXT };

  BasicType() : _number(0), _length(0), _kind(Kind::NUMBER) {}

  Kind kind() const { return _kind; }
  bool isNumber() const { return _kind == Kind::NUMBER; }
  bool isText() const { return _kind == Kind::TEXT; }

  // The number of a number cell; 0 for a text cell.
  std::int64_t getNumber() const { return isNumber() ? _number : 0; }
  // The bytes of a text cell (without quotes); empty for a number cell.
  std::string_view getText() const {
    if (!isText()) return std::string_view();
    return _length <= kInlineText ? std::string_view(_shortText, _length) : std::string_view(_text, _length);
  }
  // Whether a text of `length` bytes is held in the cell itself.
  static bool holdsInline(std::size_t length) { return length <= kInlineText; }

  // Comparisons of two cells of one kind: numbers as signed integers, texts
  // byte-wise as unsigned bytes, a shorter prefix first. Each throws
  // INVALID_TYPES when the kinds differ (== too: it never answers false then).
  bool operator==(const BasicType& other) const;
  bool operator<=(const BasicType& other) const;
  bool operator<(const BasicType& other) const;

  // Three-way comparison of two cells of one kind (kinds are not checked).
  // Inline, since sorting and hashing call it for nearly every cell.
  static int compareSameKind(const BasicType& left, const BasicType& right) {
    if (left._kind == Kind::NUMBER) {
      return left._number < right._number ? -1 : (left._number > right._number ? 1 : 0);
    }
    return compareTexts(left.getText(), right.getText());
  }
  // Byte-wise order of two texts: unsigned bytes, a shorter prefix first.
  static int compareTexts(std::string_view left, std::string_view right);

 protected:
  static constexpr std::size_t kInlineText = 8;

  union {
    std::int64_t _number;
    const char* _text;
    char _shortText[kInlineText];
  };
  std::uint32_t _length;
  Kind _kind;
};

// A number cell.
class Number : public BasicType {
 public:
  explicit Number(std::int64_t value) { _number = value; }
};

// A text cell: a copy of `bytes` when they are few, else a view of them,
// which must then outlive it and every copy.
class Text : public BasicType {
 public:
  explicit Text(std::string_view bytes) {
    if (holdsInline(bytes.size())) {
      for (std::size_t position = 0; position < bytes.size(); ++position) _shortText[position] = bytes[position];
    } else {
      _text = bytes.data();
    }
    _length = static_cast<std::uint32_t>(bytes.size());
    _kind = Kind::TEXT;
  }
};
