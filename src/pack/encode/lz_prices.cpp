/*
 * Turns symbol counts into prices and keeps tables of the length part of a match. Guess makes up
 * counts where there are none and passes them to Update, which prices the symbols and then
 * rebuilds the tables from them, so the tables match the latest symbol prices. The distance coder
 * is held by reference and must outlive the object.
 */
#include "pack/encode/lz_prices.h"

#include <algorithm>
#include <cmath>

namespace vzn::lz {
namespace {

// A symbol never seen may still turn up; it costs about what the longest
// codes cost.
constexpr uint32_t kHighestPrice = 20 * PRICE_ONE_BIT;
// Far above the highest symbol price, yet up to 255 of these add up without overflowing 32 bits.
constexpr uint32_t kUncodable = 1u << 24;
// Halve when the counts pass this; keeps prices close to the current data.
constexpr uint64_t kAgeTotal = 1u << 16;

// The price is log2(total / count) with half added to each count, which keeps unseen symbols
// finite. Counts {3, 0} give a total of 4: log2(4 / 3.5) is 0.19 bits, price 3, and log2(4 / 0.5)
// is 3 bits, price 48.
std::vector<uint32_t> PricesOf(const std::vector<uint32_t>& counts) {
  uint64_t total = 0;
  for (uint32_t count : counts) total += count;
  const double all = double(total) + 0.5 * double(counts.size());
  std::vector<uint32_t> prices(counts.size());
  for (size_t s = 0; s < counts.size(); ++s) {
    const double bits = std::log2(all / (counts[s] + 0.5));
    prices[s] = std::min(kHighestPrice, uint32_t(bits * PRICE_ONE_BIT + 0.5));
  }
  return prices;
}

}  // namespace

void AgeStatistics(SymbolCounts& statistics) {
  if (statistics.Total() >= kAgeTotal) statistics.Halve();
}

LzPrices::LzPrices(const DistanceCoder& distances) : distances_(distances) {
  // The tables need their full size before Guess, because Rebuild writes them by index.
  for (auto& table : classLength_) table.resize(kPricedLengths + 1);
  for (auto& table : repeatLength_) table.resize(kPricedLengths + 1);
  Guess(nullptr, 0);
}

void LzPrices::Guess(const uint8_t* bytes, size_t count) {
  SymbolCounts guess;
  // About two literals for each match, the matches spread over short
  // lengths and a few dozen distance slots.
  uint32_t histogram[256] = {};
  for (size_t i = 0; i < count; ++i) ++histogram[bytes[i]];
  // Avoids dividing by zero on empty input, where each byte value gets count 1. Otherwise a byte
  // that makes up half the data gets 2049 and an absent one 1.
  const uint64_t literals = std::max<uint64_t>(count, 1);
  for (uint32_t b = 0; b < 256; ++b) guess.main[b] = uint32_t(uint64_t{histogram[b]} * 4096 / literals) + 1;
  for (uint32_t s = SYMBOL_REPEAT_LAST; s < SYMBOL_LONG_LENGTH; ++s) guess.main[s] = 40;
  for (uint32_t s = 0; s < LENGTH_SYMBOLS; ++s) guess.length[s] = s < 8 ? 64 : 8;
  for (uint32_t s = 0; s < distances_.Slots().count; ++s) guess.distance[s] = 16;
  Update(guess);
}

void LzPrices::Update(const SymbolCounts& statistics) {
  main_ = PricesOf(statistics.main);
  length_ = PricesOf(statistics.length);
  distance_ = PricesOf(statistics.distance);
  Rebuild();
}

uint32_t LzPrices::Coded(uint32_t length, uint32_t distance) const {
  if (length == 2) {
    const uint32_t code = Short2CodeOf(distance);
    return main_[SYMBOL_FIRST_SHORT2 + code] + SHORT2_EXTRA_BITS[code] * PRICE_ONE_BIT;
  }
  if (length == 3) {
    const uint32_t code = Short3CodeOf(distance);
    return main_[SYMBOL_FIRST_SHORT3 + code] + SHORT3_EXTRA_BITS[code] * PRICE_ONE_BIT;
  }
  return ClassLengthPart(length, ClassLengthBonus(distance)) + DistancePart(distance);
}

uint32_t LzPrices::DistancePart(uint32_t distance) const {
  const uint32_t slot = distances_.SlotOf(distance);
  return distance_[slot] + distances_.Slots().extraBits[slot] * PRICE_ONE_BIT;
}

void LzPrices::Rebuild() {
  for (uint32_t bonus = 0; bonus < 2; ++bonus) {
    std::vector<uint32_t>& table = classLength_[bonus];
    for (uint32_t length = 0; length <= kPricedLengths; ++length) {
      // With bonus 1, length 4 cannot be coded and length 5 is offset 0; offsets up to 255 use a
      // class, so the long symbol starts at 261.
      if (length < 4 + bonus) {
        table[length] = kUncodable;
      } else if (length - 4 - bonus <= 255) {
        const uint32_t c = LengthClassOf(length - 4 - bonus);
        table[length] = main_[SYMBOL_FIRST_CLASS + c] + LENGTH_EXTRA_BITS[c] * PRICE_ONE_BIT;
      } else {
        table[length] = main_[SYMBOL_LONG_LENGTH] + LONG_LENGTH_BITS * PRICE_ONE_BIT;
      }
    }
  }
  // The length part alone; Repeat adds the price of the history symbol. With bonus 2, lengths 4 to
  // 259 use a class and 260 is the first long one.
  for (uint32_t bonus = 0; bonus < 3; ++bonus) {
    std::vector<uint32_t>& table = repeatLength_[bonus];
    for (uint32_t length = 0; length <= kPricedLengths; ++length) {
      if (length < 2 + bonus) {
        table[length] = kUncodable;
      } else if (length - 2 - bonus <= 255) {
        const uint32_t c = LengthClassOf(length - 2 - bonus);
        table[length] = length_[c] + LENGTH_EXTRA_BITS[c] * PRICE_ONE_BIT;
      } else {
        table[length] = length_[LENGTH_SYMBOL_LONG] + LONG_LENGTH_BITS * PRICE_ONE_BIT;
      }
    }
  }
}

}  // namespace vzn::lz
