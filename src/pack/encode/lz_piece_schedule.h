#pragma once
// The pieces of the runs in flight and their parse on the worker pool: each
// piece's segments are parsed in order by one piece parser, different
// pieces at once. Piece parsers are kept for the next pieces, so that the
// match finder's memory is taken once per thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "pack/encode/lz_encoder.h"
#include "pack/encode/lz_piece_parser.h"
#include "pack/encode/worker_pool.h"

namespace vzn::lz {

// A stretch of one entry within one piece: its bytes (filtered) from
// runStart on, and once parsed, the regions that the writer codes.
struct Segment {
  uint64_t runStart = 0;
  std::vector<uint8_t> bytes;
  std::vector<ParsedRegion> regions;
  // Set by the schedule, read through it.
  bool parsed = false;
  std::exception_ptr failure;
};

// The run's bytes before a piece, which its matches may reach: the last
// `count` bytes of these segments, held rather than copied until the
// piece's parse starts.
struct PieceWindow {
  std::deque<std::shared_ptr<const Segment>> segments;
  size_t count = 0;
};

class PieceSchedule {
 public:
  struct Piece;

  PieceSchedule(const LzSettings& settings, uint32_t dictionarySize, size_t pieceBytes, WorkerPool& pool);

  // A new piece after the run's `window` bytes.
  std::shared_ptr<Piece> Open(PieceWindow window);
  // The piece's next segment, parsed after the ones before it.
  void Add(const std::shared_ptr<Piece>& piece, const std::shared_ptr<Segment>& segment);
  // No segment follows: the piece's parser is free once the last is parsed.
  void Close(const std::shared_ptr<Piece>& piece);

  // Whether the segment is parsed; with block, waits until it is. Reports
  // the bytes parsed meanwhile (on the caller's thread) and rethrows what
  // made the parse fail.
  bool Parsed(const Segment& segment, bool block);

  std::function<void(uint64_t bytes)> onProgress;

 private:
  struct Shared;
  void ReportProgress();

  std::shared_ptr<Shared> shared_;
  WorkerPool& pool_;
};

}  // namespace vzn::lz
