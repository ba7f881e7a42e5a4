// The entry driver: the filter header, the entry's bytes through the forward
// filters into the search buffer in pieces that end on the reader's chunk
// boundaries, parsing region by region, and the state that a solid run
// carries from entry to entry (the bytes, the finder, the distance history).
#include "pack/encode/lz_encoder.h"

#include <algorithm>
#include <cstring>

#include "pack/encode/lz_entry_filters.h"
#include "pack/encode/lz_levels.h"
#include "pack/encode/lz_parser.h"
#include "pack/encode/lz_prices.h"
#include "pack/encode/lz_region_writer.h"
#include "pack/encode/lz_search_buffer.h"

namespace vzn {
namespace {

constexpr uint32_t kLargestDictionaryCode = 7;
// The search buffer holds this much beyond the window; big entries pass
// through it in pieces of up to half of it.
constexpr size_t kBufferBeyondWindow = size_t{32} << 20;
constexpr size_t kLargestPiece = kBufferBeyondWindow / 2;
// Tokens are written after each region of this many bytes.
constexpr size_t kRegionBytes = size_t{1} << 20;
// While more of the entry is to come, parsing stops this far before the
// data's end, so that matches there are found in full.
constexpr size_t kPieceTail = lz::LONGEST_MATCH + 1024;

}  // namespace

struct LzEncoder::State {
  explicit State(const LzSettings& chosen)
      : settings(chosen),
        dictionarySize(1u << (std::min(chosen.dictionaryCode, kLargestDictionaryCode) + 15)),
        plan(lz::PlanForLevel(chosen.level)),
        distances(dictionarySize),
        prices(distances),
        search(plan.finder, dictionarySize, kBufferBeyondWindow) {
    parser = lz::MakeParser(plan, prices, statistics, distances);
  }

  void StartRun() {
    search.StartRun();
    history = lz::MatchHistory();
    parsed = 0;
  }

  void AppendPiece(const uint8_t* data, size_t count, lz::EntryFilters& filters);
  void ParseUpTo(size_t end, BitWriter& writer, LzEntryOutput& output);
  lz::RegionContext Context() const {
    const bool rangeBlocks = plan.rangeBlocks && settings.blocks == LzSettings::Blocks::Auto;
    return {search.Data(), search.RunOffset(), dictionarySize, distances, settings.headerForm, rangeBlocks,
            plan.blocks};
  }

  const LzSettings settings;
  const uint32_t dictionarySize;
  const lz::LevelPlan plan;
  const lz::DistanceCoder distances;
  lz::SymbolCounts statistics;
  lz::LzPrices prices;
  lz::SearchBuffer search;
  std::unique_ptr<lz::Parser> parser;
  lz::MatchHistory history;
  size_t parsed = 0;  // search buffer position up to which the stream is written
  std::vector<lz::Token> tokens;
};

void LzEncoder::State::AppendPiece(const uint8_t* data, size_t count, lz::EntryFilters& filters) {
  const uint64_t runPosition = search.RunOffset() + search.End();
  uint8_t* destination = search.Append(count);
  std::memcpy(destination, data, count);
  filters.Apply(destination, count, runPosition, dictionarySize);
}

void LzEncoder::State::ParseUpTo(size_t end, BitWriter& writer, LzEntryOutput& output) {
  while (parsed < end) {
    const size_t to = std::min(end, parsed + kRegionBytes);
    if (settings.blocks == LzSettings::Blocks::RangeOnly) {
      lz::WriteRangeBlocks(writer, Context(), parsed, to, output);
      parsed = to;
      continue;
    }
    if (statistics.Total() == 0) prices.Guess(search.Data() + parsed, to - parsed);
    tokens.clear();
    const size_t reached = parser->Parse(search, parsed, to, search.End(), history, tokens);
    lz::WriteRegion(writer, Context(), parsed, tokens, history, statistics, output);
    parsed = reached;
    lz::AgeStatistics(statistics);
    prices.Update(statistics);
  }
}

LzEncoder::LzEncoder(const LzSettings& settings) : state_(std::make_unique<State>(settings)) {}

LzEncoder::~LzEncoder() = default;

uint32_t LzEncoder::DictionarySize() const { return state_->dictionarySize; }

LzEntryOutput LzEncoder::Encode(const uint8_t* data, size_t size, const LzEntryRequest& request) {
  State& s = *state_;
  if (!request.solid) s.StartRun();
  LzEntryOutput output;
  output.symbolCounts.assign(lz::MAIN_SYMBOLS, 0);
  const uint64_t entryStart = s.search.RunOffset() + s.search.End();
  output.callFilter = request.callFilter && lz::CallFilterFits(data, size, entryStart, s.dictionarySize);
  lz::EntryFilters filters(output.callFilter, request.entryFilter, size);
  BitWriter writer;
  if (filters.Any()) {
    output.filterHeaderFlag = 1;
    filters.WriteHeader(writer);
  }
  size_t done = 0;
  while (done < size) {
    const size_t shift = s.search.MakeRoom(std::min(size - done, kLargestPiece), s.parsed);
    s.parsed -= shift;
    size_t count = std::min(size - done, s.search.Room());
    if (done + count < size) {
      // Pieces end on chunk boundaries, where the reader's filters do.
      count -= (s.search.RunOffset() + s.search.End() + count) % s.dictionarySize;
    }
    s.AppendPiece(data + done, count, filters);
    done += count;
    const size_t end = s.search.End();
    s.ParseUpTo(done == size ? end : end - std::min(end, kPieceTail), writer, output);
  }
  output.packed = writer.Finish();
  return output;
}

}  // namespace vzn
