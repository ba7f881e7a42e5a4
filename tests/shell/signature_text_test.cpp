/*
 * Checks the text that FormatSignatureText makes from the language table's signature entry, using
 * a template with bars so that each of the four inserts can be told apart.
 */
#include "shell/signature_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/shell_test_support.h"
#include "sys/date_format.h"

namespace vzn {
namespace {

TEST(SignatureTextTest, NamesTheProgramTheLocalDateAndTimeAndTheSigner) {
  testing::TempFolder folder;
  ASSERT_TRUE(folder.Ready());
  LanguageTable table;
  ASSERT_TRUE(
      testing::LoadLanguageTableFrom(folder, table, testing::MakeLanguageText({{TEXT_SIGNATURE, "%s|%s|%s|%s"}})));
  const char ownPath[] = "C:\\Downloads\\setup.exe";
  SignatureInfo signature = {};
  signature.verified = 1;
  // A fixed time; the expected date and time come from the same local formatters, so the test does
  // not depend on the time zone.
  signature.signedAt = 133000000000000000ull;
  char date[PATH_BUFFER_SIZE], time[PATH_BUFFER_SIZE];
  ASSERT_TRUE(FormatLocalDate(signature.signedAt, date, sizeof date));
  ASSERT_TRUE(FormatLocalTime(signature.signedAt, false, time, sizeof time));

  std::strcpy(signature.signerName, "Signer Ltd");
  char text[SIGNATURE_TEXT_SIZE];
  FormatSignatureText(table, ownPath, signature, text);
  // Only the part of ownPath after the last backslash is shown, so setup.exe appears without its
  // folder.
  EXPECT_EQ(text, std::string("setup.exe|") + date + "|" + time + "|Signer Ltd");

  // A name that fills its buffer without an end is cut there.
  std::memset(signature.signerName, 'n', sizeof signature.signerName);
  FormatSignatureText(table, ownPath, signature, text);
  EXPECT_EQ(text, std::string("setup.exe|") + date + "|" + time + "|" + std::string(PATH_CAPACITY, 'n'));
}

}  // namespace
}  // namespace vzn
