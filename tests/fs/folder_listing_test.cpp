/*
 * Fills a temporary folder, lists it with ForEachFolderItem and compares the names and kinds
 * reported. The listing calls Record for each match and hands it a Seen through the untyped
 * context pointer; Record's return value decides whether the listing goes on. The listing itself
 * returns true only when it ran to its end, so false covers both a visitor that stopped it and a
 * folder that could not be listed.
 */
#include "fs/folder_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "fs/temp_folder.h"

namespace vzn {
namespace {

using testing::TempFolder;

struct Seen {
  std::map<std::string, std::string> kinds;  // name: "file", "folder", "link", "folder link"
  // The default is never reached, so such a listing runs to its end.
  size_t stopAfter = SIZE_MAX;
};

bool Record(const FolderItem& item, void* context) {
  auto& seen = *static_cast<Seen*>(context);
  seen.kinds[item.name] = item.isLink ? (item.isFolder ? "folder link" : "link")
                                      : (item.isFolder ? "folder" : "file");
  if (item.isSpecial) seen.kinds[item.name] += " (special)";
  // The count includes the item just added. With stopAfter at 2 the first item gives 1 < 2 and
  // goes on, and the second gives 2 < 2 and stops.
  return seen.kinds.size() < seen.stopAfter;
}

class FolderListingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  // The temporary stream creates an empty file and closes it at the end of the statement.
  void MakeFile(const std::string& name) { std::ofstream(TempFolder::Native(folder_.Path(name))); }

  // Hands back the names with their kinds, and through complete, when given, whether the listing
  // reached its end.
  std::map<std::string, std::string> List(const char* pattern, bool* complete = nullptr) {
    Seen seen;
    const bool done = ForEachFolderItem(folder_.Path("").c_str(), pattern, Record, &seen);
    if (complete != nullptr) *complete = done;
    return seen.kinds;
  }

  TempFolder folder_;
};

using Kinds = std::map<std::string, std::string>;

TEST_F(FolderListingTest, ListsFilesAndFoldersWithoutDotNames) {
  bool complete = false;
  EXPECT_EQ(List("*.*", &complete), Kinds{});
  EXPECT_TRUE(complete) << "an empty folder is no failure";
  MakeFile("a.txt");
  MakeFile("README");
  // Only the entries "." and ".." are left out; a name that merely starts with a dot is listed
  // like the rest.
  MakeFile(".hidden");
  std::filesystem::create_directory(TempFolder::Native(folder_.Path("sub")));
  EXPECT_EQ(List("*.*", &complete), (Kinds{{"a.txt", "file"},
                                           {"README", "file"},
                                           {".hidden", "file"},
                                           {"sub", "folder"}}));
  EXPECT_TRUE(complete);
}

// As Windows matches: case ignored, and "*.*" takes names without a dot.
TEST_F(FolderListingTest, MatchesPatternsAsWindowsDoes) {
  for (const char* name : {"a.txt", "B.TXT", "c.dat", "README"}) MakeFile(name);
  struct Case {
    const char* pattern;
    std::set<std::string> names;
  };
  // "?.DAT" finds c.dat because the question mark takes one character and case does not count;
  // "read*" finds README for the same reason.
  const Case cases[] = {
      {"*.*", {"a.txt", "B.TXT", "c.dat", "README"}},
      {"*", {"a.txt", "B.TXT", "c.dat", "README"}},
      {"*.txt", {"a.txt", "B.TXT"}},
      {"?.DAT", {"c.dat"}},
      {"read*", {"README"}},
      {"none*", {}},
  };
  for (const Case& c : cases) {
    // Sets are compared because the order in which a folder yields its names is not fixed.
    std::set<std::string> names;
    for (const auto& item : List(c.pattern)) names.insert(item.first);
    EXPECT_EQ(names, c.names) << c.pattern;
  }
}

TEST_F(FolderListingTest, VisitorStopsTheListingAndMissingFoldersFail) {
  for (const char* name : {"a", "b", "c"}) MakeFile(name);
  Seen seen;
  seen.stopAfter = 2;
  EXPECT_FALSE(ForEachFolderItem(folder_.Path("").c_str(), "*.*", Record, &seen));
  // Only the number is checked, as which two of the three names come first depends on the file
  // system.
  EXPECT_EQ(seen.kinds.size(), 2u);
  Seen none;
  EXPECT_FALSE(ForEachFolderItem(folder_.Path("missing\\").c_str(), "*.*", Record, &none));
  // For a missing folder the visitor is not called at all.
  EXPECT_TRUE(none.kinds.empty());
}

#ifndef _WIN32
// Links are reported as links, whatever they point at, and never followed.
TEST_F(FolderListingTest, ReportsLinksAsLinks) {
  MakeFile("target.txt");
  std::filesystem::create_directory(TempFolder::Native(folder_.Path("dir")));
  std::filesystem::create_symlink("target.txt", TempFolder::Native(folder_.Path("to_file")));
  // A link to a folder is expected as plain "link", so isFolder is false for it and a walk that
  // descends into folders does not enter it.
  std::filesystem::create_directory_symlink("dir", TempFolder::Native(folder_.Path("to_dir")));
  std::filesystem::create_symlink("missing", TempFolder::Native(folder_.Path("dangling")));
  EXPECT_EQ(List("*.*"), (Kinds{{"target.txt", "file"},
                                {"dir", "folder"},
                                {"to_file", "link"},
                                {"to_dir", "link"},
                                {"dangling", "link"}}));
}

// A pipe blocks whoever reads it: it and links to it are marked, so that a
// walk that reads files passes them over.
TEST_F(FolderListingTest, MarksPipesAndLinksToThemAsSpecial) {
  MakeFile("plain");
  ASSERT_EQ(mkfifo(TempFolder::Native(folder_.Path("pipe")).c_str(), 0600), 0);
  // The link to the pipe is marked but the link to a plain file is not, so the mark depends on
  // what the link leads to. isLink still describes the link itself.
  std::filesystem::create_symlink("pipe", TempFolder::Native(folder_.Path("to_pipe")));
  std::filesystem::create_symlink("plain", TempFolder::Native(folder_.Path("to_plain")));
  EXPECT_EQ(List("*"), (Kinds{{"plain", "file"},
                              {"pipe", "file (special)"},
                              {"to_pipe", "link (special)"},
                              {"to_plain", "link"}}));
}
#endif

}  // namespace
}  // namespace vzn
