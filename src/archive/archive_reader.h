#pragma once
// The reading side of the archive object: finding the archive header in a
// file, reading blocks in plain or encrypted framing, comments, and the walk
// from header block to header block.
#include <cstdint>

#include "archive/entry_record.h"
#include "archive/header_decryption.h"
#include "archive/read_ahead.h"
#include "fs/file.h"

namespace vzn {

// The archive is found with one read of at most this many bytes.
constexpr uint32_t ARCHIVE_SCAN_LIMIT = 0x30000;
// ReadCommentBlock at the file's current position.
constexpr int64_t CURRENT_POSITION = -1;

// What the reader knows about the archive in hand. Positions are 64-bit byte
// offsets from the start of the file that holds the archive.
struct ArchiveState {
  int64_t archiveOffset = 0;        // of the archive header block
  uint32_t archiveHeaderSize = 0;   // with the archive comment's bytes
  int64_t firstEntryPosition = 0;
  int64_t walkPosition = 0;         // of the next block to read

  // The archive properties, from the archive header's flags.
  bool encryptedHeaders = false;
  bool solid = false;
  bool multiVolume = false;
  bool lastVolume = false;
  bool hasArchiveComment = false;
  bool signedArchive = false;       // also set by an entry's flag

  char* archiveComment = nullptr;   // zero-terminated ANSI text, owned
  uint32_t archiveCommentLength = 0;
  bool authBlockSeen = false;
  // The last walk stopped at an end or authenticity block, not because the
  // file ended: a file that ends without one has been cut.
  bool walkEndMarkSeen = false;
  int64_t authBlockPosition = 0;
  bool auxBlockSeen = false;
  uint32_t auxValue = 0;
  uint32_t dictionarySize = 0;      // KiB, from the first entry
  // While false, a file entry continued from a previous volume ends the walk.
  bool continuationAllowed = false;
  // Taken from the creation options. Stored roots are removed all the same:
  // a name kept absolute could be written outside the destination.
  bool keepAbsolutePaths = false;

  uint8_t* headerBuffer = nullptr;  // HEADER_BUFFER_SIZE bytes: the block read last
};

class ArchiveReader : public ArchiveState {
 public:
  // resultCode is the archive object's sticky code; archiveFile the handle
  // that the walk reads from (opened and closed by the object).
  ArchiveReader(int32_t& resultCode, FileHandle& archiveFile, HeaderDecryption& decryption);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // The header buffer; false when there is no memory for it (the caller
  // reports 8). The walk's read-ahead is only a speed-up: it may be missing.
  bool Allocate();
  // Frees the header buffer and the archive comment and clears the state.
  void Release();

  // Finds the archive header in the first ARCHIVE_SCAN_LIMIT bytes of file,
  // sets the archive properties and reads the archive comment. Not found
  // sets no result code unless reading failed (5) or memory ran out (8).
  bool LocateArchive(FileHandle file);
  // Reads the block at the file's position into headerBuffer and checks it.
  // storedLength: L in encrypted framing, the block's size otherwise. False
  // with no result code when no byte at all is left.
  bool ReadBlock(FileHandle file, bool encrypted, uint32_t& storedLength);
  // Reads a comment block of the archive (target null) or of an entry, at
  // position or at CURRENT_POSITION. Returns the bytes that the block
  // occupies in the file, 0 on failure.
  uint32_t ReadCommentBlock(int64_t position, EntryRecord* target);
  // text: allocated, zero-terminated, null for an empty comment; release it
  // with ReleaseCommentText. length: its bytes.
  bool DecodeCommentText(const uint8_t* block, char*& text, uint32_t& length);
  // Reads the block at walkPosition with its extension and comment blocks
  // into record (cleared by the caller, its name a PATH_BUFFER_SIZE buffer)
  // and moves walkPosition past it and its data. False when the walk ends:
  // end block, authenticity block, end of file, or an error (result set).
  // The file's position is left alone: packed data is read at a position
  // of its own (ReadAt).
  bool ReadNextHeader(EntryRecord& record);
  // Up to count bytes of file at position, through the walk's read-ahead, so
  // that the packed data of a small entry comes with its header: bytes read,
  // 0 at the end of the file, -1 on failure. The file's position is left
  // wherever a read put it.
  int64_t ReadAt(FileHandle file, int64_t position, void* out, uint32_t count) {
    return readAhead_.Read(file, position, out, count);
  }
  // Walks from the archive header to the first entry block and sets
  // dictionarySize from it.
  bool FindFirstEntry(int64_t& position);
  // A file is opened for the walk: what was read ahead may be of another.
  void ForgetReadAhead() { readAhead_.Forget(); }

 private:
  bool Fail(int32_t code);
  // The walk reads at cursor_ and leaves the file's position there when a
  // public step ends, as if it had read the file directly.
  bool ReadBlockAtCursor(FileHandle file, bool encrypted, uint32_t& storedLength);
  bool ReadPlainBlock(FileHandle file, uint32_t& storedLength);
  bool ReadEncryptedBlock(FileHandle file, uint32_t& storedLength);
  int64_t ReadAtCursor(FileHandle file, void* buffer, uint32_t count);
  int32_t ReadExactly(FileHandle file, uint8_t* buffer, uint32_t count);
  void PlaceFileAtCursor(FileHandle file) { SeekTo(file, cursor_, SEEK_FROM_START); }
  bool ReadHeaderBlocks(EntryRecord& record);
  uint32_t Occupied(uint32_t storedLength) const;
  int64_t ScanForArchiveHeader(FileHandle file);
  void TakeArchiveHeader(const uint8_t* block, int64_t offset);
  uint32_t ReadCommentBlockIn(FileHandle file, int64_t position, EntryRecord* target);
  bool ReadFileBlock(EntryRecord& record);
  bool ReadDirectoryBlock(EntryRecord& record);
  bool ReadExtensionBlock(EntryRecord& record, int64_t position);
  bool ReadAuxiliaryBlock(uint64_t& dataSize);
  bool ReadExtensionChain(EntryRecord& record, uint16_t flags);
  bool AddToHeaderSize(EntryRecord& record, uint32_t bytes);
  bool AdvanceWalk(uint32_t headerSize, uint64_t dataSize);

  int32_t& resultCode_;
  FileHandle& archiveFile_;
  HeaderDecryption& decryption_;
  ReadAhead readAhead_;
  int64_t cursor_ = 0;  // the file position of the walk's next read
};

void ReleaseCommentText(char* text);
// Releases an entry record's comment and forgets it.
void ReleaseEntryComment(EntryRecord& record);

}  // namespace vzn
