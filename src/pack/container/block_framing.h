#pragma once
// Blocks from their bodies, and blocks as the file holds them: as they are,
// or encrypted behind a length in an archive whose headers are hidden.
#include <cstdint>
#include <memory>
#include <string>

namespace vzn {

struct BlowfishContext;

// The low 16 bits of the CRC-32 register over bytes 2 to size - 1 (none when
// size is below 3).
uint16_t HeaderCheck(const uint8_t* block, uint32_t size);

// The block of type, flags and body, with its size and header check in place.
// False when it would pass the 65,535 bytes that the size field can say.
bool SealBlock(uint8_t type, uint16_t flags, const std::string& body, std::string* block,
               std::string* error);

// Recomputes the header check of the plain block that starts at offset, over
// the size its own size field says, so that a test can patch a field and keep
// the block valid (or leave the check stale on purpose by not calling this).
// False when the header or the size it says runs past the end of bytes.
bool ResealBlock(std::string* bytes, size_t offset);

// Frames every block after the archive header block.
class BlockFraming {
 public:
  BlockFraming();                                               // plain framing
  explicit BlockFraming(const std::string& directoryPassword);  // encrypted framing
  ~BlockFraming();
  BlockFraming(const BlockFraming&) = delete;
  BlockFraming& operator=(const BlockFraming&) = delete;

  bool Encrypted() const { return key_ != nullptr; }
  // Plain: the block itself. Encrypted: its length L, then the block padded
  // with zeros to whole cipher blocks and encrypted; false when L would not
  // fit its 16 bits.
  bool Frame(const std::string& block, std::string* framed, std::string* error) const;

 private:
  std::unique_ptr<BlowfishContext> key_;
};

}  // namespace vzn
