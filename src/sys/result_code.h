#pragma once
// Every result code of the system in one table: what the engine, the
// installer and `vzn` report, the installer's final message for it, the
// error line of `vzn`, and the process exit code. It sits in the bottom layer
// so that every layer names the same codes.
//
// The failure rule, wherever a failure is recorded (RecordFailure): the first
// failure stands, except that a stop request (RESULT_STOPPED) replaces it.
// One verdict is not a failure being recorded but the entry's outcome: a
// checksum mismatch replaces what the decoder reported before it (a wrong key
// mostly shows as damaged data first; see Unpacker::JudgeCrc).
#include <cstddef>
#include <cstdint>

namespace vzn {

using ResultCode = int32_t;  // 0 for success

constexpr ResultCode RESULT_SUCCESS = 0;
// The platform's own error numbers, passed on by file operations.
constexpr ResultCode RESULT_FILE_NOT_FOUND = 2;
constexpr ResultCode RESULT_FOLDER_NOT_FOUND = 3;
// Also a failed read, seek or size query, a block cut short, a folder or
// output file that cannot be made.
constexpr ResultCode RESULT_ACCESS_DENIED = 5;
constexpr ResultCode RESULT_OUT_OF_MEMORY = 8;
constexpr ResultCode RESULT_DISK_FULL = 101;  // a short write
constexpr ResultCode RESULT_SETUP_NOT_STARTED = 106;
// A callback refused, a prompt was declined or the user cancelled.
constexpr ResultCode RESULT_STOPPED = 2926;
constexpr ResultCode RESULT_OUTPUT_IS_ARCHIVE = 8908;
// Directory encryption asked for in the creation options without an entry
// encryption kind.
constexpr ResultCode RESULT_DIRECTORY_KEY_WITHOUT_KIND = 9001;
constexpr ResultCode RESULT_SIGNATURE_MALFORMED = 9008;
// Also a signature that cannot be read.
constexpr ResultCode RESULT_SIGNATURE_MISMATCH = 9009;
constexpr ResultCode RESULT_SIGNATURE_TOO_LONG = 9032;
constexpr ResultCode RESULT_SIGNATURE_UNCHECKABLE = 9034;
constexpr ResultCode RESULT_UNKNOWN_FORMAT = 9500;  // version or encryption kind
// A file's later part met where no volume switch allows one.
constexpr ResultCode RESULT_CONTINUATION_NOT_ALLOWED = 9951;
constexpr ResultCode RESULT_NEXT_VOLUME_MISSING = 9952;
constexpr ResultCode RESULT_UNKNOWN_METHOD = 9960;
constexpr ResultCode RESULT_ENCRYPTED_CHECKSUM_ERROR = 9961;  // commonly a wrong password
constexpr ResultCode RESULT_CHECKSUM_ERROR = 9962;
// Damaged headers, invalid packed data, a name that would leave the destination.
constexpr ResultCode RESULT_INVALID_DATA = 9964;
constexpr ResultCode RESULT_NOT_AN_ARCHIVE = 9977;
constexpr ResultCode RESULT_UNSUPPORTED_OPERATION = 32770;
// Also a command line that cannot be understood, and a cipher without a key.
constexpr ResultCode RESULT_INVALID_ARGUMENTS = 32773;

// The installer's final message for a code without an entry of its own:
// the general one, which names the code.
constexpr int FINAL_MESSAGE_GENERAL = -1;

struct ResultCodeInfo {
  ResultCode code;
  int exitCode;
  // The language table's entry (TEXT_* of shell/language_table.h, checked
  // in shell/final_message.cpp), or FINAL_MESSAGE_GENERAL.
  int finalMessageEntry;
  const char* description;  // vzn's error line; null for "failed"
};

// Codes that are not in the table exit with 8, show the general final
// message and are described as "failed".
inline constexpr ResultCodeInfo RESULT_CODE_TABLE[] = {
    {RESULT_SUCCESS, 0, FINAL_MESSAGE_GENERAL, nullptr},
    {RESULT_FILE_NOT_FOUND, 5, FINAL_MESSAGE_GENERAL, "file not found"},
    {RESULT_FOLDER_NOT_FOUND, 5, FINAL_MESSAGE_GENERAL, "folder not found"},
    {4, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {RESULT_ACCESS_DENIED, 5, 36, "cannot open, create or remove a file or folder"},
    {6, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {RESULT_OUT_OF_MEMORY, 7, 38, "not enough memory"},
    {15, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {18, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {100, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {RESULT_DISK_FULL, 6, 41, "cannot write: the disk is full"},
    {103, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {104, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {105, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {RESULT_SETUP_NOT_STARTED, 8, 43, nullptr},  // the entry names the setup program
    {150, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {151, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {152, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {156, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {157, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {158, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {160, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {161, 5, FINAL_MESSAGE_GENERAL, nullptr},
    {RESULT_STOPPED, 9, 42, "stopped"},
    {RESULT_OUTPUT_IS_ARCHIVE, 8, FINAL_MESSAGE_GENERAL, "an entry would overwrite the archive itself"},
    {RESULT_DIRECTORY_KEY_WITHOUT_KIND, 8, FINAL_MESSAGE_GENERAL, "directory encryption needs an encryption kind"},
    {RESULT_SIGNATURE_MALFORMED, 8, FINAL_MESSAGE_GENERAL, "the archive's signature block is malformed"},
    {RESULT_SIGNATURE_MISMATCH, 8, FINAL_MESSAGE_GENERAL, "the archive's signature does not match its contents"},
    {RESULT_SIGNATURE_TOO_LONG, 8, FINAL_MESSAGE_GENERAL, "the archive's signature is too long"},
    {RESULT_SIGNATURE_UNCHECKABLE, 8, FINAL_MESSAGE_GENERAL, "the archive's signature cannot be checked"},
    {RESULT_UNKNOWN_FORMAT, 8, FINAL_MESSAGE_GENERAL, "an entry has an unknown version or kind of encryption"},
    {RESULT_CONTINUATION_NOT_ALLOWED, 8, FINAL_MESSAGE_GENERAL,
     "an entry continues from a previous volume: start with the first volume"},
    {RESULT_NEXT_VOLUME_MISSING, 8, FINAL_MESSAGE_GENERAL, "the next volume is missing"},
    {RESULT_UNKNOWN_METHOD, 4, FINAL_MESSAGE_GENERAL, "an entry uses an unknown method"},
    {RESULT_ENCRYPTED_CHECKSUM_ERROR, 8, 40, "wrong password or damaged encrypted entry"},
    {RESULT_CHECKSUM_ERROR, 4, 35, "checksum mismatch"},
    {RESULT_INVALID_DATA, 4, 39, "invalid or damaged data"},
    // Codes that no part of this system sets, kept with the final message
    // and exit status that they have always had.
    {9965, 8, 37, nullptr},
    {9966, 8, 37, nullptr},
    {9968, 8, 37, nullptr},
    {9970, 8, 37, nullptr},
    {RESULT_NOT_AN_ARCHIVE, 8, 37, "not a VZN archive"},
    {10000, 3, FINAL_MESSAGE_GENERAL, nullptr},
    {RESULT_UNSUPPORTED_OPERATION, 8, FINAL_MESSAGE_GENERAL, "the operation is not supported"},
    {RESULT_INVALID_ARGUMENTS, 8, FINAL_MESSAGE_GENERAL, "invalid arguments"},
};

constexpr size_t RESULT_CODE_COUNT = sizeof RESULT_CODE_TABLE / sizeof RESULT_CODE_TABLE[0];

// The index of code's row in the table, or RESULT_CODE_COUNT. An index, not
// a pointer: compilers with sanitizers do not fold pointer comparisons in
// the constant expressions that check the table.
constexpr size_t FindResultCode(ResultCode code) {
  size_t row = 0;
  while (row < RESULT_CODE_COUNT && RESULT_CODE_TABLE[row].code != code) ++row;
  return row;
}

constexpr int ExitCodeFor(ResultCode code) {
  const size_t row = FindResultCode(code);
  return row < RESULT_CODE_COUNT ? RESULT_CODE_TABLE[row].exitCode : 8;
}

constexpr int FinalMessageEntryFor(ResultCode code) {
  const size_t row = FindResultCode(code);
  return row < RESULT_CODE_COUNT ? RESULT_CODE_TABLE[row].finalMessageEntry : FINAL_MESSAGE_GENERAL;
}

// What the code means, in words for an error line.
constexpr const char* DescribeResult(ResultCode code) {
  const size_t row = FindResultCode(code);
  return row < RESULT_CODE_COUNT && RESULT_CODE_TABLE[row].description != nullptr
             ? RESULT_CODE_TABLE[row].description
             : "failed";
}

// The failure rule (see the head of this file).
inline void RecordFailure(int32_t& recorded, ResultCode code) {
  if (recorded == RESULT_SUCCESS || code == RESULT_STOPPED) recorded = code;
}

}  // namespace vzn
