#pragma once
// The tokens of a parsed region as they wait for the writer, in a few bytes
// each instead of a Token's eight: a run of literals is one count, a match
// five bytes. What waits between the parse and the writer grows with the
// threads, so this is what bounds it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/encode/lz_parser.h"

namespace vzn::lz {

class CompactTokens {
 public:
  // Appends the tokens; literals keep only their count.
  void Add(const std::vector<Token>& tokens);
  // Appends the tokens held, literals as {0, 0}.
  void Expand(std::vector<Token>& tokens) const;
  // Gives back what growing took beyond the bytes held.
  void Trim() { bytes_.shrink_to_fit(); }
  size_t Bytes() const { return bytes_.size(); }
  size_t Count() const { return count_; }

 private:
  void AddLiterals(uint64_t count);

  std::vector<uint8_t> bytes_;
  size_t count_ = 0;  // tokens held
};

}  // namespace vzn::lz
