/*
 * Runs exports, searches and clean-up of included files against real folders, and checks the
 * private temp folder's life from creation to destruction. The IncludedFiles fixture makes a fresh
 * test folder the current directory, and Make ties a list of records to an exporter whose temp
 * folder is tmp and whose errors collect in errors_. Tests then read the disk and the records'
 * flags, because an export changes both. The TempFolder test stands apart from the fixture and
 * uses absolute paths.
 */
#include "startup/included_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "startup/temp_folder.h"
#include "support/run_process.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing export shows up as a failed
// comparison.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CDataFile Carried(const std::string& name, int kind) {
  CDataFile f;
  f.FileName = name;
  f.Stored = f.StoreInGame = true;
  f.Data = {'h', 'i'};
  f.ExportKind = kind;
  return f;
}

class IncludedFiles : public ::testing::Test {
 protected:
  // The old directory is saved before the change so that TearDown can restore it. Exports of kind
  // 2 and the relative paths in the tests both resolve against the new one.
  void SetUp() override {
    dir_ = test::MakeTestFolder("included_files");
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories("tmp");
  }
  void TearDown() override { fs::current_path(old_cwd_); }

  // The sink lambda captures nothing and reaches the fixture through its self pointer, so the
  // messages outlive the exporter.
  CIncludedFiles Make(std::vector<CDataFile>& files) {
    CIncludedFiles inc(files);
    inc.SetTempFolder(dir_ + "/tmp");
    inc.SetErrorSink([](void* self, const std::string& m) { static_cast<IncludedFiles*>(self)->errors_.push_back(m); },
                     this);
    return inc;
  }

  std::string dir_;
  fs::path old_cwd_;
  std::vector<std::string> errors_;
};

TEST_F(IncludedFiles, ExportKindsAndResults) {
  std::vector<CDataFile> files = {Carried("a.txt", 2), Carried("b.txt", 1), Carried("c.txt", 0), Carried("d.txt", 7),
                                  Carried("e.txt", 3)};
  // Neither out nor out/deep exists yet, so the export has to create both and treat the backslash
  // as a separator.
  files[4].ExportFolder = "out\\deep";
  CDataFile not_carried = Carried("f.txt", 2);
  not_carried.StoreInGame = false;
  not_carried.Data.clear();
  files.push_back(not_carried);
  CIncludedFiles inc = Make(files);
  struct Case {
    size_t index;
    bool result;
    const char* written;
  } cases[] = {
      {0, true, "a.txt"}, {1, true, "tmp/b.txt"}, {2, true, nullptr}, {3, false, nullptr},
      {4, true, "out/deep/e.txt"}, {5, false, nullptr},
  };
  // Kind 0 succeeds without writing, while the unknown kind 7 and the record without data fail.
  // None of them reports an error.
  for (const auto& c : cases) {
    EXPECT_EQ(inc.Export(files[c.index]), c.result) << c.index;
    if (c.written) EXPECT_EQ(Slurp(c.written), "hi") << c.index;
  }
  EXPECT_FALSE(fs::exists("f.txt"));
  // Freed after export: a second export has nothing left to write.
  EXPECT_FALSE(files[0].Stored);
  EXPECT_FALSE(inc.Export(files[0]));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(IncludedFiles, OverwriteAndFreeAfterExport) {
  std::ofstream("a.txt") << "old";
  std::vector<CDataFile> files = {Carried("a.txt", 2)};
  CIncludedFiles inc = Make(files);
  EXPECT_FALSE(inc.Export(files[0]));
  EXPECT_EQ(Slurp("a.txt"), "old");
  EXPECT_FALSE(files[0].Stored);  // released all the same

  // The failed export released the data, so the record must be filled again before the overwriting
  // case.
  files[0] = Carried("a.txt", 2);
  files[0].Overwrite = true;
  files[0].FreeAfterExport = false;
  EXPECT_TRUE(inc.Export(files[0]));
  EXPECT_EQ(Slurp("a.txt"), "hi");
  EXPECT_TRUE(files[0].Stored);
}

TEST_F(IncludedFiles, RemovesOnlyWhatThisRunWrote) {
  // The export of mine.txt is refused because the file exists, and RemoveAll must therefore not
  // count it as its own.
  std::ofstream("mine.txt") << "the player's own";
  std::vector<CDataFile> files = {Carried("mine.txt", 2), Carried("new.txt", 2), Carried("keep.txt", 2)};
  files[2].RemoveAtEnd = false;
  CIncludedFiles inc = Make(files);
  inc.ExtractAll();
  EXPECT_TRUE(fs::exists("new.txt"));
  inc.RemoveAll();
  EXPECT_EQ(Slurp("mine.txt"), "the player's own");
  EXPECT_FALSE(fs::exists("new.txt"));
  EXPECT_TRUE(fs::exists("keep.txt"));
}

TEST_F(IncludedFiles, NamesFromTheGameStayInTheirFolder) {
  // One name climbs out with a backslash, one is absolute and one has a drive letter.
  std::vector<CDataFile> files = {Carried("..\\escape.txt", 2), Carried("/tmp/abs.txt", 1), Carried("C:\\x.txt", 2)};
  CIncludedFiles inc = Make(files);
  for (auto& f : files) EXPECT_FALSE(inc.Export(f)) << f.FileName;
  EXPECT_FALSE(fs::exists("../escape.txt"));
}

TEST_F(IncludedFiles, SecureModeRefusals) {
  std::vector<CDataFile> files = {Carried("sub\\a.txt", 2), Carried("b.txt", 3)};
  CIncludedFiles inc = Make(files);
  inc.SetSecureMode(true);
  EXPECT_FALSE(inc.Export(files[0]));
  EXPECT_FALSE(inc.Export(files[1]));
  // The name is quoted as the record spells it, backslash included, and the order is that of the
  // two exports.
  EXPECT_EQ(errors_, (std::vector<std::string>{
                         "In secure mode you cannot export a data file to sub\\a.txt",
                         "In secure mode you cannot export a data file to an indicated directory."}));
}

TEST_F(IncludedFiles, FindIsCaseSensitive) {
  // A search that ignored case would stop at index 0 for the first lookup and find a match for the
  // second.
  std::vector<CDataFile> files = {Carried("Data.txt", 2), Carried("data.txt", 2)};
  CIncludedFiles inc = Make(files);
  EXPECT_EQ(inc.Find("data.txt"), 1);
  EXPECT_EQ(inc.Find("DATA.TXT"), -1);
}

TEST(TempFolder, PrivateFolderRemovedWithoutFollowingLinks) {
  std::string dir = test::MakeTestFolder("temp_folder");
  std::string outside = dir + "/outside";
  fs::create_directories(outside);
  std::ofstream(outside + "/precious.txt") << "x";
  // Only the text before the line break names the base folder, which does not exist yet.
  std::ofstream(dir + "/tempdir.txt") << dir + "/base\r\nignored";
  std::string made;
  {
    // The inner scope ends the object's life, and its destructor must delete the folder with the
    // link and file inside it.
    CTempFolder temp;
    ASSERT_TRUE(temp.Create(dir));
    made = temp.Path();
    EXPECT_EQ(made.rfind(dir + "/base/vn_ttt_", 0), 0u) << made;
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Deleting through this link would destroy precious.txt, so the link itself has to go and its
    // target stay.
    fs::create_directory_symlink(outside, made + "/link");
    std::ofstream(made + "/file.txt") << "y";
    std::string name = temp.TempFileName(".wav");
    EXPECT_EQ(name.rfind(made + "/a", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".wav");
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(outside + "/precious.txt"));
}

}  // namespace
}  // namespace vorlan
