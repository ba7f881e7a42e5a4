/*
 * Checks how HeaderDecryption turns an encrypted header block into plain text and where it gets
 * the password. The tests encrypt a known 16-byte text, decrypt it in place and compare the
 * buffer. Each fixture has one decryption object, so a password taken in one call serves the next
 * until a forced prompt or Clear. A return of 1 means the bytes were decrypted, 0 that no password
 * was to be had.
 */
#include "archive/header_decryption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/block_fixture.h"
#include "archive/reader_fixture.h"
#include "sys/result_code.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::PasswordScript;

// Cipher bytes of a 16-byte plain text under password, without the length prefix.
Bytes CipherOf(const Bytes& plain, const std::string& password) {
  // DecryptHeaderBlock takes the length as an argument, so the two bytes before the cipher must
  // go.
  const Bytes framed = testing::Encrypted(plain, password);
  return Bytes(framed.begin() + 2, framed.end());
}

class HeaderDecryptionTest : public ::testing::Test {
 protected:
  void UsePasswords(std::vector<std::string> answers) {
    script.answers = std::move(answers);
    callbacks.onDirectoryPassword = {&PasswordScript::Answer, &script};
  }

  const Bytes plain = Bytes{'p', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't', ' ', 'b', 'l', 'o', 'c', 'k'};
  ExtractCallbacks callbacks{};
  PasswordScript script;
  char archivePath[PATH_BUFFER_SIZE] = "folder\\sub\\setup.exe";
  // Members are built in declaration order, so callbacks and archivePath must stay above.
  // UsePasswords fills callbacks later, and the prompt must still be found.
  HeaderDecryption decryption{callbacks, archivePath};
  int32_t resultCode = 0;
};

TEST_F(HeaderDecryptionTest, AsksOnceAndKeepsThePasswordForLaterBlocks) {
  UsePasswords({"secret"});
  for (int block = 0; block < 3; ++block) {
    Bytes buffer = CipherOf(plain, "secret");
    ASSERT_EQ(decryption.DecryptHeaderBlock(buffer.data(), 16, 0, resultCode), 1);
    EXPECT_EQ(buffer, plain);
  }
  EXPECT_EQ(script.calls, 1u);
  // calls counts answers given, fileNames counts prompts shown; both at 1 rule out a declined
  // extra prompt.
  ASSERT_EQ(script.fileNames.size(), 1u);
  EXPECT_EQ(script.fileNames[0], "setup.exe");
  EXPECT_EQ(script.previous[0], "");
  EXPECT_EQ(resultCode, 0);
}

TEST_F(HeaderDecryptionTest, ForcedPromptOffersTheEnteredPasswordAndTakesTheNewOne) {
  UsePasswords({"wrong", "right"});
  Bytes buffer = CipherOf(plain, "right");
  ASSERT_EQ(decryption.DecryptHeaderBlock(buffer.data(), 16, 0, resultCode), 1);
  // A wrong password still returns 1, and the difference shows in the bytes alone.
  EXPECT_NE(buffer, plain);
  buffer = CipherOf(plain, "right");
  ASSERT_EQ(decryption.DecryptHeaderBlock(buffer.data(), 16, 1, resultCode), 1);
  EXPECT_EQ(buffer, plain);
  ASSERT_EQ(script.previous.size(), 2u);
  EXPECT_EQ(script.previous[1], "wrong");
  EXPECT_STREQ(decryption.currentDirectoryPassword, "right");
}

TEST_F(HeaderDecryptionTest, NoPasswordToBeHadStopsWith2926AndLeavesTheBytes) {
  // The first round has no callback, the second has one with no answers; both must end alike.
  for (bool withCallback : {false, true}) {
    if (withCallback) UsePasswords({});
    resultCode = 0;
    Bytes buffer = CipherOf(plain, "x");
    const Bytes before = buffer;
    EXPECT_EQ(decryption.DecryptHeaderBlock(buffer.data(), 16, 0, resultCode), 0);
    EXPECT_EQ(resultCode, RESULT_STOPPED);
    EXPECT_EQ(buffer, before);
  }
}

TEST_F(HeaderDecryptionTest, AGivenPasswordIsUsedWithoutAPromptUntilCleared) {
  decryption.SetPassword("known");
  Bytes buffer = CipherOf(plain, "known");
  ASSERT_EQ(decryption.DecryptHeaderBlock(buffer.data(), 16, 0, resultCode), 1);
  EXPECT_EQ(buffer, plain);
  decryption.Clear();
  EXPECT_STREQ(decryption.enteredDirectoryPassword, "");
  EXPECT_STREQ(decryption.currentDirectoryPassword, "");
  // No callback is set in this test, so after Clear there is nobody to ask.
  buffer = CipherOf(plain, "known");
  EXPECT_EQ(decryption.DecryptHeaderBlock(buffer.data(), 16, 0, resultCode), 0);
  EXPECT_EQ(resultCode, RESULT_STOPPED);
}

TEST_F(HeaderDecryptionTest, AnAnswerFillingTheWholeBufferIsCutToThePathCapacity) {
  callbacks.onDirectoryPassword = {[](void*, const char*, char* buffer, const char*) {
                                     // Fills the last byte too, so the answer has no terminator of
                                     // its own.
                                     std::memset(buffer, 'k', PATH_BUFFER_SIZE);
                                     return 1;
                                   },
                                   nullptr};
  const std::string password(PATH_CAPACITY, 'k');
  Bytes buffer = CipherOf(plain, password);
  ASSERT_EQ(decryption.DecryptHeaderBlock(buffer.data(), 16, 0, resultCode), 1);
  EXPECT_EQ(std::strlen(decryption.currentDirectoryPassword), static_cast<size_t>(PATH_CAPACITY));
  EXPECT_EQ(buffer, plain);
}

TEST_F(HeaderDecryptionTest, AStoredLengthOf13DecryptsTwoWholeBlocks) {
  decryption.SetPassword("pw");
  Bytes buffer = CipherOf(plain, "pw");
  // 13 is rounded up to 16, two blocks of 8 bytes, so the whole text comes back.
  ASSERT_EQ(decryption.DecryptHeaderBlock(buffer.data(), 13, 0, resultCode), 1);
  EXPECT_EQ(buffer, plain);
}

}  // namespace
}  // namespace vzn
