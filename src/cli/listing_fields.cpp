/*
 * Turns raw record fields into the texts that a listing shows. Each function works from its
 * arguments alone, and missing values come out as an empty text or "none", so callers need no
 * checks of their own before printing.
 */
#include <cstdio>
#include <cstring>

#include "cli/listing.h"
#include "fs/file.h"

namespace vzn::cli {

constexpr uint32_t kDirectoryBlock = 'V';

// Either mark is enough, the block type or the attribute bit.
bool IsDirectoryEntry(const EntryRecord& entry) {
  return entry.blockType == kDirectoryBlock || (entry.attributes & ATTRIBUTE_DIRECTORY) != 0;
}

std::string DosTimeText(uint32_t dosTime, char separator) {
  if (dosTime == 0) return "";
  // The date is the high half and the time the low one, with seconds stored in twos: 0x5A216005
  // gives 2025-01-01 and 12:00:10.
  const uint32_t date = dosTime >> 16;
  const uint32_t time = dosTime & 0xFFFF;
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u%c%02u:%02u:%02u", 1980 + (date >> 9), date >> 5 & 15, date & 31,
                separator, time >> 11, time >> 5 & 63, (time & 31) * 2);
  return text;
}

std::string FileTimeText(FileTime utc) {
  SystemTime t;
  if (!FileTimeToSystemTime(utc, t)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::string SignatureText(const SignatureInfo& signature) {
  if (signature.verified != 1) return "none";
  // The length is bounded by the array, so a name that fills it without a zero is not read past
  // its end.
  const std::string name(signature.signerName, strnlen(signature.signerName, sizeof signature.signerName));
  return "verified, signed by " + name + " (key " + FingerprintText(signature) + ") at " +
         FileTimeText(signature.signedAt);
}

std::string FingerprintText(const SignatureInfo& signature) {
  if (signature.verified != 1) return "";
  std::string text;
  char pair[3];
  for (const uint8_t byte : signature.signerKeyFingerprint) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

std::string CrcText(uint32_t storedCrc) {
  char text[12];
  // Undoes the stored form: a register of 0xFFFFFFFF prints as 00000000.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(~storedCrc));
  return text;
}

std::string EncryptionName(uint32_t kind) {
  switch (kind) {
    case 0: return "none";
    case 1: return "aes128";
    case 2: return "aes256";
    default: return "kind " + std::to_string(kind);
  }
}

}  // namespace vzn::cli
