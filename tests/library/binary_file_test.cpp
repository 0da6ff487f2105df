/*
 * Calls the file_bin_* script functions by name and checks what they return, the errors they raise
 * and the bytes that end up on disk. The number returned by file_bin_open is the id that later
 * calls take, and a refused call shows up as a text in TakeErrors. Taking the errors also clears
 * them, so a test can expect exactly one message after a failing call. ReadWholeFile and
 * WriteWholeFile work on the files directly, which keeps the checks independent of the functions
 * under test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "library_test_support.h"

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::ReadWholeFile;
using testing::S;
using testing::WriteWholeFile;

class BinaryFiles : public LibraryFixture {};

TEST_F(BinaryFiles, WriteSeekReadBack) {
  double f = Real("file_bin_open", {S("data.bin"), 2.0});
  ASSERT_EQ(1.0, f);
  // Worked out: 256 wraps to 0, -1 to 255, 65.4 becomes 65, and halves go to the even neighbour,
  // so 2.5 gives 2 and 3.5 gives 4.
  for (double b : {0.0, 255.0, 256.0, -1.0, 65.4, 2.5, 3.5})  // low 8 bits of the rounded value
    Call("file_bin_write_byte", {f, b});
  EXPECT_EQ(7.0, Real("file_bin_size", {f}));
  EXPECT_EQ(7.0, Real("file_bin_position", {f}));
  // Position 1 skips the first byte, so the six reads below end exactly at the size of 7.
  Call("file_bin_seek", {f, 1.0});
  std::vector<double> bytes;
  for (int i = 0; i < 6; ++i) bytes.push_back(Real("file_bin_read_byte", {f}));
  EXPECT_EQ((std::vector<double>{255, 0, 255, 65, 2, 4}), bytes);
  EXPECT_TRUE(TakeErrors().empty());
  // At the end of the file a read returns 0, which a stored zero byte does too; the error text
  // tells them apart.
  EXPECT_EQ(0.0, Real("file_bin_read_byte", {f}));
  EXPECT_EQ(std::vector<std::string>{"Error reading byte."}, TakeErrors());
  Call("file_bin_close", {f});
  // The length has to be given, since the text starts with a zero byte and would otherwise be
  // taken as empty.
  EXPECT_EQ(std::string("\x00\xff\x00\xff\x41\x02\x04", 7), ReadWholeFile("data.bin"));
}

TEST_F(BinaryFiles, OpeningKeepsAndCreates) {
  WriteWholeFile("keep.bin", "abc");
  // Mode 7 is outside the 0 to 2 used elsewhere and still opens the file.
  for (double mode : {0.0, 1.0, 2.0, 7.0}) {
    double f = Real("file_bin_open", {S("keep.bin"), mode});
    EXPECT_EQ(3.0, Real("file_bin_size", {f})) << mode;   // never truncated
    EXPECT_EQ(0.0, Real("file_bin_position", {f})) << mode;
    Call("file_bin_close", {f});
  }
  // A missing file is created empty, even for reading.
  double f = Real("file_bin_open", {S("new.bin"), 0.0});
  EXPECT_GT(f, 0.0);
  EXPECT_TRUE(std::filesystem::exists("new.bin"));
  EXPECT_EQ(0.0, Real("file_bin_size", {f}));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(BinaryFiles, ModesLimitReadingAndWriting) {
  WriteWholeFile("m.bin", "xy");
  double r = Real("file_bin_open", {S("m.bin"), 0.0});
  Call("file_bin_write_byte", {r, 1.0});
  EXPECT_EQ(std::vector<std::string>{"Error writing byte."}, TakeErrors());
  double w = Real("file_bin_open", {S("m.bin"), 1.0});
  Call("file_bin_read_byte", {w});
  EXPECT_EQ(std::vector<std::string>{"Error reading byte."}, TakeErrors());
  // The refused read did not move the position, so 90, the letter Z, replaces the x at position 0.
  Call("file_bin_write_byte", {w, 90.0});
  // The write must be visible through the other id while both are still open.
  EXPECT_EQ(90.0, Real("file_bin_read_byte", {r}));  // both see the same file
  EXPECT_EQ("Zy", ReadWholeFile("m.bin"));
}

TEST_F(BinaryFiles, RewriteEmpties) {
  WriteWholeFile("r.bin", "hello");
  double f = Real("file_bin_open", {S("r.bin"), 2.0});
  // Moving away from the start first makes the later position of 0 prove that rewriting resets it.
  Call("file_bin_seek", {f, 3.0});
  Call("file_bin_rewrite", {f});
  EXPECT_EQ(0.0, Real("file_bin_size", {f}));
  EXPECT_EQ(0.0, Real("file_bin_position", {f}));
  Call("file_bin_write_byte", {f, 33.0});
  Call("file_bin_close", {f});
  EXPECT_EQ("!", ReadWholeFile("r.bin"));
  double ro = Real("file_bin_open", {S("r.bin"), 0.0});
  Call("file_bin_rewrite", {ro});
  EXPECT_EQ(std::vector<std::string>{"Error rewriting file."}, TakeErrors());
  EXPECT_EQ("!", ReadWholeFile("r.bin"));
  // A negative position is refused even though this mode allows seeking.
  Call("file_bin_seek", {ro, -1.0});
  EXPECT_EQ(std::vector<std::string>{"Error seeking."}, TakeErrors());
}

TEST_F(BinaryFiles, UnopenedIds) {
  struct Case {
    const char* function;
    std::initializer_list<RValue> args;
    const char* message;
  };
  // Nothing has been opened here, so 1 and 2 are unused ids, while 0, -3, 33 and 40 lie outside
  // the 1 to 32 that can be handed out.
  const Case cases[] = {
      {"file_bin_rewrite", {1.0}, "Trying to rewrite unopened file."},
      {"file_bin_close", {1.0}, "Trying to close unopened file."},
      {"file_bin_close", {40.0}, "Trying to close unopened file."},
      {"file_bin_position", {1.0}, "File is not opened."},
      {"file_bin_size", {0.0}, "File is not opened."},
      {"file_bin_seek", {33.0, 0.0}, "File is not opened."},
      {"file_bin_read_byte", {-3.0}, "File is not opened."},
      {"file_bin_write_byte", {2.0, 1.0}, "File is not opened."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0.0, Real(c.function, c.args)) << c.function;
    EXPECT_EQ(std::vector<std::string>{c.message}, TakeErrors()) << c.function;
  }
}

TEST_F(BinaryFiles, ThirtyThirdOpenFails) {
  for (int i = 1; i <= 32; ++i) EXPECT_EQ(i, Real("file_bin_open", {S("b" + std::to_string(i)), 1.0}));
  EXPECT_EQ(-1.0, Real("file_bin_open", {S("b33"), 1.0}));
  EXPECT_EQ(std::vector<std::string>{"Cannot open another file (maximum exceeded)."}, TakeErrors());
  // The limit has to be checked before the file is created, or a failed open would leave an empty
  // file behind.
  EXPECT_FALSE(std::filesystem::exists("b33"));
  // Text files have their own 32.
  EXPECT_EQ(1.0, Real("file_text_open_write", {S("t")}));
  Call("file_bin_close", {12.0});
  // With the other 31 ids still in use, the one just freed is handed out again.
  EXPECT_EQ(12.0, Real("file_bin_open", {S("b12"), 1.0}));
}

TEST_F(BinaryFiles, OpenFailure) {
  std::filesystem::create_directory("dir");
  EXPECT_EQ(-1.0, Real("file_bin_open", {S("dir"), 0.0}));
  EXPECT_EQ(std::vector<std::string>{"Error opening binary file."}, TakeErrors());
  // Opening creates a missing file but not a missing folder.
  EXPECT_EQ(-1.0, Real("file_bin_open", {S("missing_folder\\x.bin"), 1.0}));
  EXPECT_EQ(std::vector<std::string>{"Error opening binary file."}, TakeErrors());
}

TEST_F(BinaryFiles, BackslashNamesReachSubfolders) {
  std::filesystem::create_directory("Saves");
  // The folder is found although its name differs in case, on top of the backslash.
  double f = Real("file_bin_open", {S("saves\\slot.bin"), 1.0});
  Call("file_bin_write_byte", {f, 7.0});
  Call("file_bin_close", {f});
  EXPECT_EQ("\x07", ReadWholeFile("Saves/slot.bin"));
}

}  // namespace
}  // namespace vorlan
