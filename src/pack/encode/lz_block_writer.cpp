/*
 * Turns a run of coded symbols into prefix-coded blocks, written back to back into one bit writer.
 * Each block is counted and given length-limited codes, its main symbols may also be tried with
 * two tables picked by the previous symbol, and the header forms are then compared by cost. The
 * chosen form steers both the header and the symbol loop, so the two must be given the same form
 * and tables.
 */
#include "pack/encode/lz_block_writer.h"

#include <algorithm>

#include "pack/encode/lz_block_split.h"
#include "pack/encode/prefix_code.h"

namespace vzn::lz {
namespace {

constexpr uint32_t kMaxCodeBits = 15;
// Nine bits hold values up to 511, enough for the largest threshold, 283.
constexpr uint32_t kThresholdBits = 9;
// Previous symbols that may call for a table of their own: after literals
// (255), after history matches (260), after any short match (283), and a
// split of the literals themselves.
constexpr uint32_t kThresholds[] = {255, 260, 283, 127};

// The tables of one block and what its header costs in each form.
struct BlockTables {
  CodeLengths main, length, distance;
  uint64_t mainBits = 0;  // the main symbols coded with `main`
  // Two tables: A after a previous symbol up to the threshold, B above it.
  uint32_t threshold = 0;
  CodeLengths mainA, mainB;
  // UINT64_MAX also means that two tables were not tried.
  uint64_t twoTableBits = UINT64_MAX;  // main symbols plus the header's tables
};

void CountByThreshold(const CodedSymbol* symbols, uint32_t count, uint32_t threshold,
                      std::vector<uint32_t>& a, std::vector<uint32_t>& b) {
  std::fill(a.begin(), a.end(), 0);
  std::fill(b.begin(), b.end(), 0);
  // The first symbol has no predecessor and counts for A; WriteSymbols starts from the same value,
  // and the two must agree or a symbol could lack a code in its table.
  uint32_t previous = threshold;
  for (uint32_t i = 0; i < count; ++i) {
    // With threshold 255, the symbols 65, 260, 66 count as A, A, B: only 66 follows a symbol above
    // 255.
    ++(previous <= threshold ? a : b)[symbols[i].main];
    previous = symbols[i].main;
  }
}

void ChooseTwoTables(const CodedSymbol* symbols, uint32_t count, BlockTables& tables) {
  std::vector<uint32_t> a(MAIN_SYMBOLS), b(MAIN_SYMBOLS);
  for (uint32_t threshold : kThresholds) {
    CountByThreshold(symbols, count, threshold, a, b);
    CodeLengths lengthsA = LimitedCodeLengths(a, kMaxCodeBits);
    CodeLengths lengthsB = LimitedCodeLengths(b, kMaxCodeBits);
    PrecodedLengths header;
    header.Add(lengthsA);
    header.Add(lengthsB);
    const uint64_t bits =
        kThresholdBits + header.CostBits() + CodedBits(a, lengthsA) + CodedBits(b, lengthsB);
    // The first candidate beats the initial UINT64_MAX, so a table pair is always set here; on a
    // tie the earlier threshold stays.
    if (bits < tables.twoTableBits) {
      tables.twoTableBits = bits;
      tables.threshold = threshold;
      tables.mainA = std::move(lengthsA);
      tables.mainB = std::move(lengthsB);
    }
  }
}

PrecodedLengths PrecodedOneTable(const BlockTables& tables) {
  PrecodedLengths header;
  header.Add(tables.main);
  header.Add(tables.length);
  header.Add(tables.distance);
  return header;
}

HeaderForm ChooseForm(const BlockTables& tables, LzSettings::HeaderForm forced) {
  // A forced form is returned unpriced; for TwoTables this relies on WriteBlock having run
  // ChooseTwoTables first.
  switch (forced) {
    case LzSettings::HeaderForm::TwoTables:
      return HeaderForm::TwoTables;
    case LzSettings::HeaderForm::Precoded:
      return HeaderForm::Precoded;
    case LzSettings::HeaderForm::DeltaLengths:
      return HeaderForm::DeltaLengths;
    case LzSettings::HeaderForm::Auto:
      break;
  }
  // The length and distance tables go in delta coding in two of the forms.
  const uint64_t sideDelta = DeltaLengthsCost(tables.length) + DeltaLengthsCost(tables.distance);
  // The pre-code covers the length and distance tables too, so sideDelta is not added here. Bits
  // of the length and distance symbols are the same in all forms and stay out of the comparison.
  const uint64_t precoded = PrecodedOneTable(tables).CostBits() + tables.mainBits;
  const uint64_t delta = DeltaLengthsCost(tables.main) + sideDelta + tables.mainBits;
  // Adding sideDelta to UINT64_MAX would wrap to a small number and let an untried form win.
  const uint64_t two = tables.twoTableBits == UINT64_MAX ? UINT64_MAX : tables.twoTableBits + sideDelta;
  // Two tables must be strictly cheaper than both others; at 900 bits each, the pre-coded form is
  // taken.
  if (two < precoded && two < delta) return HeaderForm::TwoTables;
  return precoded <= delta ? HeaderForm::Precoded : HeaderForm::DeltaLengths;
}

void WriteHeader(BitWriter& writer, uint32_t count, HeaderForm form, const BlockTables& tables) {
  writer.WriteBits(0, 1);  // prefix-coded
  // The field's largest value, 32767, is MAX_BLOCK_SYMBOLS, the limit passed to the splitter.
  writer.WriteBits(count, 15);
  // The form takes one or two flags: 1 for two tables, 0 1 for delta lengths, 0 0 for the
  // pre-code.
  writer.WriteFlag(form == HeaderForm::TwoTables);
  if (form == HeaderForm::TwoTables) {
    writer.WriteBits(tables.threshold, kThresholdBits);
    PrecodedLengths header;
    header.Add(tables.mainA);
    header.Add(tables.mainB);
    // Both main tables share one pre-code, written once ahead of them.
    header.WritePrecode(writer);
    header.WriteTable(writer, 0);
    header.WriteTable(writer, 1);
    WriteDeltaLengths(writer, tables.length);
    WriteDeltaLengths(writer, tables.distance);
    return;
  }
  writer.WriteFlag(form == HeaderForm::DeltaLengths);
  if (form == HeaderForm::DeltaLengths) {
    WriteDeltaLengths(writer, tables.main);
    WriteDeltaLengths(writer, tables.length);
    WriteDeltaLengths(writer, tables.distance);
    return;
  }
  const PrecodedLengths header = PrecodedOneTable(tables);
  header.WritePrecode(writer);
  for (size_t table = 0; table < 3; ++table) header.WriteTable(writer, table);
}

void WriteSymbols(BitWriter& writer, const CodedSymbol* symbols, uint32_t count, HeaderForm form,
                  const BlockTables& tables) {
  const bool twoTables = form == HeaderForm::TwoTables;
  // With a single main table both encoders are built from it, and the loop uses only mainA.
  const PrefixEncoder mainA(twoTables ? tables.mainA : tables.main);
  const PrefixEncoder mainB(twoTables ? tables.mainB : tables.main);
  const PrefixEncoder lengths(tables.length);
  const PrefixEncoder distances(tables.distance);
  uint32_t previous = tables.threshold;
  for (uint32_t i = 0; i < count; ++i) {
    const CodedSymbol& symbol = symbols[i];
    (twoTables && previous > tables.threshold ? mainB : mainA).Put(writer, symbol.main);
    // Set before the literal shortcut, since literals also decide the next symbol's table.
    previous = symbol.main;
    if (symbol.main < SYMBOL_REPEAT_LAST) continue;  // a literal is its symbol alone
    if (HasLengthSymbol(symbol.main)) lengths.Put(writer, symbol.lengthSymbol);
    // A width of 0 writes nothing, so matches without extra bits need no test.
    writer.WriteBits(symbol.lengthExtra, symbol.lengthBits);
    if (HasDistanceSlot(symbol.main)) distances.Put(writer, symbol.distanceSlot);
    writer.WriteBits(symbol.distanceExtra, symbol.distanceBits);
  }
}

void WriteBlock(BitWriter& writer, const CodedSymbol* symbols, uint32_t count, LzSettings::HeaderForm forced,
                bool tryTwoTables, LzEntryOutput& output) {
  const SymbolCounts counts = CountSymbols(symbols, count);
  BlockTables tables;
  tables.main = LimitedCodeLengths(counts.main, kMaxCodeBits);
  tables.length = LimitedCodeLengths(counts.length, kMaxCodeBits);
  tables.distance = LimitedCodeLengths(counts.distance, kMaxCodeBits);
  tables.mainBits = CodedBits(counts.main, tables.main);
  // The search builds two codes for each threshold, so it is skipped when its result cannot be
  // used; forcing the form overrides tryTwoTables.
  if ((forced == LzSettings::HeaderForm::Auto && tryTwoTables) || forced == LzSettings::HeaderForm::TwoTables) {
    ChooseTwoTables(symbols, count, tables);
  }
  const HeaderForm form = ChooseForm(tables, forced);
  WriteHeader(writer, count, form, tables);
  WriteSymbols(writer, symbols, count, form, tables);
  ++output.headerForms[size_t(form)];
  // Adds to totals across blocks; symbolCounts must already be as long as counts.main, which the
  // encoder arranges before it writes a segment.
  for (size_t i = 0; i < counts.main.size(); ++i) output.symbolCounts[i] += counts.main[i];
}

}  // namespace

void WritePrefixBlocks(BitWriter& writer, const std::vector<CodedSymbol>& symbols,
                       LzSettings::HeaderForm forced, const BlockEffort& effort, LzEntryOutput& output) {
  size_t start = 0;
  // The sizes add up to the whole run, so start ends at symbols.size(); an empty run writes no
  // block.
  for (uint32_t size : SplitIntoBlocks(symbols.data(), symbols.size(), effort.pieceSymbols, MAX_BLOCK_SYMBOLS)) {
    WriteBlock(writer, symbols.data() + start, size, forced, effort.twoTables, output);
    start += size;
  }
}

}  // namespace vzn::lz
