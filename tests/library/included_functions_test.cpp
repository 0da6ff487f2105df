/*
 * Tests the built-ins that export and discard files carried inside the game, using three entries
 * made by the fixture. The entries in files_ are shared between the tests and the library, so a
 * test can read Stored there to see whether a call released the data. Exports without a location
 * are looked for in the working folder, which is the temp folder as well.
 */
#include <gtest/gtest.h>

#include "library_test_support.h"
#include "startup/included_files.h"

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::ReadWholeFile;
using testing::S;

class IncludedFunctions : public LibraryFixture {
 protected:
  // The base SetUp must run first because it sets dir_, used below as the temp folder. The library
  // receives raw pointers to included_ and files_, so the fixture stays their owner.
  void SetUp() override {
    LibraryFixture::SetUp();
    files_.resize(3);
    Fill(files_[0], "Readme.txt", 2);
    Fill(files_[1], "none.txt", 0);
    files_[1].FreeAfterExport = false;
    Fill(files_[2], "keep.txt", 2);
    files_[2].FreeAfterExport = false;
    included_ = std::make_unique<CIncludedFiles>(files_);
    included_->SetTempFolder(dir_);
    lib().IncludedFiles = included_.get();
    lib().IncludedFileList = &files_;
  }
  // Every entry holds the two bytes "ok". FreeAfterExport keeps its default here, and SetUp clears
  // it for the second and third entries.
  static void Fill(CDataFile& f, const char* name, int kind) {
    f.FileName = name;
    f.Stored = f.StoreInGame = true;
    f.Data = {'o', 'k'};
    f.ExportKind = kind;
  }
  std::vector<CDataFile> files_;
  std::unique_ptr<CIncludedFiles> included_;
};

TEST_F(IncludedFunctions, UnknownNamesAndTheirLetterCase) {
  struct Case {
    const char* function;
    std::initializer_list<RValue> args;
    const char* message;
  };
  // Names of included files must match in letter case, unlike names of files on disk: the entry is
  // "Readme.txt", so "readme.txt" is unknown.
  const Case cases[] = {
      {"export_include_file", {S("readme.txt")}, "Trying to export non-existing file."},
      {"export_include_file", {S("other")}, "Trying to export non-existing file."},
      {"export_include_file_location", {S("README.TXT"), S("x.txt")}, "Trying to export non-existing file."},
      {"discard_include_file", {S("readme.txt")}, "Trying to discard non-existing file."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0.0, Real(c.function, c.args)) << c.function;
    EXPECT_EQ(std::vector<std::string>{c.message}, TakeErrors()) << c.function;
  }
  // A refused call must have no side effect: no file written, and the data of the similarly named
  // entry still held.
  EXPECT_FALSE(std::filesystem::exists("x.txt"));
  EXPECT_TRUE(files_[0].Stored);
  // Without included files at all, every name is unknown.
  lib().IncludedFiles = nullptr;
  Call("export_include_file", {S("Readme.txt")});
  EXPECT_EQ(std::vector<std::string>{"Trying to export non-existing file."}, TakeErrors());
}

TEST_F(IncludedFunctions, ExportReleasesTheDataOnce) {
  Call("export_include_file", {S("Readme.txt")});
  EXPECT_EQ("ok", ReadWholeFile("Readme.txt"));
  EXPECT_FALSE(files_[0].Stored);
  // Removing the first export lets the next check tell a second write from a leftover file.
  std::filesystem::remove("Readme.txt");
  Call("export_include_file", {S("Readme.txt")});  // the data is gone: nothing to write
  EXPECT_FALSE(std::filesystem::exists("Readme.txt"));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(IncludedFunctions, ExportToALocation) {
  // Even a file with no export of its own, and its data stays.
  std::filesystem::create_directory("out");
  Call("export_include_file_location", {S("none.txt"), S("out\\copy.txt")});
  EXPECT_EQ("ok", ReadWholeFile("out/copy.txt"));
  EXPECT_TRUE(files_[1].Stored);
  // This entry loses its data after a plain export, as the test above shows, but an export to a
  // location leaves it stored.
  Call("export_include_file_location", {S("Readme.txt"), S("out\\r.txt")});
  EXPECT_EQ("ok", ReadWholeFile("out/r.txt"));
  EXPECT_TRUE(files_[0].Stored);
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(IncludedFunctions, DiscardThenExportWritesNothing) {
  // A discarded entry is still known by name, so the exports below write nothing and also raise no
  // message about a non-existing file.
  Call("discard_include_file", {S("keep.txt")});
  EXPECT_FALSE(files_[2].Stored);
  Call("export_include_file", {S("keep.txt")});
  Call("export_include_file_location", {S("keep.txt"), S("loc.txt")});
  EXPECT_FALSE(std::filesystem::exists("keep.txt"));
  EXPECT_FALSE(std::filesystem::exists("loc.txt"));
  Call("discard_include_file", {S("keep.txt")});  // twice is fine
  EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
}  // namespace vorlan
