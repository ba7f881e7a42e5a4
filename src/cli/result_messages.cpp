/*
 * Turns a numeric result code into a short text for people by looking it up in a fixed table.
 */
#include "cli/result_messages.h"

namespace vzn::cli {
namespace {

struct Description {
  int code;
  const char* text;
};

// The search compares every row in turn, so the ascending order only helps the reader. A code must
// appear once, since the first match wins and a later row would never be used.
constexpr Description kDescriptions[] = {
    {2, "file not found"},
    {3, "folder not found"},
    {5, "cannot open, create or remove a file or folder"},
    {8, "not enough memory"},
    {101, "cannot write: the disk is full"},
    {2926, "stopped"},
    {8908, "an entry would overwrite the archive itself"},
    {9001, "directory encryption needs an encryption kind"},
    {9008, "the archive's signature block is malformed"},
    {9009, "the archive's signature does not match its contents"},
    {9032, "the archive's signature is too long"},
    {9034, "the archive's signature cannot be checked"},
    {9500, "an entry has an unknown version or kind of encryption"},
    {9951, "an entry continues from a previous volume: start with the first volume"},
    {9952, "the next volume is missing"},
    {9960, "an entry uses an unknown method"},
    {9961, "wrong password or damaged encrypted entry"},
    {9962, "checksum mismatch"},
    {9964, "invalid or damaged data"},
    {9977, "not a VZN archive"},
    {32770, "the operation is not supported"},
    {32773, "invalid arguments"},
};

}  // namespace

std::string DescribeResult(int code) {
  for (const Description& description : kDescriptions)
    if (description.code == code) return description.text;
  // A code without a row still gets a text: 5 is found in the table, while 6 ends here as
  // "failed".
  return "failed";
}

}  // namespace vzn::cli
