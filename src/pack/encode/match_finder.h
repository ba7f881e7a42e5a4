#pragma once
// Finds earlier occurrences of the bytes at each position of a buffer, for
// the LZ77 encoder: hash rows for the fast levels, binary trees for the
// thorough ones (they reach every candidate when the depth allows).
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vzn {

struct MatchFinderState;

struct LzMatch {
  uint32_t length;
  uint32_t distance;  // 1 = the byte before
};

struct MatchFinderSettings {
  // Hash rows keep only the newest dozen positions of each row of hashes,
  // so their depth is bounded by that however large it is set.
  enum class Kind { BinaryTree, HashRows };
  Kind kind = Kind::BinaryTree;
  uint32_t maxDistance = 1u << 22;  // the window size
  uint32_t minLength = 2;
  uint32_t maxLength = 16640;       // the longest match the stream can code
  uint32_t depth = 32;              // candidates looked at per position
  uint32_t niceLength = 64;         // a match this long ends the search
};

class MatchFinder {
 public:
  explicit MatchFinder(const MatchFinderSettings& settings);
  ~MatchFinder();
  MatchFinder(const MatchFinder&) = delete;
  MatchFinder& operator=(const MatchFinder&) = delete;

  // A new buffer: positions [0, start) are history (indexed, never searched
  // from), searching starts at start. The buffer must stay unchanged while
  // it is used. Matches never reach before position 0. Positions are kept
  // in 32 bits: a buffer above MAX_BUFFER_SIZE is refused with
  // std::length_error, so callers cut bigger inputs into pieces.
  void Reset(const uint8_t* buffer, size_t size, size_t start);
  static constexpr size_t MAX_BUFFER_SIZE = size_t{1} << 31;

  // The matches at the current position, then moves on by one: lengths
  // strictly increasing, each with the smallest distance found for it, none
  // beyond the buffer's end. Returns how many were written to matches,
  // which must hold MAX_MATCHES entries (when more are found, the longest
  // takes the last place). At the buffer's end it returns 0 and stays.
  uint32_t Find(LzMatch* matches);
  static constexpr uint32_t MAX_MATCHES = 64;

  // Moves on by n positions (no further than the buffer's end), indexing
  // them.
  void Skip(uint32_t n);

  size_t Position() const;

 private:
  std::unique_ptr<MatchFinderState> state_;
};

}  // namespace vzn
