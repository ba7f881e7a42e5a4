/*
 * Checks Blowfish block encryption, its key schedule and the key derived from a password through
 * MD5. The word calls take two 32-bit halves, while the run calls take bytes in which each half is
 * stored least significant byte first, so ReverseHalves stands between the published or OpenSSL
 * byte order and the stored one. Schedule expands a key and fails the test if that is refused, and
 * SameSchedule compares two results without encrypting anything. The derived key is tested both as
 * a schedule and by decrypting data that OpenSSL encrypted.
 */
#include "crypto/blowfish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "crypto/blowfish_tables.h"
#include "crypto/hex_decode.h"
#include "crypto/test_bytes.h"

#if VZN_HAVE_ORACLES
// The low-level Blowfish calls are deprecated but are the plainest oracle.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/md5.h>
#endif

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

using testing_bytes::FromHex;
using testing_bytes::RandomBytes;

// Between the usual big-endian block convention and the stored one.
Bytes ReverseHalves(Bytes bytes) {
  // Each four-byte group is turned round, so 4EF99745 becomes 4597F94E. Doing it twice restores
  // the bytes, and therefore one function serves both directions.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
  return bytes;
}

uint32_t BigEndianWord(const Bytes& bytes, size_t offset) {
  // The casts come before the shifts because a byte is promoted to signed int, and a value of 0x80
  // or more shifted by 24 would reach its sign bit.
  return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
         uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

BlowfishContext Schedule(const Bytes& key) {
  BlowfishContext context;
  EXPECT_EQ(1, BlowfishKeySchedule(key.data(), uint32_t(key.size()), context));
  return context;
}

bool SameSchedule(const BlowfishContext& a, const BlowfishContext& b) {
  // Every byte of the two contexts counts, so this only works while BlowfishKeySchedule sets the
  // whole struct; Schedule does not clear it first.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Blowfish, InitialTablesAreDigitsOfPi) {
  // In hexadecimal pi is 3.243F6A88 85A308D3 and so on. The digits fill P first and run on into S,
  // so S[0][0] follows straight after P[17].
  EXPECT_EQ(0x243F6A88u, BLOWFISH_INITIAL_P[0]);
  EXPECT_EQ(0x85A308D3u, BLOWFISH_INITIAL_P[1]);
  EXPECT_EQ(0x8979FB1Bu, BLOWFISH_INITIAL_P[17]);
  EXPECT_EQ(0xD1310BA6u, BLOWFISH_INITIAL_S[0][0]);
  EXPECT_EQ(0x4B7A70E9u, BLOWFISH_INITIAL_S[1][0]);
  EXPECT_EQ(0x3AC372E6u, BLOWFISH_INITIAL_S[3][255]);
}

struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Published vectors, written in the usual big-endian convention.
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
};

TEST(Blowfish, PublishedVectorsWithStoredByteOrder) {
  for (const Vector& vector : kVectors) {
    SCOPED_TRACE(vector.key);
    const Bytes key = FromHex(vector.key);
    const Bytes plain = FromHex(vector.plain);
    const Bytes cipher = FromHex(vector.cipher);
    const BlowfishContext context = Schedule(key);

    uint32_t left = BigEndianWord(plain, 0);
    uint32_t right = BigEndianWord(plain, 4);
    BlowfishEncryptBlock(left, right, context);
    EXPECT_EQ(BigEndianWord(cipher, 0), left);
    EXPECT_EQ(BigEndianWord(cipher, 4), right);
    BlowfishDecryptBlock(left, right, context);
    EXPECT_EQ(BigEndianWord(plain, 0), left);
    EXPECT_EQ(BigEndianWord(plain, 4), right);

    Bytes stored = ReverseHalves(cipher);
    BlowfishDecryptRun(stored.data(), 8, context);
    EXPECT_EQ(ReverseHalves(plain), stored);
    BlowfishEncryptRun(stored.data(), 8, context);
    EXPECT_EQ(ReverseHalves(cipher), stored);

    // Key bytes are used cyclically, so a key written twice schedules alike.
    Bytes doubled = key;
    doubled.insert(doubled.end(), key.begin(), key.end());
    EXPECT_TRUE(SameSchedule(context, Schedule(doubled)));
  }
}

TEST(Blowfish, RunCoversWholeBlocksOnly) {
  const BlowfishContext context = Schedule(RandomBytes(16, 1));
  for (uint32_t count : {0u, 1u, 8u, 13u, 16u, 17u}) {
    SCOPED_TRACE(count);
    const Bytes original = RandomBytes(32, count);
    Bytes bytes = original;
    BlowfishDecryptRun(bytes.data(), count, context);
    // Rounds up to whole blocks: a count of 13 covers 16 bytes and 17 covers 24, while 0 covers
    // none.
    const size_t covered = (count + 7) / 8 * 8;
    EXPECT_TRUE(std::equal(bytes.begin() + covered, bytes.end(), original.begin() + covered));
    // Only a count of 0 may leave the data unchanged; the other counts must alter it.
    EXPECT_EQ(covered == 0, bytes == original);
    BlowfishEncryptRun(bytes.data(), count, context);
    EXPECT_EQ(original, bytes);
  }
}

TEST(Blowfish, EmptyKeyIsRefused) {
  BlowfishContext context = Schedule(Bytes{1});
  const BlowfishContext before = context;
  // A refused key leaves the old schedule in place, unlike the AES expansion, which clears its
  // round count.
  EXPECT_EQ(0, BlowfishKeySchedule(nullptr, 0, context));
  EXPECT_TRUE(SameSchedule(before, context));
}

TEST(Blowfish, DirectoryKeyIsScheduleOfPasswordDigest) {
  struct Case {
    const char* password;
    const char* md5;
  };
  for (const Case& c : {Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
                        Case{"abc", "900150983cd24fb0d6963f7d28e17f72"}}) {
    SCOPED_TRACE(c.password);
    BlowfishContext derived;
    DeriveDirectoryKey(c.password, uint32_t(std::strlen(c.password)), derived);
    EXPECT_TRUE(SameSchedule(Schedule(FromHex(c.md5)), derived));
  }
}

// Only what fits the 272-byte work buffer takes part in the key.
TEST(Blowfish, DirectoryKeyIgnoresBytesBeyondWorkBuffer) {
  const std::string longPassword(400, 'q');
  BlowfishContext full;
  BlowfishContext cut;
  DeriveDirectoryKey(longPassword.data(), uint32_t(longPassword.size()), full);
  DeriveDirectoryKey(longPassword.data(), 272, cut);
  EXPECT_TRUE(SameSchedule(cut, full));
  // One byte fewer gives another key, so byte 272 still counts and the limit is exact. With one
  // repeated letter, only the length can make the difference.
  DeriveDirectoryKey(longPassword.data(), 271, cut);
  EXPECT_FALSE(SameSchedule(cut, full));
}

#if VZN_HAVE_ORACLES
Bytes OracleEncrypt(const Bytes& key, const Bytes& plain) {
  BF_KEY oracleKey;
  BF_set_key(&oracleKey, int(key.size()), key.data());
  Bytes cipher(plain.size());
  // Steps by whole blocks, so plain must be a multiple of 8 bytes long.
  for (size_t i = 0; i < plain.size(); i += 8) {
    BF_ecb_encrypt(&plain[i], &cipher[i], &oracleKey, BF_ENCRYPT);
  }
  return cipher;
}

TEST(Blowfish, AgreesWithOracleOnRandomKeys) {
  // Lengths that are no multiple of 4, such as 7 and 33, make the key wrap round in the middle of
  // a schedule word; 56 bytes is the usual Blowfish maximum.
  for (uint32_t keyLength : {1u, 4u, 7u, 16u, 33u, 56u}) {
    SCOPED_TRACE(keyLength);
    const Bytes key = RandomBytes(keyLength, keyLength);
    const Bytes plain = RandomBytes(8 * 25, 100 + keyLength);
    const BlowfishContext context = Schedule(key);
    Bytes stored = ReverseHalves(plain);
    BlowfishEncryptRun(stored.data(), uint32_t(stored.size()), context);
    EXPECT_EQ(ReverseHalves(OracleEncrypt(key, plain)), stored);
    BlowfishDecryptRun(stored.data(), uint32_t(stored.size()), context);
    EXPECT_EQ(ReverseHalves(plain), stored);
  }
}

TEST(Blowfish, DirectoryKeyAgreesWithOracle) {
  // 271 bytes stay within the 272-byte work buffer, so MD5 over the whole password is still the
  // right reference.
  for (const std::string& password : {std::string("secret"), std::string("Pa55 w0rd!"),
                                      std::string(271, 'z')}) {
    SCOPED_TRACE(password.size());
    Bytes digest(MD5_DIGEST_LENGTH);
    MD5(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest.data());
    const Bytes plain = RandomBytes(8 * 9, uint32_t(password.size()));
    Bytes stored = ReverseHalves(OracleEncrypt(digest, plain));

    BlowfishContext context;
    DeriveDirectoryKey(password.data(), uint32_t(password.size()), context);
    BlowfishDecryptRun(stored.data(), uint32_t(stored.size()), context);
    EXPECT_EQ(ReverseHalves(plain), stored);
  }
}
#endif

}  // namespace
}  // namespace vzn
