#include "cli/stub_location.h"

#include <cstdlib>
#include <vector>

#include "cli/command.h"
#include "cli/whole_file.h"
#include "fs/file.h"
#include "sys/environment.h"

// The build's own output folders, as the build configures them.
#ifndef VZN_STUB_POSIX
#define VZN_STUB_POSIX ""
#endif
#ifndef VZN_STUB_WINDOWS
#define VZN_STUB_WINDOWS ""
#endif
#ifndef VZN_STUB_WINDOWS_X64
#define VZN_STUB_WINDOWS_X64 ""
#endif
// Where an installation keeps the stubs, relative to its prefix (vzn itself
// is in the prefix's bin folder).
#ifndef VZN_STUB_INSTALL_DIR
#define VZN_STUB_INSTALL_DIR "lib/vzn"
#endif

namespace vzn::cli {
namespace {

struct NamedStub {
  const char* name;
  const char* fileName;   // in $VZN_STUB_DIR, the installed stub folder and beside vzn
  const char* buildPath;  // where the build writes it
  TextEncoding encoding;
  const char* howToBuild;
};

const NamedStub NAMED_STUBS[] = {
    {"posix", "vznsfx", VZN_STUB_POSIX, TextEncoding::Utf8, "build the native preset (target vznsfx) first"},
    {"windows", "vznsfx.exe", VZN_STUB_WINDOWS, TextEncoding::Windows1252, "build the mingw-i686 preset first"},
    {"windows-x64", "vznsfx-x64.exe", VZN_STUB_WINDOWS_X64, TextEncoding::Windows1252,
     "build the mingw-x64 preset first"},
};

std::string NativeFolderOfProgram() {
  char path[PATH_BUFFER_SIZE];
  if (!GetModulePath(path, sizeof path)) return std::string();
  const std::string program = path;
  const size_t slash = program.rfind('\\');
  return slash == std::string::npos ? std::string() : ToNativePath(program.substr(0, slash + 1));
}

std::string InFolder(const std::string& folder, const char* fileName) {
  if (folder.empty()) return std::string();
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + fileName : folder + "/" + fileName;
}

std::vector<std::string> Candidates(const NamedStub& stub) {
  const char* stubFolder = std::getenv("VZN_STUB_DIR");
  if (stubFolder != nullptr && stubFolder[0] != '\0') return {InFolder(stubFolder, stub.fileName)};
  // An installed vzn finds its own stubs before those of the tree it was
  // built in, which may still be there and older.
  std::vector<std::string> places;
  const std::string programFolder = NativeFolderOfProgram();
  if (!programFolder.empty()) {
    places.push_back(InFolder(programFolder + "../" VZN_STUB_INSTALL_DIR, stub.fileName));
    places.push_back(InFolder(programFolder, stub.fileName));
  }
  if (stub.buildPath[0] != '\0') places.push_back(stub.buildPath);
  return places;
}

Stub LoadNamed(const NamedStub& named) {
  Stub stub{std::string(), named.encoding};
  std::string looked;
  for (const std::string& place : Candidates(named)) {
    if (ReadWholeFile(place, &stub.image)) return stub;
    looked += (looked.empty() ? "'" : ", '") + place + "'";
  }
  if (looked.empty()) looked = "nothing: no place is known";
  throw CommandFailure{2, "no " + std::string(named.name) + " stub (looked for " + looked + "): " +
                              named.howToBuild + ", or set VZN_STUB_DIR"};
}

}  // namespace

Stub LoadStub(const std::string& value) {
  for (const NamedStub& named : NAMED_STUBS)
    if (value == named.name) return LoadNamed(named);
  Stub stub;
  if (!ReadWholeFile(value, &stub.image)) throw CommandFailure{2, "cannot read the stub '" + value + "'"};
  stub.encoding = stub.image.compare(0, 2, "MZ") == 0 ? TextEncoding::Windows1252 : TextEncoding::Utf8;
  return stub;
}

}  // namespace vzn::cli
