/*
 * Lays out an installer as one byte string. BuildInstaller pads the stub, checks the pieces and
 * stops at the first failure; *installer is written once all have passed, so an error leaves it
 * unchanged. The settings block carries no field names, just 4-byte integers and length-prefixed
 * texts, so its reader must take the fields in exactly the order EncodeSettings writes them.
 */
#include "pack/installer/payload_writer.h"

#include <cstring>
#include <utility>

namespace vzn {

namespace {

bool CheckLimit(const std::string& text, int32_t limit, const char* field, std::string* error) {
  if (text.size() <= static_cast<size_t>(limit)) return true;
  *error = std::string(field) + " is longer than " + std::to_string(limit) + " bytes";
  return false;
}

bool CheckTextLimits(const SfxSettingsValues& s, std::string* error) {
  // The rows refer to the caller's strings without copying them; the field name goes into the
  // error message.
  const struct {
    const std::string& text;
    int32_t limit;
    const char* field;
  } texts[] = {
      {s.promptCaption, SHORT_TEXT_LIMIT, "promptCaption"},
      {s.promptText, PROMPT_TEXT_LIMIT, "promptText"},
      {s.infoText, SHORT_TEXT_LIMIT, "infoText"},
      {s.targetFolder, SHORT_TEXT_LIMIT, "targetFolder"},
      {s.runCommand, SHORT_TEXT_LIMIT, "runCommand"},
      {s.welcomeText, SHORT_TEXT_LIMIT, "welcomeText"},
      {s.setupProgram, SHORT_TEXT_LIMIT, "setupProgram"},
      {s.watchName, SHORT_TEXT_LIMIT, "watchName"},
      {s.reservedText, SHORT_TEXT_LIMIT, "reservedText"},
  };
  for (const auto& t : texts)
    if (!CheckLimit(t.text, t.limit, t.field, error)) return false;
  return true;
}

// The locator takes the first header in its window: the stub must leave the
// window room for ours and must not hold one of its own there.
bool CheckStub(const std::string& padded, std::string* error) {
  const size_t windowEnd = static_cast<size_t>(PAYLOAD_SCAN_START) + PAYLOAD_SCAN_SIZE;
  // The header must end at least one byte before the window does, as equality is refused too.
  if (padded.size() + sizeof(SfxHeader) >= windowEnd) {
    *error = "the stub is too large: the payload would lie beyond the locator's search";
    return false;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(padded.data());
  // Tries every byte offset, aligned or not, that leaves room for a whole header. A stub that was
  // just padded up to the scan start has no such offset.
  for (size_t i = static_cast<size_t>(PAYLOAD_SCAN_START); i + sizeof(SfxHeader) <= padded.size(); ++i) {
    if (IsSfxHeader(bytes + i)) {
      *error = "the stub holds a payload header of its own";
      return false;
    }
  }
  return true;
}

bool CheckLanguageText(const std::string& text, std::string* error) {
  if (!text.empty() && text.size() <= static_cast<size_t>(LANGUAGE_TEXT_LIMIT)) return true;
  *error = "the language text must have 1 to " + std::to_string(LANGUAGE_TEXT_LIMIT) + " bytes";
  return false;
}

}  // namespace

std::string PaddedStub(const std::string& stub) {
  std::string padded = stub;
  if (padded.size() < static_cast<size_t>(PAYLOAD_SCAN_START)) padded.resize(PAYLOAD_SCAN_START, '\0');
  return padded;
}

SfxHeader MakeSfxHeader(int32_t languageTextLength) {
  SfxHeader header;
  std::memcpy(header.magic, SFX_MAGIC, sizeof SFX_MAGIC);
  header.stamp = SFX_STAMP;
  header.version = SFX_VERSION;
  header.languageTextLength = languageTextLength;
  return header;
}

// Copies the struct as it lies in memory, so its layout is the layout in the file.
std::string SfxHeaderBytes(const SfxHeader& header) {
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

void AppendInt(std::string* out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  // Lowest byte first whatever the host's order: 258 becomes 02 01 00 00 and -1 becomes FF FF FF
  // FF.
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>(bits >> shift & 0xFF));
}

void AppendText(std::string* out, const std::string& text) {
  // The length counts bytes, and no terminator follows the text.
  AppendInt(out, static_cast<int32_t>(text.size()));
  out->append(text);
}

bool EncodeSettings(const SfxSettingsValues& s, std::string* block, std::string* error) {
  // Checked before the block is cleared, so a text over its limit leaves *block as it was.
  if (!CheckTextLimits(s, error)) return false;
  block->clear();
  AppendInt(block, s.mode);
  AppendInt(block, s.reservedA);
  AppendInt(block, s.reservedB);
  AppendText(block, s.promptCaption);
  AppendText(block, s.promptText);
  AppendInt(block, s.promptStyle);
  AppendText(block, s.infoText);
  AppendText(block, s.targetFolder);
  AppendText(block, s.runCommand);
  AppendInt(block, s.overwriteSilently);
  AppendInt(block, s.silent);
  AppendText(block, s.welcomeText);
  AppendText(block, s.setupProgram);
  AppendText(block, s.watchName);
  AppendText(block, s.reservedText);
  AppendInt(block, s.reservedC);
  AppendInt(block, s.reservedD);
  return true;
}

bool BuildInstaller(const PayloadSpec& payload, std::string* installer, std::string* error) {
  std::string padded = PaddedStub(payload.stub);
  std::string settings;
  // The padded stub is checked, not the bare one, because its offsets are those of the finished
  // file.
  if (!CheckStub(padded, error) || !CheckLanguageText(payload.languageText, error) ||
      !EncodeSettings(payload.settings, &settings, error))
    return false;
  *installer = std::move(padded);
  // The settings start right behind the language text, so the header must carry that text's exact
  // byte count. The archive is appended without a length of its own.
  installer->append(SfxHeaderBytes(MakeSfxHeader(static_cast<int32_t>(payload.languageText.size()))));
  installer->append(payload.languageText);
  installer->append(settings);
  installer->append(payload.archive);
  return true;
}

}  // namespace vzn
