/*
 * Collects the options that change a Windows stub's icon and version details, then applies them to
 * the stub's image in memory. TakeStubResourceOption only records values; files are read and texts
 * checked in ApplyStubResourceOptions, once the stub is loaded. It must run before the image is
 * copied into the installer's head, or the changes would be lost.
 */
#include "cli/stub_resource_options.h"

#include "cli/command.h"
#include "cli/system_text.h"
#include "cli/whole_file.h"
#include "pack/installer/icon_file.h"
#include "pack/installer/stub_resources.h"
#include "pack/installer/version_block.h"

namespace vzn::cli {
namespace {

const char DEFAULT_PRODUCT[] = "VZN Installer";

// An unreadable file is failure 2, as for a missing stub; a readable one that is no usable icon is
// a usage error.
std::vector<IconImage> ReadIcon(const std::string& path) {
  std::string bytes, error;
  if (!ReadWholeFile(path, &bytes)) throw CommandFailure{2, "cannot read the icon '" + path + "'"};
  std::vector<IconImage> images;
  if (!ReadIconFile(bytes, &images, &error)) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--icon " + path + ": " + error};
  return images;
}

// Builds the whole block even when one option is given: --company alone still gets the default
// product and VZN_VERSION.
std::string VersionBlock(const StubResourceOptions& options) {
  VersionTexts texts;
  texts.product = options.product.empty() ? DEFAULT_PRODUCT : SystemTextToUtf8(options.product);
  texts.version = options.productVersion.empty() ? VZN_VERSION : SystemTextToUtf8(options.productVersion);
  texts.company = SystemTextToUtf8(options.company);
  std::string block, error;
  uint16_t parts[4];
  // Parsed only as a check, ahead of the block, so that a bad number is blamed on
  // --product-version; parts is not used further.
  if (!ParseVersionNumber(texts.version, parts, &error)) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--product-version: " + error};
  if (!BuildVersionBlock(texts, &block, &error)) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--product, --company: " + error};
  return block;
}

}  // namespace

bool TakeStubResourceOption(OptionCursor& cursor, StubResourceOptions* options) {
  const std::string& name = cursor.Name();
  if (name == "--icon") {
    options->icon = cursor.Value();
    if (options->icon.empty()) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--icon needs a file name"};
  } else if (name == "--product") {
    options->product = cursor.Value();
    // Recorded apart from the text, so an empty --product still asks for a new block, with the
    // default name.
    options->versionGiven = true;
  } else if (name == "--product-version") {
    options->productVersion = cursor.Value();
    options->versionGiven = true;
  } else if (name == "--company") {
    options->company = cursor.Value();
    options->versionGiven = true;
  } else {
    return false;
  }
  // Keeps the first option for error messages; it also tells ApplyStubResourceOptions that there
  // is something to do.
  if (options->firstGiven.empty()) options->firstGiven = name;
  return true;
}

void ApplyStubResourceOptions(const StubResourceOptions& options, const std::string& stubName, Stub* stub) {
  // Without any of these options the stub stays byte for byte as loaded, and one that is no
  // Windows program is accepted.
  if (options.firstGiven.empty()) return;
  if (stub->image.compare(0, 2, "MZ") != 0)
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, options.firstGiven + " applies to Windows stubs only, and the stub '" +
                                          stubName + "' is no Windows program"};
  // Only the parts flagged here are to be replaced, so --icon alone asks for no new version block.
  StubResourceChanges changes;
  if (!options.icon.empty()) {
    changes.replaceIcon = true;
    changes.icon = ReadIcon(options.icon);
  }
  if (options.versionGiven) {
    changes.replaceVersion = true;
    changes.versionBlock = VersionBlock(options);
  }
  std::string error;
  if (!RewriteStubResources(&stub->image, changes, &error))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "the stub '" + stubName + "' cannot take " + options.firstGiven + ": " + error};
}

}  // namespace vzn::cli
