/*
 * Checks what secure mode refuses and what it leaves working. The fixture switches the mode on and
 * prepares one file in a subfolder and one beside it; the tests then call script functions and
 * compare results, queued errors and the files on disk. In these cases changes are accepted for
 * bare file names and the game's own registry key, while paths, foreign keys and program starts
 * are refused. Reading through a path stays allowed but must not create a file.
 */
#include <gtest/gtest.h>

#include "library_test_support.h"
#include "startup/included_files.h"

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::S;
using testing::WriteWholeFile;

class SecureMode : public LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    lib().SecureMode = true;
    // The folder has to exist: without it a write to sub/a.bin could fail for that reason alone,
    // and the missing file would prove nothing.
    std::filesystem::create_directory("sub");
    WriteWholeFile("sub/in.txt", "x");
    WriteWholeFile("here.txt", "x");
  }
};

TEST_F(SecureMode, RefusalsNameWhatWasRefused) {
  struct Case {
    const char* function;
    // The argument arrays live as long as the local array cases, which is initialised in place.
    // Copied into a std::vector<Case>, these lists would be left dangling.
    std::initializer_list<RValue> args;
    const char* message;
    double result;
  };
  // Either slash makes a name a path. A path on one side is enough to refuse a rename, and
  // file_copy is refused for its source although that is only read. The openers listed with -1
  // return that on refusal, the other functions 0. Messages are compared exactly, including the
  // differing "secure" and "Secure".
  const Case cases[] = {
      {"file_bin_open", {S("sub\\a.bin"), 1.0}, "In secure mode you cannot write file sub\\a.bin", -1},
      {"file_bin_open", {S("sub/a.bin"), 2.0}, "In secure mode you cannot write file sub/a.bin", -1},
      {"file_text_open_write", {S("sub\\a.txt")}, "In secure mode you cannot write file sub\\a.txt", -1},
      {"file_text_open_append", {S("sub/in.txt")}, "In secure mode you cannot append to file sub/in.txt", -1},
      {"file_open_write", {S("C:\\a.txt")}, "In secure mode you cannot write file C:\\a.txt", 0},
      {"file_open_append", {S("..\\a.txt")}, "In secure mode you cannot append to file ..\\a.txt", 0},
      {"file_delete", {S("sub\\in.txt")}, "In Secure mode you cannot delete file sub\\in.txt", 0},
      {"file_rename", {S("here.txt"), S("sub\\b.txt")},
       "In Secure mode you cannot rename file here.txt into sub\\b.txt", 0},
      {"file_rename", {S("sub/in.txt"), S("b.txt")}, "In Secure mode you cannot rename file sub/in.txt into b.txt",
       0},
      {"file_copy", {S("sub/in.txt"), S("c.txt")}, "In Secure mode you cannot copy file sub/in.txt to c.txt", 0},
      {"directory_create", {S("sub\\deeper")}, "In Secure mode you cannot create directory sub\\deeper", 0},
      {"execute_program", {S("true"), S(""), 1.0}, "In Secure mode you cannot execute program true", 0},
      {"execute_shell", {S("doc.txt"), S("")}, "In Secure mode you cannot execute program doc.txt", 0},
      {"registry_write_string_ext", {S("Software\\Other"), S("n"), S("v")},
       "In Secure mode you cannot write registry entries in Software\\Other", 0},
      {"registry_write_real_ext", {S("Software\\Other"), S("n"), 1.0},
       "In Secure mode you cannot write registry entries in Software\\Other", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, Real(c.function, c.args)) << c.function;
    // Taken in each turn, so that exactly one message is expected per call and none carries over
    // to the next case.
    EXPECT_EQ(std::vector<std::string>{c.message}, TakeErrors()) << c.function;
  }
  // Nothing was written, moved or removed.
  EXPECT_FALSE(std::filesystem::exists("sub/a.bin"));
  EXPECT_FALSE(std::filesystem::exists("sub/a.txt"));
  EXPECT_FALSE(std::filesystem::exists("sub/b.txt"));
  EXPECT_FALSE(std::filesystem::exists("b.txt"));
  EXPECT_FALSE(std::filesystem::exists("c.txt"));
  EXPECT_FALSE(std::filesystem::exists("sub/deeper"));
  EXPECT_TRUE(std::filesystem::exists("sub/in.txt"));
  EXPECT_TRUE(std::filesystem::exists("here.txt"));
  // The contents count too: a refused append, copy or rename must leave the file as it was.
  EXPECT_EQ("x", testing::ReadWholeFile("sub/in.txt"));
  EXPECT_EQ("", lib().Registry.ReadString(StoreRoot::CurrentUser, "Software\\Other", "n"));
}

TEST_F(SecureMode, BareNamesAndReadingStillWork) {
  double f = Real("file_text_open_write", {S("plain.txt")});
  // Handles of opened files are above 0, so this rules out the -1 of a refusal.
  EXPECT_GT(f, 0.0);
  Call("file_text_close", {f});
  f = Real("file_text_open_read", {S("sub\\in.txt")});  // reading through a path is fine
  EXPECT_GT(f, 0.0);
  f = Real("file_bin_open", {S("sub\\in.txt"), 0.0});  // so is a binary file to read
  EXPECT_GT(f, 0.0);
  // Each step feeds a later one: the copy is renamed, and the renamed file is deleted at the end.
  Call("file_copy", {S("here.txt"), S("copy.txt")});
  Call("file_rename", {S("copy.txt"), S("moved.txt")});
  Call("directory_create", {S("newdir")});
  Call("registry_write_string", {S("own"), S("key")});  // the game's own key
  EXPECT_EQ("key", Str("registry_read_string", {S("own")}));
  Call("ini_open", {S("s.ini")});
  Call("ini_write_string", {S("a"), S("b"), S("c")});
  EXPECT_TRUE(TakeErrors().empty());
  EXPECT_TRUE(std::filesystem::exists("moved.txt"));
  EXPECT_TRUE(std::filesystem::is_directory("newdir"));
  EXPECT_TRUE(std::filesystem::exists("s.ini"));
  Call("file_delete", {S("moved.txt")});
  EXPECT_FALSE(std::filesystem::exists("moved.txt"));
}

TEST_F(SecureMode, ReadingBinaryFileThroughAPathCreatesNothing) {
  // Opening to read would create a missing file; in secure mode it must
  // not, wherever the path leads.
  for (const char* name : {"sub\\missing.bin", "sub/missing.bin", "..\\outside.bin"}) {
    // Mode 0 is reading. The message is the general opening error, not a refusal, since the path
    // is permitted and only the file is missing.
    EXPECT_EQ(-1.0, Real("file_bin_open", {S(name), 0.0})) << name;
    EXPECT_EQ(std::vector<std::string>{"Error opening binary file."}, TakeErrors()) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("sub/missing.bin"));
  EXPECT_FALSE(std::filesystem::exists("../outside.bin"));
  // A bare name is still created, as outside secure mode.
  EXPECT_GT(Real("file_bin_open", {S("local.bin"), 0.0}), 0.0);
  EXPECT_TRUE(std::filesystem::exists("local.bin"));
}

TEST_F(SecureMode, IncludedFileToALocation) {
  std::vector<CDataFile> files(1);
  files[0].FileName = "data.txt";
  // The file is present in the game with one byte of data, so the refusal cannot come from a
  // missing file.
  files[0].Stored = files[0].StoreInGame = true;
  files[0].Data = {'d'};
  CIncludedFiles included(files);
  // The library gets plain pointers to these locals, which must stay alive through the call.
  lib().IncludedFiles = &included;
  lib().IncludedFileList = &files;
  // The target is a bare name and is refused all the same, unlike the target of file_copy above.
  Call("export_include_file_location", {S("data.txt"), S("elsewhere.txt")});
  EXPECT_EQ(std::vector<std::string>{"In secure mode you cannot export a file to a location."}, TakeErrors());
  EXPECT_FALSE(std::filesystem::exists("elsewhere.txt"));
}

}  // namespace
}  // namespace vorlan
