/*
 * Assembles installers with BuildInstaller and checks their layout byte by byte: the stub, zero
 * padding up to PAYLOAD_SCAN_START, the header, the language text, the encoded settings and the
 * archive. EncodeSettings is tested on its own and also supplies the expected settings block for
 * the layout test. The limit tests take the payload of ValidPayload, change one piece and check
 * whether the build is accepted.
 */
#include "pack/installer/payload_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vzn {
namespace {

// Accepted as it stands, so a case that changes one piece and is refused was refused for that
// piece.
PayloadSpec ValidPayload() {
  PayloadSpec payload;
  payload.stub = "MZ stub";
  payload.languageText = "[description]\n0=x\n";
  payload.settings.setupProgram = "setup.exe";
  payload.archive = "ARCHIVE";
  return payload;
}

TEST(PayloadWriter, LaysOutStubHeaderTextSettingsAndArchive) {
  const PayloadSpec payload = ValidPayload();
  std::string installer, error, settings;
  ASSERT_TRUE(BuildInstaller(payload, &installer, &error)) << error;
  ASSERT_TRUE(EncodeSettings(payload.settings, &settings, &error));

  EXPECT_EQ(installer.substr(0, payload.stub.size()), payload.stub);
  // The first byte behind the stub that is not zero must be the header's 'V', which proves both
  // the padding and the header's place.
  EXPECT_EQ(installer.find_first_not_of('\0', payload.stub.size()), static_cast<size_t>(PAYLOAD_SCAN_START));
  const std::string header = installer.substr(PAYLOAD_SCAN_START, sizeof(SfxHeader));
  // The last four bytes are the language text's length, little-endian: 14 bytes for the first line
  // and 4 for the second make 18, or 0x12.
  EXPECT_EQ(header, std::string("VZ5SFX\xCE\xB0\x01\x00\x05\x00\x00\x00\x12\x00\x00\x00", 18));
  const size_t textStart = PAYLOAD_SCAN_START + sizeof(SfxHeader);
  EXPECT_EQ(installer.substr(textStart, payload.languageText.size()), payload.languageText);
  // Taking the whole rest of the file also proves that nothing follows the archive.
  EXPECT_EQ(installer.substr(textStart + payload.languageText.size()), settings + payload.archive);
}

TEST(PayloadWriter, EncodesIntsAndLengthPrefixedTexts) {
  SfxSettingsValues values;
  values.mode = 2;
  values.reservedA = -1;
  values.promptCaption = "ab";
  values.reservedD = 0x01020304;
  std::string block, error;
  ASSERT_TRUE(EncodeSettings(values, &block, &error));
  // Starts with mode and reservedA as four bytes each, -1 being all ones. The length 2 stands
  // ahead of "ab", with no terminator behind it. The explicit 22 keeps the literal's zero bytes
  // from ending the string early.
  const std::string expectedStart("\x02\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0\x02\0\0\0ab\0\0\0\0", 22);
  EXPECT_EQ(block.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(block.substr(block.size() - 4), std::string("\x04\x03\x02\x01", 4));
  // Eight ints and nine texts, of which one holds two bytes.
  EXPECT_EQ(block.size(), 8u * 4 + 9u * 4 + 2);
}

// With a stub already past the scan start there is no padding, and the header follows the stub's
// last byte.
TEST(PayloadWriter, KeepsAStubLongerThanTheScanStart) {
  PayloadSpec payload = ValidPayload();
  payload.stub = std::string(PAYLOAD_SCAN_START + 5, 's');
  std::string installer, error;
  ASSERT_TRUE(BuildInstaller(payload, &installer, &error)) << error;
  EXPECT_EQ(installer.substr(payload.stub.size(), 6), "VZ5SFX");
}

TEST(PayloadWriter, AcceptsPiecesAtTheirLimitsAndRejectsAnythingBeyond) {
  // Behind a stub of this size the header ends one byte before PAYLOAD_SCAN_START +
  // PAYLOAD_SCAN_SIZE; one more stub byte is refused.
  const size_t largestStub = PAYLOAD_SCAN_START + PAYLOAD_SCAN_SIZE - sizeof(SfxHeader) - 1;
  SfxHeader foreign = MakeSfxHeader(1);
  const std::string stubWithHeader = PaddedStub("") + SfxHeaderBytes(foreign);
  // The accepted case uses the limit constants but the refused ones use plain numbers, so raising
  // a limit to 256 or 4096 makes a case here fail. The lambdas capture nothing, which lets them
  // convert to function pointers.
  const struct {
    const char* name;
    void (*change)(PayloadSpec*);
    bool accepted;
  } cases[] = {
      {"texts at their limits",
       [](PayloadSpec* s) {
         s->settings.promptCaption.assign(SHORT_TEXT_LIMIT, 'c');
         s->settings.promptText.assign(PROMPT_TEXT_LIMIT, 'p');
         s->settings.targetFolder.assign(SHORT_TEXT_LIMIT, 't');
         s->settings.reservedText.assign(SHORT_TEXT_LIMIT, 'r');
       },
       true},
      {"promptCaption over", [](PayloadSpec* s) { s->settings.promptCaption.assign(256, 'c'); }, false},
      {"promptText over", [](PayloadSpec* s) { s->settings.promptText.assign(4096, 'p'); }, false},
      {"infoText over", [](PayloadSpec* s) { s->settings.infoText.assign(256, 'i'); }, false},
      {"targetFolder over", [](PayloadSpec* s) { s->settings.targetFolder.assign(256, 't'); }, false},
      {"runCommand over", [](PayloadSpec* s) { s->settings.runCommand.assign(256, 'r'); }, false},
      {"welcomeText over", [](PayloadSpec* s) { s->settings.welcomeText.assign(256, 'w'); }, false},
      {"setupProgram over", [](PayloadSpec* s) { s->settings.setupProgram.assign(256, 's'); }, false},
      {"watchName over", [](PayloadSpec* s) { s->settings.watchName.assign(256, 'w'); }, false},
      {"reservedText over", [](PayloadSpec* s) { s->settings.reservedText.assign(256, 'r'); }, false},
      {"language text of 65535", [](PayloadSpec* s) { s->languageText.assign(65535, 'l'); }, true},
      {"language text of 65536", [](PayloadSpec* s) { s->languageText.assign(65536, 'l'); }, false},
      {"empty language text", [](PayloadSpec* s) { s->languageText.clear(); }, false},
  };
  for (const auto& c : cases) {
    PayloadSpec payload = ValidPayload();
    c.change(&payload);
    std::string installer, error;
    EXPECT_EQ(BuildInstaller(payload, &installer, &error), c.accepted) << c.name;
    // A refusal must give a message, and a success must leave the error empty.
    EXPECT_EQ(error.empty(), c.accepted) << c.name << ": " << error;
  }

  const struct {
    const char* name;
    std::string stub;
    bool accepted;
  } stubs[] = {
      {"largest stub the scan reaches past", std::string(largestStub, 's'), true},
      {"stub one byte larger", std::string(largestStub + 1, 's'), false},
      {"stub with a header of its own", stubWithHeader, false},
  };
  for (const auto& c : stubs) {
    PayloadSpec payload = ValidPayload();
    payload.stub = c.stub;
    std::string installer, error;
    EXPECT_EQ(BuildInstaller(payload, &installer, &error), c.accepted) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace vzn
