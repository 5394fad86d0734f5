// Cell values of relquery tables: numbers and texts.
#pragma once

#include <cstdint>
#include <string_view>

// One cell of a row: a signed 64-bit number or a text. A text cell is a view:
// its bytes belong to whoever made them (a ValueStore for row cells, the query
// text for condition literals, a literal for tests) and must outlive the cell.
// Copying a cell copies the view, never the bytes; cells are trivially copyable.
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
    return isText() ? std::string_view(_text, _length) : std::string_view();
  }

  // Comparisons of two cells of one kind: numbers as signed integers, texts
  // byte-wise as unsigned bytes, a shorter prefix first. Each throws
  // INVALID_TYPES when the kinds differ (== too: it never answers false then).
  bool operator==(const BasicType& other) const;
  bool operator<=(const BasicType& other) const;
  bool operator<(const BasicType& other) const;

  // Three-way comparison of two cells of one kind (kinds are not checked).
  static int compareSameKind(const BasicType& left, const BasicType& right);

 protected:
  union {
    std::int64_t _number;
    const char* _text;
  };
  std::uint32_t _length;
  Kind _kind;
};

// A number cell.
class Number : public BasicType {
 public:
  explicit Number(std::int64_t value) { _number = value; }
};

// A text cell viewing `bytes`, which must outlive it and every copy.
class Text : public BasicType {
 public:
  explicit Text(std::string_view bytes) {
    _text = bytes.data();
    _length = static_cast<std::uint32_t>(bytes.size());
    _kind = Kind::TEXT;
  }
};
