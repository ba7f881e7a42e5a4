// The entry driver: the filter header, the entry's bytes through the forward
// filters into segments that end where an entry or a piece ends, their parse
// on the piece schedule, and the writing of the parsed regions in run order
// with the reader's distance history, entry by entry.
#include "pack/encode/lz_encoder.h"

#include <algorithm>
#include <deque>

#include "pack/encode/bit_writer.h"
#include "pack/encode/lz_entry_filters.h"
#include "pack/encode/lz_levels.h"
#include "pack/encode/lz_piece_schedule.h"
#include "pack/encode/lz_region_writer.h"
#include "pack/encode/worker_pool.h"

namespace vzn {
namespace {

constexpr uint32_t kLargestDictionaryCode = 7;

// The run that entries continue: where its next byte goes, the piece that
// takes it, the bytes that the next piece's window holds, and the reader's
// distance history as the writer has coded the run so far.
struct Run {
  uint64_t position = 0;
  std::shared_ptr<lz::PieceSchedule::Piece> piece;
  std::deque<std::shared_ptr<const lz::Segment>> recent;  // the last window's bytes, at least
  size_t recentBytes = 0;
  lz::MatchHistory history;
};

// An entry submitted and not taken yet.
struct PendingEntry {
  std::shared_ptr<Run> run;
  BitWriter writer;
  LzEntryOutput output;
  std::unique_ptr<lz::EntryFilters> filters;           // until every byte is in
  uint64_t bytesLeft = 0;                              // to come through Append
  std::vector<uint8_t> gathered;                       // the next segment's bytes so far
  std::deque<std::shared_ptr<lz::Segment>> segments;  // not written yet
  bool submitted = false;                              // every segment is known
  bool written = false;
};

// The symbol counts are taken once the entry is written: thousands of small
// entries of a solid run may wait before that.
void StartSymbolCounts(PendingEntry& entry) {
  if (entry.output.symbolCounts.empty()) entry.output.symbolCounts.assign(lz::MAIN_SYMBOLS, 0);
}

size_t RoundedPiece(size_t pieceBytes, uint32_t dictionarySize) {
  const size_t windows = std::max<size_t>(1, (pieceBytes + dictionarySize - 1) / dictionarySize);
  return windows * dictionarySize;
}

}  // namespace

struct LzEncoder::State {
  State(const LzSettings& chosen, WorkerPool* given)
      : settings(chosen),
        dictionarySize(1u << (std::min(chosen.dictionaryCode, kLargestDictionaryCode) + 15)),
        pieceBytes(RoundedPiece(chosen.pieceBytes, dictionarySize)),
        distances(dictionarySize),
        rangeBlocks(lz::PlanForLevel(chosen.level).rangeBlocks && chosen.blocks == LzSettings::Blocks::Auto),
        blockEffort(lz::PlanForLevel(chosen.level).blocks),
        ownPool(given ? nullptr : std::make_unique<WorkerPool>(1)),
        pool(given ? *given : *ownPool),
        // Enough for every thread to parse a piece while the oldest is written.
        inFlightLimit((pool.Threads() + 1) * pieceBytes),
        schedule(chosen, dictionarySize, pieceBytes, pool) {}

  void StartRun();
  lz::PieceWindow Window() const;
  void Remember(const std::shared_ptr<const lz::Segment>& segment);
  uint64_t StartPosition(bool solid) const { return solid && run ? run->position : 0; }
  void AddSegment(PendingEntry& entry, std::vector<uint8_t> bytes);
  bool WriteNext(bool wait);
  void WriteSegment(PendingEntry& entry, lz::Segment& segment);

  const LzSettings settings;
  const uint32_t dictionarySize;
  const size_t pieceBytes;
  const lz::DistanceCoder distances;
  const bool rangeBlocks;
  const lz::BlockEffort blockEffort;
  std::unique_ptr<WorkerPool> ownPool;
  WorkerPool& pool;
  const size_t inFlightLimit;
  lz::PieceSchedule schedule;
  std::vector<lz::Token> tokens;  // the region being written, expanded
  std::shared_ptr<Run> run;
  std::deque<std::unique_ptr<PendingEntry>> pending;
  size_t inFlight = 0;  // bytes of segments not written yet
};

void LzEncoder::State::StartRun() {
  if (run && run->piece) schedule.Close(run->piece);
  run = std::make_shared<Run>();
}

// The run's last bytes, up to the window's size.
lz::PieceWindow LzEncoder::State::Window() const {
  return {run->recent, std::min<size_t>(dictionarySize, run->recentBytes)};
}

void LzEncoder::State::Remember(const std::shared_ptr<const lz::Segment>& segment) {
  run->recent.push_back(segment);
  run->recentBytes += segment->bytes.size();
  while (run->recentBytes - run->recent.front()->bytes.size() >= dictionarySize) {
    run->recentBytes -= run->recent.front()->bytes.size();
    run->recent.pop_front();
  }
}

void LzEncoder::State::AddSegment(PendingEntry& entry, std::vector<uint8_t> bytes) {
  if (!run->piece || run->position % pieceBytes == 0) {
    if (run->piece) schedule.Close(run->piece);
    run->piece = schedule.Open(Window());
  }
  const size_t count = bytes.size();
  auto segment = std::make_shared<lz::Segment>();
  segment->runStart = run->position;
  segment->bytes = std::move(bytes);
  entry.filters->Apply(segment->bytes.data(), count, run->position, dictionarySize);
  run->position += count;
  Remember(segment);
  // Written tokens make room before more are parsed.
  while (inFlight != 0 && inFlight + count > inFlightLimit && WriteNext(true)) {
  }
  inFlight += count;
  entry.segments.push_back(segment);
  schedule.Add(run->piece, segment);
}

// Writes the next parsed segment of the oldest entry not written yet, or
// completes that entry; false when there is nothing to write (yet).
bool LzEncoder::State::WriteNext(bool wait) {
  for (const std::unique_ptr<PendingEntry>& entry : pending) {
    if (entry->written) continue;
    if (entry->segments.empty()) {
      if (!entry->submitted) return false;
      StartSymbolCounts(*entry);
      entry->output.packed = entry->writer.Finish();
      entry->written = true;
      return true;
    }
    lz::Segment& segment = *entry->segments.front();
    if (!schedule.Parsed(segment, wait)) return false;
    WriteSegment(*entry, segment);
    inFlight -= segment.bytes.size();
    entry->segments.pop_front();
    return true;
  }
  return false;
}

void LzEncoder::State::WriteSegment(PendingEntry& entry, lz::Segment& segment) {
  StartSymbolCounts(entry);
  const lz::RegionContext context{segment.bytes.data(), segment.runStart, dictionarySize, distances,
                                  settings.headerForm,  rangeBlocks,        blockEffort};
  for (const lz::ParsedRegion& region : segment.regions) {
    if (settings.blocks == LzSettings::Blocks::RangeOnly) {
      lz::WriteRangeBlocks(entry.writer, context, region.from, region.to, entry.output);
    } else {
      tokens.clear();
      region.tokens.Expand(tokens);
      lz::WriteRegion(entry.writer, context, region.from, tokens, entry.run->history, entry.output);
    }
  }
  segment.regions = {};
}

LzEncoder::LzEncoder(const LzSettings& settings, WorkerPool* pool, std::function<void(uint64_t bytes)> onProgress)
    : state_(std::make_unique<State>(settings, pool)) {
  state_->schedule.onProgress = std::move(onProgress);
}

LzEncoder::~LzEncoder() {
  if (state_->run && state_->run->piece) state_->schedule.Close(state_->run->piece);
}

uint32_t LzEncoder::DictionarySize() const { return state_->dictionarySize; }

LzEntryOutput LzEncoder::Encode(const uint8_t* data, size_t size, const LzEntryRequest& request) {
  Submit(data, size, request);
  return Take();
}

void LzEncoder::Submit(const uint8_t* data, size_t size, const LzEntryRequest& request) {
  LzEntryRequest checked = request;
  checked.callFilter =
      request.callFilter && lz::CallFilterFits(data, size, state_->StartPosition(request.solid), DictionarySize());
  Begin(size, checked);
  Append(data, size);
}

lz::CallFilterCheck LzEncoder::StartCallFilterCheck(uint64_t size, bool solid) const {
  return lz::CallFilterCheck(state_->StartPosition(solid), size, state_->dictionarySize);
}

void LzEncoder::Begin(uint64_t size, const LzEntryRequest& request) {
  State& s = *state_;
  if (!request.solid || !s.run) s.StartRun();
  s.pending.push_back(std::make_unique<PendingEntry>());
  PendingEntry& entry = *s.pending.back();
  entry.run = s.run;
  entry.output.callFilter = request.callFilter;
  entry.filters = std::make_unique<lz::EntryFilters>(request.callFilter, request.entryFilter, size);
  if (entry.filters->Any()) {
    entry.output.filterHeaderFlag = 1;
    entry.filters->WriteHeader(entry.writer);
  }
  entry.bytesLeft = size;
  entry.submitted = size == 0;
}

void LzEncoder::Append(const uint8_t* data, size_t count) {
  State& s = *state_;
  PendingEntry& entry = *s.pending.back();
  entry.bytesLeft -= count;
  while (count > 0) {
    // Segments end at the piece's end, a chunk boundary where the reader's
    // filters end too, or at the entry's end.
    const size_t toPieceEnd = s.pieceBytes - s.run->position % s.pieceBytes;
    const size_t taken = std::min(count, toPieceEnd - entry.gathered.size());
    entry.gathered.insert(entry.gathered.end(), data, data + taken);
    data += taken;
    count -= taken;
    if (entry.gathered.size() == toPieceEnd || (count == 0 && entry.bytesLeft == 0)) {
      s.AddSegment(entry, std::move(entry.gathered));
      entry.gathered.clear();
    }
  }
  if (entry.bytesLeft == 0) {
    entry.filters.reset();
    entry.submitted = true;
  }
}

std::vector<uint8_t> LzEncoder::TakeWritten() {
  State& s = *state_;
  while (s.WriteNext(false)) {
  }
  PendingEntry& oldest = *s.pending.front();
  return oldest.written ? std::vector<uint8_t>() : oldest.writer.TakeWords();
}

bool LzEncoder::Ready() {
  State& s = *state_;
  while (s.WriteNext(false)) {
  }
  return !s.pending.empty() && s.pending.front()->written;
}

LzEntryOutput LzEncoder::Take() {
  State& s = *state_;
  while (!s.pending.front()->written) s.WriteNext(true);
  LzEntryOutput output = std::move(s.pending.front()->output);
  s.pending.pop_front();
  return output;
}

}  // namespace vzn
