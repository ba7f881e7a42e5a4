/*
 * Runs the parse of pieces on the worker pool, with at most one task per piece so that its
 * segments stay in order. Add queues a segment and starts a task if none is running; the task
 * drains the queue and wakes waiters, and Parsed brings progress and failures to the caller's
 * thread. One mutex guards queues, flags, idle parsers and byte counters, but is released while a
 * segment is parsed. Close comes after the last Add and lets the parser be reused.
 */
#include "pack/encode/lz_piece_schedule.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace vzn::lz {
namespace {

// Fills the window from its end, newest segment first, so the segments must hold at least count
// bytes together. With count 10 and segments of 6 and 8 bytes, the last 8 go to offset 2, then the
// older segment's last 2 to offset 0.
void CopyWindow(const PieceWindow& window, uint8_t* destination) {
  size_t end = window.count;
  for (auto segment = window.segments.rbegin(); end != 0; ++segment) {
    const std::vector<uint8_t>& bytes = (*segment)->bytes;
    const size_t count = std::min(end, bytes.size());
    std::memcpy(destination + end - count, bytes.data() + bytes.size() - count, count);
    end -= count;
  }
}

}  // namespace

struct PieceSchedule::Piece {
  PieceWindow window;                           // until the parse starts
  std::deque<std::shared_ptr<Segment>> queue;  // added, not parsed yet
  std::unique_ptr<PieceParser> parser;         // from the first segment's parse to the last
  bool running = false;                        // a task parses its queue
  bool closed = false;
};

// What the tasks share with the schedule; it lives as long as either.
struct PieceSchedule::Shared {
  Shared(const LzSettings& chosen, uint32_t dictionary, size_t piece)
      : settings(chosen), dictionarySize(dictionary), pieceBytes(piece) {}

  const LzSettings settings;
  const uint32_t dictionarySize;
  const size_t pieceBytes;
  std::mutex mutex;
  std::condition_variable changed;  // a region or a segment was parsed
  std::vector<std::unique_ptr<PieceParser>> idle;
  uint64_t parsedBytes = 0;
  uint64_t reportedBytes = 0;

  // Guarded by the mutex.
  void Release(Piece& piece) {
    if (piece.parser) idle.push_back(std::move(piece.parser));
  }

  std::unique_ptr<PieceParser> TakeParser() {
    std::unique_ptr<PieceParser> parser;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!idle.empty()) {
        parser = std::move(idle.back());
        idle.pop_back();
      }
    }
    // Built after the lock is released, so that other tasks need not wait for it.
    return parser ? std::move(parser) : std::make_unique<PieceParser>(settings, dictionarySize, pieceBytes);
  }

  std::vector<ParsedRegion> ParseSegment(Piece& piece, const Segment& segment) {
    if (!piece.parser) {
      piece.parser = TakeParser();
      CopyWindow(piece.window, piece.parser->Start(piece.window.count));
      // Lets go of the earlier segments, which the window kept alive until their bytes were
      // copied.
      piece.window = {};
    }
    return piece.parser->Parse(segment.bytes.data(), segment.bytes.size(), [this](size_t bytes) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        parsedBytes += bytes;
      }
      changed.notify_all();
    });
  }

  // Parses the piece's queue until it is empty.
  void Drain(Piece& piece) {
    std::unique_lock<std::mutex> lock(mutex);
    while (!piece.queue.empty()) {
      const std::shared_ptr<Segment> segment = piece.queue.front();
      piece.queue.pop_front();
      lock.unlock();
      std::vector<ParsedRegion> regions;
      std::exception_ptr failure;
      // A failure is kept for the thread that calls Parsed; the segment is still marked parsed, so
      // its waiter wakes.
      try {
        regions = ParseSegment(piece, *segment);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      segment->regions = std::move(regions);
      segment->failure = failure;
      segment->parsed = true;
      changed.notify_all();
    }
    // Cleared under the same lock that found the queue empty: a later Add sees false and starts a
    // new task, so no segment is left behind.
    piece.running = false;
    if (piece.closed) Release(piece);
  }
};

PieceSchedule::PieceSchedule(const LzSettings& settings, uint32_t dictionarySize, size_t pieceBytes,
                             WorkerPool& pool)
    : shared_(std::make_shared<Shared>(settings, dictionarySize, pieceBytes)), pool_(pool) {}

std::shared_ptr<PieceSchedule::Piece> PieceSchedule::Open(PieceWindow window) {
  auto piece = std::make_shared<Piece>();
  piece->window = std::move(window);
  return piece;
}

void PieceSchedule::Add(const std::shared_ptr<Piece>& piece, const std::shared_ptr<Segment>& segment) {
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    piece->queue.push_back(segment);
    start = !piece->running;
    piece->running = true;
  }
  // The task holds its own references to the shared state and the piece, so both last until it
  // ends.
  if (start) pool_.Run([shared = shared_, piece] { shared->Drain(*piece); });
}

void PieceSchedule::Close(const std::shared_ptr<Piece>& piece) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  piece->closed = true;
  if (!piece->running) shared_->Release(*piece);
}

bool PieceSchedule::Parsed(const Segment& segment, bool block) {
  for (;;) {
    bool parsed = false;
    {
      std::unique_lock<std::mutex> lock(shared_->mutex);
      if (block) {
        // Also wakes for new progress; the loop reports it and waits again if the segment is not
        // done.
        shared_->changed.wait(lock, [&] { return segment.parsed || shared_->parsedBytes != shared_->reportedBytes; });
      }
      parsed = segment.parsed;
    }
    ReportProgress();
    if (parsed && segment.failure) std::rethrow_exception(segment.failure);
    if (parsed || !block) return parsed;
  }
}

void PieceSchedule::ReportProgress() {
  uint64_t bytes = 0;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    bytes = shared_->parsedBytes - shared_->reportedBytes;
    shared_->reportedBytes = shared_->parsedBytes;
  }
  if (bytes != 0 && onProgress) onProgress(bytes);
}

}  // namespace vzn::lz
