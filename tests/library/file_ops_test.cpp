/*
 * Tests file handling on two levels: the plain string functions that split, change and match file
 * names, which need no disk, and the built-in file functions, called by name through
 * LibraryFixture. The fixture makes a fresh folder the working folder, so relative names given to
 * std::filesystem and to a built-in meet in the same place. The disk tests lay out files with the
 * standard library or chmod and mkfifo, then act through the built-ins. Spelling the same name
 * with other letter case and with backslashes is deliberate, since the built-ins must find the
 * entry on disk anyway.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library/file_names.h"
#include "library/file_search.h"
#include "library_test_support.h"

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::ReadWholeFile;
using testing::S;
using testing::WriteWholeFile;

// In each row path and file joined give back the whole name. The dir column is the path without
// its last backslash, unless that backslash follows a drive colon or another backslash, or stands
// alone.
TEST(FileNames, PartsOfNames) {
  struct Case {
    const char* name;
    const char* file;
    const char* path;
    const char* dir;
    const char* drive;
    const char* ext;
  };
  const Case cases[] = {
      {"C:\\games\\save.dat", "save.dat", "C:\\games\\", "C:\\games", "C:", ".dat"},
      {"C:\\save.dat", "save.dat", "C:\\", "C:\\", "C:", ".dat"},  // a drive root keeps its backslash
      {"C:save.dat", "save.dat", "C:", "C:", "C:", ".dat"},
      {"save.dat", "save.dat", "", "", "", ".dat"},
      {"dir\\file", "file", "dir\\", "dir", "", ""},
      {"dir.d\\file", "file", "dir.d\\", "dir.d", "", ""},  // a dot in a folder is no extension
      {"a\\\\b", "b", "a\\\\", "a\\\\", "", ""},            // after another backslash it stays
      {"\\file.tar.gz", "file.tar.gz", "\\", "\\", "", ".gz"},
      {"\\\\server\\share\\dir\\f.txt", "f.txt", "\\\\server\\share\\dir\\", "\\\\server\\share\\dir",
       "\\\\server\\share", ".txt"},
      {"\\\\server\\share", "share", "\\\\server\\", "\\\\server", "\\\\server\\share", ""},
      {"\\\\server", "server", "\\\\", "\\\\", "\\\\server", ""},
      {"\\\\a\\", "", "\\\\a\\", "\\\\a", "\\\\a", ""},
      {"/unix/style.txt", "/unix/style.txt", "", "", "", ".txt"},  // only backslashes separate
      {"", "", "", "", "", ""},
      {"name.", "name.", "", "", "", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.file, FilenameName(c.name)) << c.name;
    EXPECT_EQ(c.path, FilenamePath(c.name)) << c.name;
    EXPECT_EQ(c.dir, FilenameDir(c.name)) << c.name;
    EXPECT_EQ(c.drive, FilenameDrive(c.name)) << c.name;
    EXPECT_EQ(c.ext, FilenameExt(c.name)) << c.name;
  }
  struct Change {
    const char* name;
    const char* ext;
    const char* result;
  };
  // The new extension replaces the text from the last dot on, so "a.b.c" with an empty extension
  // leaves "a.b". Without a dot after the last backslash it is appended, as for "dir.d\save".
  const Change changes[] = {
      {"save.dat", ".bak", "save.bak"},
      {"save", ".bak", "save.bak"},
      {"dir.d\\save", ".bak", "dir.d\\save.bak"},
      {"a.b.c", "", "a.b"},
      {"C:", ".x", "C:.x"},
  };
  for (const Change& c : changes) EXPECT_EQ(c.result, FilenameChangeExt(c.name, c.ext)) << c.name;
}

TEST(FileNames, Masks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // A question mark takes exactly one character, so "save?.sav" rejects "save10.sav", while "*.*"
  // accepts even a name without a dot. In the last row the stars can split the run of letters in a
  // great many ways before the missing c rules out a match, which punishes a matcher that tries
  // them all.
  const Case cases[] = {
      {"save1.sav", "*.sav", true},  {"SAVE1.SAV", "*.sav", true},   {"save1.sav", "save?.sav", true},
      {"save10.sav", "save?.sav", false}, {"noext", "*.*", true},   {"a.b", "*", true},
      {"abc", "a*c", true},          {"abbbc", "a*b*c", true},      {"ab", "a*c", false},
      {"", "*", true},               {"x", "", false},              {"aaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.match, MatchesMask(c.name, c.mask)) << c.name << " ~ " << c.mask;
}

class FileOps : public LibraryFixture {};

// The steps build on each other: files left by one block are the input of the next, so moving a
// block changes what the later ones prove.
TEST_F(FileOps, ExistsDeleteRenameCopy) {
  WriteWholeFile("a.txt", "A");
  std::filesystem::create_directory("Folder");
  EXPECT_EQ(1.0, Real("file_exists", {S("a.txt")}));
  EXPECT_EQ(1.0, Real("file_exists", {S("A.TXT")}));  // any letter case
  EXPECT_EQ(0.0, Real("file_exists", {S("Folder")}));  // a folder is no file
  EXPECT_EQ(1.0, Real("directory_exists", {S("folder")}));
  EXPECT_EQ(0.0, Real("directory_exists", {S("a.txt")}));

  // The folder on disk is "Folder". The copy must land there and not in a new "folder", which the
  // exact spelling in the next check would reveal.
  Call("file_copy", {S("a.txt"), S("folder\\b.txt")});
  EXPECT_EQ("A", ReadWholeFile("Folder/b.txt"));
  WriteWholeFile("c.txt", "C");
  Call("file_copy", {S("c.txt"), S("Folder\\B.TXT")});  // overwrites whatever its case
  EXPECT_EQ("C", ReadWholeFile("Folder/b.txt"));

  // Both contents are checked because a rename that overwrote its target would leave "A" in c.txt
  // and no a.txt.
  Call("file_rename", {S("a.txt"), S("c.txt")});  // the target exists: nothing happens
  EXPECT_EQ("A", ReadWholeFile("a.txt"));
  EXPECT_EQ("C", ReadWholeFile("c.txt"));
  Call("file_rename", {S("a.txt"), S("folder\\moved.txt")});
  EXPECT_FALSE(std::filesystem::exists("a.txt"));
  EXPECT_EQ("A", ReadWholeFile("Folder/moved.txt"));

  Call("file_delete", {S("FOLDER\\MOVED.TXT")});
  EXPECT_FALSE(std::filesystem::exists("Folder/moved.txt"));
  Call("file_delete", {S("Folder")});  // folders are not files
  EXPECT_TRUE(std::filesystem::is_directory("Folder"));
  Call("file_delete", {S("nothing")});
  Call("file_copy", {S("nothing"), S("x")});
  // Copying a file onto itself must keep its content; opening the target for writing first would
  // empty the source too.
  Call("file_copy", {S("c.txt"), S("c.txt")});
  EXPECT_EQ("C", ReadWholeFile("c.txt"));
  EXPECT_TRUE(TakeErrors().empty());  // failures are silent
}

TEST_F(FileOps, DirectoryCreateMakesParents) {
  Call("directory_create", {S("one\\two\\three")});
  EXPECT_TRUE(std::filesystem::is_directory("one/two/three"));
  EXPECT_EQ(1.0, Real("directory_exists", {S("ONE\\Two")}));
}

TEST_F(FileOps, FindWithAttributes) {
  WriteWholeFile("b.txt", "");
  WriteWholeFile("A.txt", "");
  WriteWholeFile(".hidden.txt", "");
  WriteWholeFile("c.dat", "");
  std::filesystem::create_directory("d.txt");
  // A named pipe is neither a regular file nor a folder, so it gives the search a special entry
  // that needs no extra rights to create. The sysfile row depends on it, hence the ASSERT.
  ASSERT_EQ(0, mkfifo("pipe.txt", 0600));
  // These values are bits that widen a search: ordinary files come back with or without them, and
  // each bit adds one kind of entry.
  const int hidden = 2, sysfile = 4, directory = 16;
  struct Case {
    const char* mask;
    int attr;
    std::vector<std::string> names;
  };
  // Order is part of the check: b.txt is created first, yet A.txt must be listed before it. With
  // the directory bit "*.*" also gives "." and "..", but not .hidden.txt, whose own bit is not
  // set.
  const std::vector<Case> cases = {
      {"*.txt", 0, {"A.txt", "b.txt"}},
      {"*.TXT", 0, {"A.txt", "b.txt"}},
      {"*.txt", hidden, {".hidden.txt", "A.txt", "b.txt"}},
      {"*.txt", directory, {"A.txt", "b.txt", "d.txt"}},
      {"*.txt", sysfile, {"A.txt", "b.txt", "pipe.txt"}},
      {"?.*", 0, {"A.txt", "b.txt", "c.dat"}},
      {"*.*", directory, {".", "..", "A.txt", "b.txt", "c.dat", "d.txt"}},
      {"*.none", 0, {}},
      {"d.txt\\*", 0, {}},
  };
  // The first call takes the mask and attributes, the later ones take nothing and continue the
  // same search. An empty string marks the end.
  for (const Case& c : cases) {
    std::vector<std::string> found;
    for (std::string name = Str("file_find_first", {S(c.mask), static_cast<double>(c.attr)}); !name.empty();
         name = Str("file_find_next"))
      found.push_back(name);
    EXPECT_EQ(c.names, found) << c.mask << " " << c.attr;
    // Past the end it keeps giving "".
    EXPECT_EQ("", Str("file_find_next"));
  }
  Call("file_find_close");
  EXPECT_EQ("", Str("file_find_next"));
}

// A search gives bare names without the folder and does not descend, so two.sav is missing from
// the results for "saves".
TEST_F(FileOps, FindInAFolder) {
  std::filesystem::create_directories("Saves/old");
  WriteWholeFile("Saves/one.sav", "");
  WriteWholeFile("Saves/old/two.sav", "");
  EXPECT_EQ("one.sav", Str("file_find_first", {S("saves\\*.sav"), 0.0}));
  EXPECT_EQ("", Str("file_find_next"));
  EXPECT_EQ("two.sav", Str("file_find_first", {S("saves\\OLD\\*.sav"), 0.0}));
  // A new search ends the old one.
  EXPECT_EQ("", Str("file_find_first", {S("nowhere\\*"), 0.0}));
  EXPECT_EQ("", Str("file_find_next"));
}

TEST_F(FileOps, Attributes) {
  WriteWholeFile("rw.txt", "");
  WriteWholeFile("ro.txt", "");
  chmod("ro.txt", 0444);
  WriteWholeFile(".h", "");
  std::filesystem::create_directory("dir");
  // Mode 0444 does not stop root from writing, so ro.txt then counts as writable and its expected
  // result falls from 1 to 0.
  const bool root = geteuid() == 0;  // root may write anything
  struct Case {
    const char* name;
    int attr;
    double result;
  };
  // The answer is 1 or 0 for the attributes asked about, not the bits themselves: a folder asked
  // for 16 gives 1. A missing file gives -1, which keeps it apart from a file without the
  // attribute, and asking for no bits gives 0.
  const Case cases[] = {
      {"rw.txt", 1, 0},  {"ro.txt", 1, root ? 0.0 : 1.0}, {"rw.txt", 32, 1}, {"rw.txt", 16, 0},
      {"dir", 16, 1},    {"dir", 1 | 2 | 32, 0},          {".h", 2, 1},      {"rw.txt", 2, 0},
      {"missing", 63, -1}, {"rw.txt", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.result, Real("file_attributes", {S(c.name), static_cast<double>(c.attr)})) << c.name << " " << c.attr;
}

}  // namespace
}  // namespace vorlan
