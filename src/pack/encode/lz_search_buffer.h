#pragma once
// The bytes of a run (the filtered contents of its entries, one after the
// other) as the LZ77 parsers see them, with the match finder over them.
//
// The finder is kept from entry to entry of a solid run, so that an entry
// does not pay for indexing the window again. Its buffer is all the memory
// held, of which only the bytes up to End() are data yet; a position is
// entered into the finder only when every byte that entering it reads is
// data. The last few positions of an entry therefore wait for the next
// entry of the run; they are searched without the finder meanwhile. The
// buffer that the finder sees grows with the run (by a large factor, each
// time entering the bytes anew), so that small entries stay cheap; the
// memory behind it is kept from run to run, so that a run does not pay for
// clearing it again. The finder may measure a match a little past End():
// the bytes there read as zeros, whatever the memory held before.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/encode/match_finder.h"

namespace vzn::lz {

class SearchBuffer {
 public:
  // capacity: bytes held at once, beyond the window that slides along.
  SearchBuffer(const MatchFinderSettings& settings, uint32_t dictionarySize, size_t capacity);

  // Forgets the run.
  void StartRun();

  // `count` more bytes of data at End(), written by the caller.
  uint8_t* Append(size_t count);

  const uint8_t* Data() const { return bytes_.data(); }
  size_t End() const { return end_; }
  uint32_t DictionarySize() const { return dictionarySize_; }

  // Matches at position p, none reaching past limit (at most End()), in
  // increasing length with the nearest distance for each; the longest is
  // followed to its true end (at most LONGEST_MATCH). Positions must be
  // asked in increasing order; those passed over are entered into the
  // finder. Returns the count written to matches (MatchFinder::MAX_MATCHES).
  uint32_t MatchesAt(size_t p, size_t limit, LzMatch* matches);
  // Enters the positions before p that have not been entered yet, as far
  // as the data allows.
  void SkipTo(size_t p);

  // How far the bytes at p agree with those at distance d before them, up
  // to longest; 0 when d reaches outside the window or the buffer.
  uint32_t LengthAt(size_t p, uint32_t distance, uint32_t longest) const;

 private:
  bool CanEnter(size_t p) const { return p + lookahead_ <= end_; }
  size_t FinderPosition() const { return finderBase_ + finder_.Position(); }

  MatchFinder finder_;
  uint32_t finderLimit_;  // the finder measures matches no further
  uint32_t lookahead_;    // bytes the finder reads from a position it enters
  uint32_t dictionarySize_;
  size_t capacity_;
  std::vector<uint8_t> bytes_;  // the memory; its first held_ bytes are the finder's buffer
  size_t held_ = 0;
  size_t end_ = 0;
  size_t finderBase_ = 0;  // the finder's buffer starts here
  bool finderStale_ = true;
};

}  // namespace vzn::lz
