// Cell values of relquery tables: numbers and texts.
#pragma once

#include <cstdint>
#include <string_view>

// One value: a signed 64-bit number or a text. This is the value as callers
// see it (Row::getValue returns one, Row::setValue takes one); tables keep
// their cells in a compact form of their own (model/cell_block.h). A text
// of up to eight bytes made with Text is held in the value itself; a longer
// one, and every text that Row::getValue returns, is a view of bytes that
// belong to someone else (a table, the query text), which must outlive the
// value and its copies. Values are trivially copyable.
class BasicType {
 public:
  enum Exception { INVALID_TYPES };
  enum class Kind : std::uint8_t { NUMBER, TEXT };

  BasicType() : _number(0) {}

  Kind kind() const { return _kind; }
  bool isNumber() const { return _kind == Kind::NUMBER; }
  bool isText() const { return _kind == Kind::TEXT; }

  // The number of a number value; 0 for a text.
  std::int64_t getNumber() const { return isNumber() ? _number : 0; }
  // The bytes of a text (without quotes); empty for a number.
  std::string_view getText() const {
    if (!isText()) return std::string_view();
    return _heldInside ? std::string_view(_inside, _length) : std::string_view(_text, _length);
  }

  // Comparisons of two values of one kind: numbers as signed integers, texts
  // byte-wise as unsigned bytes, a shorter prefix first. Each throws
  // INVALID_TYPES when the kinds differ (== too: it never answers false then).
  bool operator==(const BasicType& other) const;
  bool operator<=(const BasicType& other) const;
  bool operator<(const BasicType& other) const;

  // Three-way comparison of two values of one kind (kinds are not checked).
  static int compareSameKind(const BasicType& left, const BasicType& right) {
    if (left._kind == Kind::NUMBER) {
      return left._number < right._number ? -1 : (left._number > right._number ? 1 : 0);
    }
    return compareTexts(left.getText(), right.getText());
  }
  // Byte-wise order of two texts: unsigned bytes, a shorter prefix first.
  static int compareTexts(std::string_view left, std::string_view right);

  // A text that views `bytes` however short, which must outlive it.
  static BasicType viewOf(std::string_view bytes) {
    BasicType value;
    value._text = bytes.data();
    value._length = bytes.size();
    value._kind = Kind::TEXT;
    return value;
  }

 protected:
  static constexpr std::size_t kInsideText = 8;

  union {
    std::int64_t _number;
    const char* _text;
  };
  std::size_t _length = 0;
  Kind _kind = Kind::NUMBER;
  bool _heldInside = false;
  char _inside[kInsideText] = {};
};

// A number value.
class Number : public BasicType {
 public:
  explicit Number(std::int64_t value) { _number = value; }
};

// A text value: a copy of `bytes` when they are few, else a view of them,
// which must then outlive it and every copy.
class Text : public BasicType {
 public:
  explicit Text(std::string_view bytes) {
    if (bytes.size() <= kInsideText) {
      for (std::size_t position = 0; position < bytes.size(); ++position) _inside[position] = bytes[position];
      _heldInside = true;
    } else {
      _text = bytes.data();
    }
    _length = bytes.size();
    _kind = Kind::TEXT;
  }
};
