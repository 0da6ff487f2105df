// The parts of extension packages that need no running game: how the
// contents of a package are stored, how a source file splits into its
// functions, and which file names may be written.
#include <gtest/gtest.h>

#include "extensions/extensions.h"
#include "gamedata/extension_record.h"
#include "gamedata/stream.h"

namespace vorlan {
namespace {

using Sections = std::vector<std::pair<std::string, std::string>>;

TEST(ExtensionSource, SplitsAtDefineLines) {
  struct Case {
    const char* text;
    Sections want;
  };
  const Case cases[] = {
      {"#define a\r\nreturn 1;\r\n#define  b \r\nx = 2;\r\nreturn x;",
       {{"a", "return 1;"}, {"b", "x = 2;\r\nreturn x;"}}},
      // Lines before the first section are not part of any.
      {"// notes\r\n#define f\r\nreturn 3;\r\n", {{"f", "return 3;\r\n"}}},
      // The name is what follows the seven characters, trimmed; an empty
      // section is still one.
      {"#definexyz\r\n#define\r\nbody", {{"xyz", ""}, {"", "body"}}},
      // Only lines that start with it begin a section.
      {"#define g\r\n  #define h\r\nreturn 4;", {{"g", "  #define h\r\nreturn 4;"}}},
      // Bare CR and bare LF end lines too.
      {"#define u\nreturn 5;\n#define v\rreturn 6;", {{"u", "return 5;"}, {"v", "return 6;"}}},
      {"no sections at all", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitSourceSections(c.text), c.want) << c.text;
}

TEST(ExtensionSource, OnlyPlainNamesAreWritten) {
  for (const char* name : {"lib.so", "My File.dll", "temp123", "a..b"}) EXPECT_TRUE(IsPlainFileName(name)) << name;
  for (const char* name : {"", ".", "..", "../x", "..\\x", "sub/x.so", "sub\\x", "C:x", "/etc/passwd", "a\nb"})
    EXPECT_FALSE(IsPlainFileName(name)) << name;
}

CExtensionPackage PackageOfKinds(std::initializer_list<int32_t> kinds) {
  CExtensionPackage p;
  for (int32_t kind : kinds) {
    CExtensionFile& f = p.Files.emplace_back();
    f.Loaded = true;
    f.Kind = kind;
  }
  return p;
}

TEST(ExtensionContents, EncodeAndDecodeAreInverse) {
  CExtensionPackage p = PackageOfKinds({extension_kind::kLibrary, extension_kind::kActions, extension_kind::kSource,
                                        extension_kind::kOther});
  const std::vector<std::vector<uint8_t>> files = {{0, 1, 2, 255}, {9, 9}, {'#', 'd'}, {}};
  EncodeExtensionContents(p, 4242, files);
  EXPECT_EQ(ExtensionContentsSeed(p), 4242);
  // The action library carries nothing, so it reads back empty.
  EXPECT_EQ(DecodeExtensionContents(p), (std::vector<std::vector<uint8_t>>{{0, 1, 2, 255}, {}, {'#', 'd'}, {}}));
  // Three blocks follow the seed; they are scrambled except for the byte
  // right after the seed.
  CStream plain;
  plain.WriteInteger(4242);
  for (size_t i : {0, 2, 3}) plain.WriteCompressedBlock(CStream(files[i]));
  ASSERT_EQ(p.Contents.size(), plain.Size());
  EXPECT_EQ(p.Contents[4], plain.Bytes()[4]);
  EXPECT_NE(std::vector<uint8_t>(p.Contents.begin() + 5, p.Contents.end()),
            std::vector<uint8_t>(plain.Bytes().begin() + 5, plain.Bytes().end()));
}

TEST(ExtensionContents, DamagedContentsThrow) {
  CExtensionPackage p = PackageOfKinds({extension_kind::kLibrary, extension_kind::kOther});
  EncodeExtensionContents(p, 7, {{1, 2, 3}, {4}});
  CExtensionPackage cut = p;
  cut.Contents.resize(cut.Contents.size() - 3);
  EXPECT_ANY_THROW(DecodeExtensionContents(cut));
  CExtensionPackage seedOnly = p;
  seedOnly.Contents.resize(2);
  EXPECT_ANY_THROW(ExtensionContentsSeed(seedOnly));
  // A file more than the contents hold.
  CExtensionPackage more = p;
  more.Files.push_back(more.Files[0]);
  EXPECT_ANY_THROW(DecodeExtensionContents(more));
}

}  // namespace
}  // namespace vorlan
