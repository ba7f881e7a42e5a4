#pragma once
#include <cstdint>

namespace vzn {

constexpr uint32_t AES_SCHEDULE_WORDS = 64;  // room for the largest schedule
constexpr uint32_t AES_MAX_ROUNDS = 14;
static_assert(4 * (AES_MAX_ROUNDS + 1) <= AES_SCHEDULE_WORDS, "schedule must fit");

// True for the round counts of 128-, 192- and 256-bit keys: a schedule with
// any other count is stale or failed and must not be run.
bool AesRoundsValid(uint32_t rounds);

// The forward key expansion of FIPS-197 into column words. Returns the number
// of rounds, or 0 (with nothing written) for a key length AES does not accept.
uint32_t ExpandAesSchedule(const uint8_t* key, uint32_t keyLength,
                           uint32_t roundKeys[AES_SCHEDULE_WORDS]);

}  // namespace vzn
