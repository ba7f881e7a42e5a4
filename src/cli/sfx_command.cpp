// vzn sfx: builds an installer: a stub program, the payload that it reads at
// start (language table and settings) and an archive made as create makes
// one. Whatever the stub could not run is refused before anything is written.
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "cli/archive_output.h"
#include "cli/command.h"
#include "cli/create_options.h"
#include "cli/installer_language.h"
#include "cli/option_cursor.h"
#include "cli/setup_program.h"
#include "cli/source_walk.h"
#include "cli/stub_location.h"
#include "cli/stub_resource_options.h"
#include "cli/system_text.h"
#include "fs/executable_file.h"
#include "fs/file.h"
#include "pack/installer/installer_encoding.h"
#include "pack/installer/payload_writer.h"
#include "pack/job/archive_job.h"

namespace vzn::cli {
namespace {

// ParseSfx fills this from the command line; an initial value here stands wherever its option is
// not given. RunSfx then changes settings in place before the installer's head is built from them.
struct SfxArguments {
  CreateOptions create;
  std::string installer;
  std::string stub = "windows";
  std::string language = "en";
  SfxSettingsValues settings;  // texts as given, in the system's code page
  StubResourceOptions resources;
  Arguments paths;
};

// Ties an option to the settings field that it fills, through a member pointer, and to the field's
// limit in bytes. TakeTextOption and EncodedSettings both walk the table, so one row makes a text
// parsed, encoded and measured. A text field without a row would reach the payload still in the
// system's code page.
struct TextOption {
  const char* name;
  std::string SfxSettingsValues::*field;
  int32_t limit;
};

const TextOption TEXT_OPTIONS[] = {
    {"--setup", &SfxSettingsValues::setupProgram, SHORT_TEXT_LIMIT},
    {"--watch", &SfxSettingsValues::watchName, SHORT_TEXT_LIMIT},
    {"--welcome", &SfxSettingsValues::welcomeText, SHORT_TEXT_LIMIT},
    {"--prompt", &SfxSettingsValues::promptText, PROMPT_TEXT_LIMIT},
    {"--prompt-caption", &SfxSettingsValues::promptCaption, SHORT_TEXT_LIMIT},
    {"--info", &SfxSettingsValues::infoText, SHORT_TEXT_LIMIT},
    {"--target-folder", &SfxSettingsValues::targetFolder, SHORT_TEXT_LIMIT},
    {"--run-command", &SfxSettingsValues::runCommand, SHORT_TEXT_LIMIT},
};

// promptStyle 0, 1 and 2 by name.
const char* const PROMPT_STYLES[] = {"ok", "yes-no", "ok-cancel"};
// ParsePromptStyle returns the index of a name as the style, so the order of the names is part of
// the format. The count also bounds the numeric form, 0 to 2.
constexpr int32_t PROMPT_STYLE_COUNT = sizeof PROMPT_STYLES / sizeof PROMPT_STYLES[0];
static_assert(PROMPT_STYLE_COUNT == 3, "the stub knows three prompt styles");

// Takes the whole text or nothing: from_chars skips no blanks and accepts no plus sign, and
// parsed.ptr must reach the end, so "2x" fails as "x2" does. A number too large for 64 bits comes
// back as an error in ec. The range is checked in 64 bits before the cast, so high must itself fit
// int32_t for the result to be exact.
int32_t ParseNumber(const std::string& text, const std::string& option, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || value < low || value > high)
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, option + " takes a number from " + std::to_string(low) + " to " +
                                          std::to_string(high)};
  return static_cast<int32_t>(value);
}

// Names are tried first, then numbers: "yes-no" and "1" both give 1, while "3" is refused by
// ParseNumber, whose message then lists the names as well.
int32_t ParsePromptStyle(const std::string& text) {
  for (int32_t style = 0; style < PROMPT_STYLE_COUNT; ++style)
    if (text == PROMPT_STYLES[style]) return style;
  return ParseNumber(text, "--prompt-style (or ok, yes-no, ok-cancel)", 0, PROMPT_STYLE_COUNT - 1);
}

// Reads the value only once a name has matched. On false the cursor's value is untouched, and the
// option can be offered to the next taker. An option given twice keeps its last value.
bool TakeTextOption(OptionCursor& cursor, SfxSettingsValues* settings) {
  for (const TextOption& option : TEXT_OPTIONS) {
    if (cursor.Name() != option.name) continue;
    settings->*option.field = cursor.Value();
    return true;
  }
  return false;
}

// True means that the option and its value, if it has one, are used up. False comes only from
// TakeTextOption, the last resort here, and lets ParseSfx go on to the stub resource and create
// options.
bool TakeSfxOption(OptionCursor& cursor, SfxArguments* parsed) {
  const std::string& name = cursor.Name();
  SfxSettingsValues& settings = parsed->settings;
  if (name == "-o" || name == "--output") {
    parsed->installer = cursor.Value();
  } else if (name == "--stub") {
    parsed->stub = cursor.Value();
  } else if (name == "--lang") {
    parsed->language = cursor.Value();
  } else if (name == "--mode") {
    settings.mode = ParseNumber(cursor.Value(), name, 0, INT32_MAX);
  } else if (name == "--prompt-style") {
    settings.promptStyle = ParsePromptStyle(cursor.Value());
  } else if (name == "--silent") {
    cursor.NoValue();
    settings.silent = 1;
  } else if (name == "--overwrite-silently") {
    cursor.NoValue();
    settings.overwriteSilently = 1;
  } else if (name == "--pass-exit-code") {
    cursor.NoValue();
    // Sets its own bit and leaves the others in the field as they are.
    settings.reservedC |= PASS_SETUP_EXIT_CODE;
  } else {
    return TakeTextOption(cursor, &settings);
  }
  return true;
}

// Each option is offered to three takers in turn, and the first that returns true has it. A name
// known to TakeSfxOption therefore hides the same name in the create options. Everything that is
// no option is a path to store. The checks for required options wait until the loop is done, so
// options may come in any order.
SfxArguments ParseSfx(const Arguments& args) {
  SfxArguments parsed;
  parsed.create.solid = true;  // an installer extracts every file
  OptionCursor cursor(args);
  while (cursor.Next()) {
    if (!cursor.IsOption()) parsed.paths.push_back(cursor.Name());
    else if (!TakeSfxOption(cursor, &parsed) && !TakeStubResourceOption(cursor, &parsed.resources) &&
             !TakeCreateOption(cursor, &parsed.create))
      cursor.Unknown();
  }
  FinishCreateOptions(&parsed.create);
  if (parsed.installer.empty() || parsed.paths.empty())
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "sfx needs -o INSTALLER and at least one PATH"};
  if (parsed.settings.setupProgram.empty())
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "sfx needs --setup PROGRAM: the installer starts it after extracting"};
  // With --mode 0, for example, --setup alone is refused, while --mode 2 passes without --watch.
  // RunSfx relies on this: an empty watchName beyond this point means mode 2.
  if (parsed.settings.mode != MODE_SETUP_PROGRAM && parsed.settings.watchName.empty())
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--mode " + std::to_string(parsed.settings.mode) +
                                          " needs --watch NAME: only mode 2 awaits the setup program by itself"};
  return parsed;
}

// Turns text from the system's code page into the stub's encoding by way of UTF-8. The texts of
// the settings and the stored names both pass through here. What names the option or file at the
// head of the error.
std::string InstallerText(const std::string& text, TextEncoding encoding, const std::string& what) {
  std::string encoded, error;
  if (!EncodeInstallerText(SystemTextToUtf8(text), encoding, &encoded, &error))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, what + ": " + error};
  return encoded;
}

// Works on a copy, because RunSfx still needs the texts in the system's code page to compare them
// with the names from the walk. The limit is checked after encoding, since it counts bytes: an é
// takes two bytes for a UTF-8 stub and one for a Windows-1252 stub.
SfxSettingsValues EncodedSettings(SfxSettingsValues settings, TextEncoding encoding) {
  for (const TextOption& option : TEXT_OPTIONS) {
    std::string& text = settings.*option.field;
    text = InstallerText(text, encoding, option.name);
    if (text.size() > static_cast<size_t>(option.limit))
      throw CommandFailure{RESULT_INVALID_ARGUMENTS, std::string(option.name) + ": " + std::to_string(text.size()) +
                                            " bytes in the installer's code page, at most " +
                                            std::to_string(option.limit)};
  }
  return settings;
}

// The reader finds the archive with one read of the file's first bytes:
// the stub and the payload ahead of the archive must leave its header room.
void CheckScanBudget(size_t stubSize, size_t payloadSize) {
  // A sum equal to the limit still passes; one that is 10 over is refused with "10 bytes too
  // many".
  const size_t needed = stubSize + payloadSize + ArchiveHeaderBlockSize();
  if (needed <= ARCHIVE_SCAN_LIMIT) return;
  throw CommandFailure{RESULT_INVALID_ARGUMENTS, "the archive must begin within the first " + std::to_string(ARCHIVE_SCAN_LIMIT) +
                                        " bytes of the installer: the stub takes " + std::to_string(stubSize) +
                                        " bytes, the payload ahead of the archive " + std::to_string(payloadSize) +
                                        " and the archive header " + std::to_string(ArchiveHeaderBlockSize()) + ", " +
                                        std::to_string(needed - ARCHIVE_SCAN_LIMIT) + " bytes too many"};
}

// Stub, payload header, language table and settings: everything that goes
// ahead of the archive.
std::string InstallerHead(const SfxArguments& parsed, const Stub& stub) {
  PayloadSpec payload;
  payload.stub = stub.image;
  payload.languageText = InstallerLanguageText(parsed.language, stub.encoding);
  payload.settings = EncodedSettings(parsed.settings, stub.encoding);
  std::string settings, head, error;
  // The encoded settings serve only to measure their size here; BuildInstaller gets the values in
  // payload.
  if (!EncodeSettings(payload.settings, &settings, &error)) throw CommandFailure{RESULT_INVALID_ARGUMENTS, error};
  // Counts the stub as PaddedStub returns it, not the bare image, and before the head is put
  // together.
  CheckScanBudget(PaddedStub(stub.image).size(), sizeof(SfxHeader) + payload.languageText.size() + settings.size());
  if (!BuildInstaller(payload, &head, &error)) throw CommandFailure{RESULT_INVALID_ARGUMENTS, error};
  return head;
}

}  // namespace

// Goes from cheap checks to costly ones: arguments, paths, stub, head, then the walk over the
// sources. WriteArchiveVolumes comes after all of them, so a refused program name or an oversized
// head leaves no installer behind.
int RunSfx(const Arguments& args) {
  SfxArguments parsed = ParseSfx(args);
  const std::string installer = OutputEnginePath(parsed.installer);
  RefuseOutputAmongInputs(installer, parsed.create.sourceFolder, parsed.paths);
  SfxSettingsValues& settings = parsed.settings;
  // Changes parsed.settings through the reference, so it must come before InstallerHead encodes
  // them and before CheckAmongFiles compares them.
  NormalizeProgram(&settings.setupProgram, "--setup", settings.mode);
  // An empty watchName is allowed in mode 2, but NormalizeProgram would refuse it as a missing
  // program name.
  if (!settings.watchName.empty()) NormalizeProgram(&settings.watchName, "--watch", settings.mode);

  Stub stub = LoadStub(parsed.stub);
  // Before the payload goes behind it, and so before an installer is signed.
  ApplyStubResourceOptions(parsed.resources, parsed.stub, &stub);
  ArchiveOutput output{installer, InstallerHead(parsed, stub), {}};
  const std::vector<SourceItem> items =
      WalkSources(parsed.paths, parsed.create.sourceFolder, LeaveOutOutput(installer, parsed.create.volumeSize > 0));
  // Needs the finished walk. Both sides are still in the system's code page here; the encoding
  // only decides whether case matters.
  CheckAmongFiles(settings.setupProgram, "--setup", settings.mode, items, stub.encoding);
  if (!settings.watchName.empty()) CheckAmongFiles(settings.watchName, "--watch", settings.mode, items, stub.encoding);

  const TextEncoding encoding = stub.encoding;
  // Stored names get the same encoding as the --setup and --watch texts, so a program that matched
  // above also matches once the stub reads both. A name that the code page cannot hold ends the
  // command with an error that shows it.
  output.storedName = [encoding](const std::string& name) {
    return InstallerText(name, encoding, "the name '" + name + "'");
  };
  WriteArchiveVolumes(parsed.create, items, output);
  if (!MarkExecutable(installer.c_str())) {
    DeletePath(installer.c_str());
    throw CommandFailure{5, "cannot make '" + parsed.installer + "' executable"};
  }
  return 0;
}

}  // namespace vzn::cli
