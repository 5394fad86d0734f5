// The sort behind the output order (and behind duplicate removal and
// difference where a column mixes kinds): row indexes radix-sorted by 32-bit
// digests of their cells, column after column, so that rows are compared
// whole only in runs of a few.
#include "fast/radix_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "fast/prefetch.h"
#include "model/kinds.h"
#include "model/pieces.h"
#include "model/uninitialized.h"

namespace {

// Sort entries are 64-bit: in the high half an order-keeping 32-bit digest of
// the part of a row the sort is looking at, in the low half the row's index.
// Eight bytes an entry: a million rows sort in eight megabytes.
using SortEntry = std::uint64_t;

std::uint32_t digestOf(SortEntry entry) { return static_cast<std::uint32_t>(entry >> 32); }
std::uint32_t indexOf(SortEntry entry) { return static_cast<std::uint32_t>(entry); }
constexpr SortEntry kRepeatFlag = SortEntry(1) << 63;

// Sorts by digest in place: a most-significant-byte-first radix sort that
// deals each range into 256 buckets by one byte of the digest and goes on
// with the next byte inside each bucket, so it needs no second array. Small
// ranges finish with insertion sort. It recurses once per byte, four levels
// at most.
void radixSortByKey(SortEntry* begin, SortEntry* end, int shift) {
  constexpr std::ptrdiff_t kSmallRange = 48;
  if (end - begin <= kSmallRange) {
    for (SortEntry* current = begin + 1; current < end; ++current) {
      const SortEntry moving = *current;
      SortEntry* hole = current;
      for (; hole > begin && digestOf(*(hole - 1)) > digestOf(moving); --hole) *hole = *(hole - 1);
      *hole = moving;
    }
    return;
  }
  std::size_t counts[256] = {};
  for (const SortEntry* entry = begin; entry < end; ++entry) ++counts[(*entry >> shift) & 0xff];
  if (counts[(*begin >> shift) & 0xff] == static_cast<std::size_t>(end - begin)) {
    // One byte value throughout: nothing to deal at this byte.
    if (shift > 32) radixSortByKey(begin, end, shift - 8);
    return;
  }
  SortEntry* heads[256];
  SortEntry* tails[256];
  SortEntry* next = begin;
  for (int bucket = 0; bucket < 256; ++bucket) {
    heads[bucket] = next;
    next += counts[bucket];
    tails[bucket] = next;
  }
  // Cycle each misplaced entry into the next free slot of its bucket.
  for (int bucket = 0; bucket < 256; ++bucket) {
    while (heads[bucket] < tails[bucket]) {
      SortEntry moving = *heads[bucket];
      int target = static_cast<int>((moving >> shift) & 0xff);
      while (target != bucket) {
        std::swap(moving, *heads[target]++);
        target = static_cast<int>((moving >> shift) & 0xff);
      }
      *heads[bucket]++ = moving;
    }
  }
  if (shift == 32) return;
  SortEntry* bucketBegin = begin;
  for (int bucket = 0; bucket < 256; ++bucket) {
    SortEntry* bucketEnd = bucketBegin + counts[bucket];
    if (counts[bucket] > 1) radixSortByKey(bucketBegin, bucketEnd, shift - 8);
    bucketBegin = bucketEnd;
  }
}

// The smallest and the largest digest of a range.
std::pair<std::uint32_t, std::uint32_t> digestRange(const SortEntry* begin, const SortEntry* end) {
  std::uint32_t low = ~std::uint32_t(0);
  std::uint32_t high = 0;
  for (const SortEntry* entry = begin; entry < end; ++entry) {
    low = std::min(low, digestOf(*entry));
    high = std::max(high, digestOf(*entry));
  }
  return {low, high};
}

// Sorts a large range by digest, keeping equal digests in the order they
// stand: a least-significant-digit radix sort in up to three passes of up to
// 11 bits over the digest bits that vary, through `scratch` (as large as the
// range). Each pass streams through the entries, which suits ranges far
// larger than the caches better than dealing them in place.
void streamSortByKey(SortEntry* begin, SortEntry* end, SortEntry* scratch) {
  const std::size_t count = static_cast<std::size_t>(end - begin);
  const auto [low, high] = digestRange(begin, end);
  // Sorting by digest less the smallest sorts by digest.
  const int bits = std::bit_width(high - low);
  if (bits == 0) return;
  const int passes = (bits + 10) / 11;
  const int digitBits = (bits + passes - 1) / passes;
  const std::uint32_t digitMask = (std::uint32_t(1) << digitBits) - 1;
  std::vector<std::size_t> counts(std::size_t(passes) << digitBits, 0);
  for (const SortEntry* entry = begin; entry < end; ++entry) {
    const std::uint32_t key = digestOf(*entry) - low;
    for (int pass = 0; pass < passes; ++pass) {
      ++counts[(std::size_t(pass) << digitBits) + ((key >> (pass * digitBits)) & digitMask)];
    }
  }
  SortEntry* from = begin;
  SortEntry* to = scratch;
  for (int pass = 0; pass < passes; ++pass) {
    std::size_t* passCounts = counts.data() + (std::size_t(pass) << digitBits);
    // A digit that is the same throughout sorts nothing.
    if (passCounts[((digestOf(*from) - low) >> (pass * digitBits)) & digitMask] == count) continue;
    std::size_t next = 0;
    for (std::size_t digit = 0; digit <= digitMask; ++digit) {
      const std::size_t digitCount = passCounts[digit];
      passCounts[digit] = next;
      next += digitCount;
    }
    for (std::size_t index = 0; index < count; ++index) {
      const SortEntry entry = from[index];
      to[passCounts[((digestOf(entry) - low) >> (pass * digitBits)) & digitMask]++] = entry;
    }
    std::swap(from, to);
  }
  if (from != begin) std::copy(from, from + count, begin);
}

// Dealing entries in place moves each to the head of its bucket, and each
// move's target depends on the entry the move before picked up, so a head that
// is not in the cache stalls the whole chain. With many buckets over a range
// larger than the caches most heads are not: each move fetches its bucket's
// head this many bytes (two cache lines) ahead of where it now stands.
constexpr std::size_t kHeadAhead = 16 * sizeof(SortEntry);

// Deals a range in place into 2^`bits` buckets by the bits of
// (digest - `low`) from `shift` up, as radixSortByKey deals by a byte, and
// returns where each bucket begins (and, last, the end of the range).
std::vector<SortEntry*> dealByBits(SortEntry* begin, SortEntry* end, std::uint32_t low, int shift, int bits) {
  const std::size_t buckets = std::size_t(1) << bits;
  auto bucketOf = [&](SortEntry entry) { return ((digestOf(entry) - low) >> shift) & (buckets - 1); };
  std::vector<std::size_t> counts(buckets, 0);
  forEachPiece(0, static_cast<std::size_t>(end - begin), [&](std::size_t from, std::size_t to) {
    for (const SortEntry* entry = begin + from; entry < begin + to; ++entry) ++counts[bucketOf(*entry)];
  });
  std::vector<SortEntry*> starts(buckets + 1);
  std::vector<SortEntry*> heads(buckets);
  SortEntry* next = begin;
  for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
    starts[bucket] = heads[bucket] = next;
    next += counts[bucket];
  }
  starts[buckets] = end;
  // Cycle each misplaced entry into the next free slot of its bucket.
  const std::size_t perBucket = static_cast<std::size_t>(end - begin) / buckets;
  forEachPiece(0, buckets, [&](std::size_t first, std::size_t last) {
    for (std::size_t bucket = first; bucket < last; ++bucket) {
      while (heads[bucket] < starts[bucket + 1]) {
        SortEntry moving = *heads[bucket];
        std::size_t target = bucketOf(moving);
        while (target != bucket) {
          prefetchAhead(heads[target], kHeadAhead);
          std::swap(moving, *heads[target]++);
          target = bucketOf(moving);
        }
        *heads[bucket]++ = moving;
      }
    }
  }, perBucket);
  return starts;
}

// What a run of entries is being sorted by: a column, and within it the
// kinds (where the column holds both), a number, or a text three bytes at a
// time from `state` * 3.
enum class Phase : std::uint8_t { KIND, NUMBER, TEXT };

struct Run {
  std::size_t begin;
  std::size_t end;
  int column;
  Phase phase;
  std::uint32_t state;
};

// A text's digest at three-byte step `step`: the three bytes (zeros past its
// end) and how many bytes are left from them, 4 meaning more than three.
// Digests compare like the texts: where the bytes agree, a text that ends
// first comes first.
std::uint32_t textDigest(std::string_view text, std::size_t step) {
  const std::size_t from = step * 3;
  std::uint32_t digest = 0;
  for (std::size_t offset = 0; offset < 3; ++offset) {
    const std::size_t at = from + offset;
    digest = (digest << 8) | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
  }
  const std::size_t left = text.size() > from ? text.size() - from : 0;
  return (digest << 8) | static_cast<std::uint32_t>(std::min<std::size_t>(left, 4));
}

// How many leading bytes two texts share, eight bytes at a time.
std::size_t sharedPrefix(std::string_view left, std::string_view right) {
  const std::size_t most = std::min(left.size(), right.size());
  std::size_t at = 0;
  for (; at + 8 <= most; at += 8) {
    std::uint64_t leftWord;
    std::uint64_t rightWord;
    std::memcpy(&leftWord, left.data() + at, 8);
    std::memcpy(&rightWord, right.data() + at, 8);
    if (leftWord != rightWord) break;
  }
  while (at < most && left[at] == right[at]) ++at;
  return at;
}

std::uint64_t numberKey(std::int64_t number) {
  return static_cast<std::uint64_t>(number) ^ (std::uint64_t(1) << 63);
}

// The smallest and the largest digest seen, gathered while digests are made.
struct DigestBounds {
  std::uint32_t low = ~std::uint32_t(0);
  std::uint32_t high = 0;

  void add(std::uint32_t digest) {
    low = std::min(low, digest);
    high = std::max(high, digest);
  }
};

// Numbers as 32-bit digests: their distance from the smallest number of the
// run, cut to its top 32 bits when the span is wider, in which case equal
// digests no longer mean equal numbers.
class NumberScale {
 public:
  NumberScale(std::uint64_t smallestKey, std::uint64_t largestKey) : _smallest(smallestKey) {
    const int spanBits = std::bit_width(largestKey - smallestKey);
    _shift = spanBits > 32 ? spanBits - 32 : 0;
    _highest = digest(largestKey);
  }
  std::uint32_t digest(std::uint64_t key) const { return static_cast<std::uint32_t>((key - _smallest) >> _shift); }
  bool exact() const { return _shift == 0; }
  // The digest of the largest number: digests run from 0 to this.
  std::uint32_t highest() const { return _highest; }

 private:
  std::uint64_t _smallest;
  int _shift;
  std::uint32_t _highest;
};

class Sorter {
 public:
  Sorter(const RowList& rows, SortEntry* entries, std::size_t count) : _rows(rows), _entries(entries), _count(count) {}

  void sort() {
    if (_count == 0) return;
    if (_rows.width() == 0) {
      finishEqual(0, _count);
      return;
    }
    _work.push_back({0, _count, 0, firstPhase(0), 0});
    while (!_work.empty()) {
      const Run run = _work.back();
      _work.pop_back();
      process(run);
    }
  }

 private:
  // Runs this short are sorted by comparing their rows; runs this long are
  // sorted by digest in passes through a second array.
  static constexpr std::size_t kComparedRun = 16;
  static constexpr std::size_t kStreamedRun = std::size_t(1) << 16;
  static constexpr std::size_t kRowsAhead = 16;

  static Phase phaseOf(BasicType::Kind kind) { return kind == BasicType::Kind::NUMBER ? Phase::NUMBER : Phase::TEXT; }

  Phase firstPhase(int column) const {
    if (_rows.mayHoldNumbers(column) && _rows.mayHoldTexts(column)) return Phase::KIND;
    return _rows.mayHoldTexts(column) ? Phase::TEXT : Phase::NUMBER;
  }

  CellBlock::RowAt rowOf(SortEntry entry) const { return _rows.rowAt(indexOf(entry)); }

  // Rows whose order is settled: one row, or rows that hold equal values,
  // which go by index, each after the first marked as a repeat.
  void finishEqual(std::size_t begin, std::size_t end) {
    if (end - begin > 1) {
      std::sort(_entries + begin, _entries + end,
                [](SortEntry left, SortEntry right) { return indexOf(left) < indexOf(right); });
    }
    for (std::size_t place = begin; place < end; ++place) {
      _entries[place] = indexOf(_entries[place]) | (place > begin ? kRepeatFlag : 0);
    }
  }

  // Three-way order of two rows that agree before `column`.
  int compareFrom(SortEntry left, SortEntry right, int column) const {
    const CellBlock::RowAt leftAt = rowOf(left);
    const CellBlock::RowAt rightAt = rowOf(right);
    for (int position = column; position < _rows.width(); ++position) {
      bool kindsDiffer = false;
      const int field = _rows.field(position);
      const int order = CellBlock::compare(leftAt, field, rightAt, field, kindsDiffer);
      if (order != 0) return order;
    }
    return 0;
  }

  void sortByComparing(const Run& run) {
    SortEntry* entries = _entries;
    if (run.end - run.begin == 2) {
      // Pairs are common (a row and its repeat): one comparison settles them.
      SortEntry& first = entries[run.begin];
      SortEntry& second = entries[run.begin + 1];
      const int order = compareFrom(first, second, run.column);
      if (order > 0 || (order == 0 && indexOf(first) > indexOf(second))) std::swap(first, second);
      first = indexOf(first);
      second = indexOf(second) | (order == 0 ? kRepeatFlag : 0);
      return;
    }
    for (std::size_t current = run.begin + 1; current < run.end; ++current) {
      const SortEntry moving = entries[current];
      std::size_t hole = current;
      for (; hole > run.begin; --hole) {
        const int order = compareFrom(entries[hole - 1], moving, run.column);
        if (order < 0 || (order == 0 && indexOf(entries[hole - 1]) < indexOf(moving))) break;
        entries[hole] = entries[hole - 1];
      }
      entries[hole] = moving;
    }
    bool repeat = false;
    for (std::size_t place = run.begin; place < run.end; ++place) {
      if (place > run.begin) repeat = compareFrom(entries[place - 1], entries[place], run.column) == 0;
      entries[place] = indexOf(entries[place]) | (repeat ? kRepeatFlag : 0);
    }
  }

  // What filling a run's digests found: whether they decide the phase
  // exactly, so that equal digests mean equal values there, and the smallest
  // and the largest digest, which spares a large run a pass to find them.
  struct Filled {
    bool exact;
    std::uint32_t low;
    std::uint32_t high;
  };

  // Fills the digests of a run.
  Filled fillDigests(Run& run) {
    const int field = _rows.field(run.column);
    if (_inIndexOrder) {
      _inIndexOrder = false;
      if (_rows.holdsAllRows()) return fillInPositionOrder(run, field);
    }
    SortEntry* entries = _entries;
    auto store = [&](std::size_t place, std::uint32_t digest) {
      entries[place] = (SortEntry(digest) << 32) | indexOf(entries[place]);
    };
    // Numbers know their digests' range beforehand; the other phases
    // gather it as they go.
    DigestBounds bounds;
    auto fill = [&](std::size_t place, std::uint32_t digest) {
      bounds.add(digest);
      store(place, digest);
    };
    switch (run.phase) {
      case Phase::KIND:
        for (std::size_t place = run.begin; place < run.end; ++place) {
          fill(place, kinds::rank(CellBlock::kind(rowOf(entries[place]), field)));
        }
        return {true, bounds.low, bounds.high};
      case Phase::NUMBER: {
        std::uint64_t smallest = ~std::uint64_t(0);
        std::uint64_t largest = 0;
        for (std::size_t place = run.begin; place < run.end; ++place) {
          const std::uint64_t key = numberKey(CellBlock::number(rowOf(entries[place]), field));
          smallest = std::min(smallest, key);
          largest = std::max(largest, key);
        }
        const NumberScale scale(smallest, largest);
        for (std::size_t place = run.begin; place < run.end; ++place) {
          store(place, scale.digest(numberKey(CellBlock::number(rowOf(entries[place]), field))));
        }
        return {scale.exact(), 0, scale.highest()};
      }
      case Phase::TEXT:
        for (std::size_t place = run.begin; place < run.end; ++place) {
          fill(place, textDigest(CellBlock::text(rowOf(entries[place]), field), run.state));
        }
        return {true, bounds.low, bounds.high};
    }
    return {true, bounds.low, bounds.high};
  }

  // The first fill, over every row of a block in order: a chunk at a time.
  // The numbers' range comes from the chunks' layouts, so numbers take one
  // pass over the rows.
  Filled fillInPositionOrder(const Run& run, int field) {
    SortEntry* entries = _entries;
    const CellBlock& block = *_rows.block();
    const auto end = static_cast<std::uint32_t>(run.end);
    auto store = [&](std::uint32_t position, std::uint32_t digest) {
      entries[position] = (SortEntry(digest) << 32) | position;
    };
    DigestBounds bounds;
    auto fill = [&](std::uint32_t position, std::uint32_t digest) {
      bounds.add(digest);
      store(position, digest);
    };
    switch (run.phase) {
      case Phase::KIND:
        block.forEachRow(0, end, [&](std::uint32_t position, CellBlock::RowAt row) {
          fill(position, kinds::rank(CellBlock::kind(row, field)));
        });
        return {true, bounds.low, bounds.high};
      case Phase::NUMBER: {
        const auto [smallest, largest] = block.numberRange(field);
        const NumberScale scale(numberKey(smallest), numberKey(largest));
        block.forEachRow(0, end, [&](std::uint32_t position, CellBlock::RowAt row) {
          store(position, scale.digest(numberKey(CellBlock::number(row, field))));
        });
        return {scale.exact(), 0, scale.highest()};
      }
      case Phase::TEXT:
        block.forEachRow(0, end, [&](std::uint32_t position, CellBlock::RowAt row) {
          fill(position, textDigest(CellBlock::text(row, field), run.state));
        });
        return {true, bounds.low, bounds.high};
    }
    return {true, bounds.low, bounds.high};
  }

  // Moves a text run past the bytes that all its texts share, in whole
  // three-byte steps, stopping short of the end of the shortest text.
  // Returns true when the texts are all the same, which settles the column.
  bool skipSharedBytes(Run& run) const {
    const int field = _rows.field(run.column);
    const std::string_view first = CellBlock::text(rowOf(_entries[run.begin]), field);
    std::size_t shared = first.size();
    bool sameLength = true;
    for (std::size_t place = run.begin + 1; place < run.end && (sameLength || shared > 0); ++place) {
      const std::string_view text = CellBlock::text(rowOf(_entries[place]), field);
      sameLength = sameLength && text.size() == first.size();
      shared = sharedPrefix(first.substr(0, shared), text);
    }
    if (sameLength && shared == first.size()) return true;
    if (shared == 0) return false;
    // Each skipped step must have more than three bytes left in every text,
    // so that its digest is the same for all of them.
    run.state = std::max<std::uint32_t>(run.state, static_cast<std::uint32_t>((shared - 1) / 3));
    return false;
  }

  void process(Run run) {
    if (run.end - run.begin == 1) {
      finishEqual(run.begin, run.end);
      return;
    }
    if (run.end - run.begin <= kComparedRun) {
      sortByComparing(run);
      return;
    }
    const Filled filled = fillDigests(run);
    SortEntry* begin = _entries + run.begin;
    SortEntry* end = _entries + run.end;
    if (run.end - run.begin >= kStreamedRun) {
      sortLargeRun(begin, end, filled.low, filled.high);
    } else {
      radixSortByKey(begin, end, 56);
    }
    const bool oneDigest = digestOf(_entries[run.begin]) == digestOf(_entries[run.end - 1]);
    std::size_t from = run.begin;
    repeatInPieces([&](std::size_t most) {
      for (std::size_t step = 0; step < most && from < run.end; ++step) {
        // Short runs are sorted as they come, so fetch the rows of those a
        // little ahead.
        const std::size_t ahead = from + kRowsAhead;
        if (ahead + 1 < run.end && digestOf(_entries[ahead]) == digestOf(_entries[ahead + 1])) {
          prefetch(rowOf(_entries[ahead]).bytes);
          prefetch(rowOf(_entries[ahead + 1]).bytes);
        }
        std::size_t end = from + 1;
        const std::uint32_t digest = digestOf(_entries[from]);
        while (end < run.end && digestOf(_entries[end]) == digest) ++end;
        next(run, from, end, digest, filled.exact, oneDigest);
        from = end;
      }
      return from < run.end;
    });
  }

  // Sorts a large run, whose digests lie from `low` to `high`, by digest:
  // dealt in place by the highest bits that vary into parts of about
  // kStreamedRun entries, each then sorted in streaming passes through a
  // scratch array of a part's size, which stays in the caches and costs
  // little memory.
  void sortLargeRun(SortEntry* begin, SortEntry* end, std::uint32_t low, std::uint32_t high) {
    const int bits = std::bit_width(high - low);
    const int wanted = static_cast<int>(std::bit_width(static_cast<std::size_t>(end - begin) / kStreamedRun));
    const int partBits = std::min(wanted, std::min(bits, 8));
    const std::vector<SortEntry*> parts =
        partBits == 0 ? std::vector<SortEntry*>{begin, end} : dealByBits(begin, end, low, bits - partBits, partBits);
    forEachPiece(0, parts.size() - 1, [&](std::size_t first, std::size_t last) {
      for (std::size_t part = first; part < last; ++part) {
        const std::size_t size = static_cast<std::size_t>(parts[part + 1] - parts[part]);
        if (size < 2) continue;
        if (_scratchSize < size) {
          // Left unfilled: every entry is written before it is read.
          _scratch = makeUninitialized<SortEntry>(size);
          _scratchSize = size;
        }
        streamSortByKey(parts[part], parts[part + 1], _scratch.get());
      }
    }, kStreamedRun);
  }

  // Sorts a run now when it is short, or queues it.
  void dispatch(const Run& run) {
    if (run.end - run.begin <= kComparedRun) {
      process(run);
    } else {
      _work.push_back(run);
    }
  }

  // Queues what a run of equal digests is sorted by next.
  void next(const Run& run, std::size_t begin, std::size_t end, std::uint32_t digest, bool exact, bool oneDigest) {
    if (end - begin == 1) {
      finishEqual(begin, end);
      return;
    }
    Run following{begin, end, run.column, run.phase, 0};
    switch (run.phase) {
      case Phase::KIND:
        // The digest was the kind's rank.
        following.phase = phaseOf(kinds::ofRank(static_cast<int>(digest)));
        dispatch(following);
        return;
      case Phase::NUMBER:
        if (!exact) {
          dispatch(following);
          return;
        }
        break;
      case Phase::TEXT:
        if ((digest & 0xff) == 4) {
          following.state = run.state + 1;
          if (!oneDigest || !skipSharedBytes(following)) {
            dispatch(following);
            return;
          }
        }
        break;
    }
    // The column is settled: equal values throughout the run.
    if (run.column + 1 == _rows.width()) {
      finishEqual(begin, end);
      return;
    }
    following.column = run.column + 1;
    following.phase = firstPhase(following.column);
    following.state = 0;
    dispatch(following);
  }

  const RowList& _rows;
  SortEntry* _entries;
  std::size_t _count;
  std::vector<Run> _work;
  std::unique_ptr<SortEntry[]> _scratch;
  std::size_t _scratchSize = 0;
  // Whether the entries still stand in index order, as they start.
  bool _inIndexOrder = true;
};

}  // namespace

SortedRowIndexes sortRowIndexes(const RowList& rows) {
  auto entries = makeUninitialized<SortEntry>(rows.size());
  forEachPiece(0, rows.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t index = begin; index < end; ++index) entries[index] = index;
  });
  Sorter(rows, entries.get(), rows.size()).sort();
  return SortedRowIndexes(std::move(entries), rows.size());
}
