/*
 * Reads the leading digits as a number and shifts it by what the suffix stands for: 64K is 64 <<
 * 10, or 65536.
 */
#include "cli/size_text.h"

#include <cctype>
#include <limits>

#include "cli/command.h"

namespace vzn::cli {
namespace {

// Gives 0 for plain bytes, 10, 20 or 30 for K, M or G, and -1 for anything else.
int ShiftOf(std::string suffix) {
  for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (suffix.empty() || suffix == "B") return 0;
  static const char units[] = "KMG";
  for (int i = 0; units[i] != '\0'; ++i) {
    const std::string unit(1, units[i]);
    if (suffix == unit || suffix == unit + "B" || suffix == unit + "IB") return 10 * (i + 1);
  }
  return -1;
}

}  // namespace

uint64_t ParseSize(const std::string& text, const std::string& option) {
  const CommandFailure bad{RESULT_INVALID_ARGUMENTS, option + ": '" + text + "' is no size (e.g. 65536, 64K, 10M, 1G)"};
  size_t digits = 0;
  uint64_t value = 0;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])); ++digits) {
    const unsigned digit = static_cast<unsigned>(text[digits] - '0');
    // Tested before multiplying, as unsigned overflow would wrap unnoticed: 18446744073709551615
    // passes, one more throws.
    if (value > (kMax - digit) / 10) throw bad;
    value = value * 10 + digit;
  }
  const int shift = ShiftOf(text.substr(digits));
  // A bare "K" has no digits and is refused.
  if (digits == 0 || shift < 0 || (shift > 0 && value > (kMax >> shift))) throw bad;
  return value << shift;
}

}  // namespace vzn::cli
