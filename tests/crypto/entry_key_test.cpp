/*
 * Checks that the key schedule made from a password equals the one expanded from the password's
 * digest, and that it decrypts real data. Derived runs the derivation under test, Expanded builds
 * the expected context from a known key, and SameContext compares the two. A further test encrypts
 * with the writer's context and decrypts with the reader's. In builds with oracles, OpenSSL hashes
 * the password and encrypts independently, and the derived context must recover the plain text.
 */
#include "crypto/entry_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/hex_decode.h"
#include "crypto/test_bytes.h"

#if VZN_HAVE_ORACLES
#include <openssl/evp.h>
#endif

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

using testing_bytes::FromHex;
using testing_bytes::RandomBytes;

AesDecryptContext Derived(const std::string& password, uint32_t kind) {
  AesDecryptContext context;
  std::memset(&context, 0xAB, sizeof context);  // stale words must be cleared
  EXPECT_EQ(1, DeriveEntryKey(password.data(), uint32_t(password.size()), kind, context));
  return context;
}

AesDecryptContext Expanded(const Bytes& key) {
  AesDecryptContext context = {};
  EXPECT_EQ(1, AesExpandKey(key.data(), uint32_t(key.size()), context));
  return context;
}

// Compares raw memory, so any words that a shorter key schedule leaves unused count too. Expanded
// starts from zeros and Derived from 0xAB, so a word that the derivation skips shows up as a
// difference.
bool SameContext(const AesDecryptContext& a, const AesDecryptContext& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The expected key is hexadecimal text whose length sets the AES size: 32 digits decode to 16
// bytes, 64 digits to 32.
struct KeyCase {
  const char* password;
  uint32_t kind;
  const char* key;
};

const KeyCase kKeyCases[] = {
    // The one-shot SHA-256 writes nothing for an empty password.
    {"", AES_KIND_256, "0000000000000000000000000000000000000000000000000000000000000000"},
    {"", AES_KIND_128, "d41d8cd98f00b204e9800998ecf8427e"},
    {"abc", AES_KIND_128, "900150983cd24fb0d6963f7d28e17f72"},
    {"abc", AES_KIND_256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // Every kind but 1 takes the SHA-256 key.
    {"abc", 7, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // 55 bytes: the format's SHA-256 padding, not the published digest.
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", AES_KIND_256,
     "8dae2213be49843815e7ced67d8cbe7da18847dca23ed21b3ad0647012178096"},
};

TEST(EntryKey, KeyIsDigestOfPassword) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.password << "\" kind " << c.kind);
    EXPECT_TRUE(SameContext(Expanded(FromHex(c.key)), Derived(c.password, c.kind)));
  }
}

TEST(EntryKey, WriterKeyDecryptsWithReaderKey) {
  const std::string password = "correct horse";
  for (uint32_t kind : {AES_KIND_128, AES_KIND_256}) {
    SCOPED_TRACE(kind);
    AesEncryptContext encryption;
    ASSERT_EQ(1, DeriveEntryEncryptKey(password.data(), uint32_t(password.size()), kind,
                                       encryption));
    const Bytes original = RandomBytes(160, kind);
    // Both ciphers work in place, so the original is kept apart for the comparison. They report
    // success as 0, while the key derivations report it as 1.
    Bytes bytes = original;
    ASSERT_EQ(0, EncryptPacked(bytes.data(), uint32_t(bytes.size()), encryption));
    ASSERT_EQ(0, DecryptPacked(bytes.data(), uint32_t(bytes.size()), kind,
                               Derived(password, kind)));
    EXPECT_EQ(original, bytes);
  }
}

#if VZN_HAVE_ORACLES
TEST(EntryKey, AgreesWithOracleKeyAndCipher) {
  const std::string password = "An ordinary password, 33 bytes.";
  struct Case {
    uint32_t kind;
    const EVP_MD* digest;
    const EVP_CIPHER* cipher;
  };
  for (const Case& c : {Case{AES_KIND_128, EVP_md5(), EVP_aes_128_ecb()},
                        Case{AES_KIND_256, EVP_sha256(), EVP_aes_256_ecb()}}) {
    SCOPED_TRACE(c.kind);
    unsigned char key[EVP_MAX_MD_SIZE];
    unsigned keyLength = 0;
    // The raw digest serves as the key: MD5 gives the 16 bytes of AES-128, SHA-256 the 32 bytes of
    // AES-256.
    EVP_Digest(password.data(), password.size(), key, &keyLength, c.digest, nullptr);

    const Bytes plain = RandomBytes(16 * 20, c.kind);
    Bytes cipher(plain.size());
    EVP_CIPHER_CTX* oracle = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(oracle, c.cipher, nullptr, key, nullptr);
    // The plain text is 320 bytes, twenty whole blocks, so without padding the single update
    // yields all the cipher text and no final call is needed.
    EVP_CIPHER_CTX_set_padding(oracle, 0);
    int written = 0;
    EVP_EncryptUpdate(oracle, cipher.data(), &written, plain.data(), int(plain.size()));
    EVP_CIPHER_CTX_free(oracle);

    Bytes bytes = cipher;
    ASSERT_EQ(0, DecryptPacked(bytes.data(), uint32_t(bytes.size()), c.kind,
                               Derived(password, c.kind)));
    EXPECT_EQ(plain, bytes);
  }
}
#endif

}  // namespace
}  // namespace vzn
