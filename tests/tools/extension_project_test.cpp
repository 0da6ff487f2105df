// Extension packages in a project folder: the readable form builds the
// record the player reads, build, unpack, build gives the same bytes, and a
// package whose contents cannot be rebuilt stays raw.
#include <gtest/gtest.h>

#include "build/game_file_io.h"
#include "build/project.h"
#include "gamedata/game_data.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

// The ASSERT macros leave a function without a value, so a function that returns GameData has to
// use EXPECT. When ReadProject refuses the folder, the test is marked failed with the builder's
// message and goes on with whatever was filled in.
GameData Read(const fs::path& folder) {
  GameData game;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_TRUE(builder::ReadProject(folder, game, error, warnings)) << error;
  return game;
}

// A failed ASSERT here leaves only this function; the calling test still runs its next line.
void Write(const GameData& game, const fs::path& folder) {
  std::string error;
  ASSERT_TRUE(builder::WriteProject(game, folder, error)) << error;
}

const char kManifest[] = R"({
  "format": 1,
  "extension_packages": [
    {"name": "Pack\u00e9", "folder": "pk", "seed": 98765, "files": [
      {"file_name": "lib.so", "kind": "library", "data": "ext/lib.bin", "init": "p_init", "final": "",
       "functions": [
         {"name": "p_init", "convention": "stdcall", "arg_count": 0},
         {"name": "p_text", "external_name": "text", "arg_types": ["string", 2, "real", 7], "result": "string"},
         {"name": "p_any", "id": 40, "arg_count": -1, "convention": 3, "result": 5}],
       "constants": [{"name": "P_MAX", "value": "10"}]},
      {"file_name": "code.gml", "kind": "source", "data": "ext/code.gml",
       "functions": [{"name": "p_code"}]},
      {"file_name": "acts", "kind": "actions"},
      {"file_name": "empty.txt", "kind": "other"}]},
    {"name": "Second", "files": [{"file_name": "x", "kind": 9, "functions": [{"name": "s_f"}]}]}
  ],
  "rooms": [{"name": "r"}],
  "room_order": ["r"]
})";

TEST(ExtensionProject, ReadableFormBuildsThePackageRecord) {
  const fs::path dir = MakeTestFolder("ext_project");
  WriteTextTo(dir / "a/game.json", kManifest);
  // The length 6 is given because the text holds a zero byte, where a plain C string would end.
  // The literal is split after \x7f because E is itself a hex digit and would be drawn into the
  // escape.
  WriteTextTo(dir / "a/ext/lib.bin", std::string("\x7f" "ELF\0\x01", 6));
  WriteTextTo(dir / "a/ext/code.gml", "#define p_code\r\nreturn 1;");
  // Encoding and decoding again means the checks below see what the stored bytes say, not what the
  // reader left in memory.
  const GameData built = DecodeGameData(builder::EncodeGameData(Read(dir / "a")));
  ASSERT_EQ(built.ExtensionPackages.size(), 2u);
  const CExtensionPackage& p = built.ExtensionPackages[0];
  EXPECT_EQ(p.Name, "Pack\xE9");
  EXPECT_EQ(p.FolderName, "pk");
  ASSERT_EQ(p.Files.size(), 4u);
  EXPECT_EQ(p.Files[0].Kind, 1);
  EXPECT_EQ(p.Files[0].InitFunction, "p_init");
  ASSERT_EQ(p.Files[0].Functions.size(), 3u);
  const CExtensionFunction& text = p.Files[0].Functions[1];
  EXPECT_EQ(text.ExternalName, "text");
  EXPECT_EQ(text.Id, 1);  // ids count on from the previous function
  // No arg_count is given for this function, so the count comes from the four entries of
  // arg_types.
  EXPECT_EQ(text.ArgCount, 4);
  EXPECT_EQ(text.ArgTypes[0], 1);
  EXPECT_EQ(text.ArgTypes[3], 7);
  // Slot 4 lies past the four given types and holds the default, 2, the same number that "real"
  // stands for.
  EXPECT_EQ(text.ArgTypes[4], 2);
  EXPECT_EQ(text.ResultType, 1);
  // With no convention given the function gets 12, while "stdcall" gives 11 and the bare 3 of
  // p_any is kept as it is.
  EXPECT_EQ(text.CallConvention, 12);
  EXPECT_EQ(p.Files[0].Functions[0].CallConvention, 11);
  const CExtensionFunction& any = p.Files[0].Functions[2];
  EXPECT_EQ(any.Id, 40);
  EXPECT_EQ(any.ArgCount, -1);
  EXPECT_EQ(any.CallConvention, 3);
  EXPECT_EQ(any.ResultType, 5);
  EXPECT_EQ(p.Files[0].Constants.at(0).ValueText, "10");
  // The count runs on over file borders: p_any set 40, so p_code in the next file gets 41 and s_f
  // in the next package 42.
  EXPECT_EQ(p.Files[1].Functions.at(0).Id, 41);
  EXPECT_EQ(ExtensionContentsSeed(p), 98765);
  // One block for each file, in file order; the two files without "data" still hold their place
  // with an empty block.
  EXPECT_EQ(DecodeExtensionContents(p),
            (std::vector<std::vector<uint8_t>>{{0x7f, 'E', 'L', 'F', 0, 1},
                                               {'#', 'd', 'e', 'f', 'i', 'n', 'e', ' ', 'p', '_', 'c', 'o', 'd', 'e',
                                                '\r', '\n', 'r', 'e', 't', 'u', 'r', 'n', ' ', '1', ';'},
                                               {},
                                               {}}));
  // Defaults: a folder and seed of its own, ids going on across packages.
  const CExtensionPackage& second = built.ExtensionPackages[1];
  EXPECT_EQ(second.FolderName, "temp1");
  EXPECT_EQ(second.Files.at(0).Kind, 9);
  EXPECT_EQ(second.Files[0].Functions.at(0).Id, 42);
  // The manifest gives this package no seed, so the one the builder chose has to be stored where
  // the decoder finds it.
  EXPECT_NO_THROW(DecodeExtensionContents(second));

  // Build, unpack, build: the same bytes; unpack again: the same folder.
  const std::vector<uint8_t> first = builder::EncodeGameData(Read(dir / "a"));
  Write(DecodeGameData(first), dir / "b");
  const std::vector<uint8_t> again = builder::EncodeGameData(Read(dir / "b"));
  EXPECT_EQ(first, again);
  Write(DecodeGameData(again), dir / "c");
  // Folder a is not compared: it was written by hand, and unpacking need not choose the same file
  // names or layout.
  EXPECT_EQ(ReadTree(dir / "b"), ReadTree(dir / "c"));
  // The unpacked project holds the files as files, not a raw record.
  const std::map<std::string, std::string> tree = ReadTree(dir / "b");
  EXPECT_EQ(tree.count("raw/extension_packages/0.bin"), 0u);
  bool library = false;
  // Looks for the library by its bytes, so the test does not depend on the name unpacking gives
  // it.
  for (const auto& [path, bytes] : tree) library |= bytes == std::string("\x7f" "ELF\0\x01", 6);
  EXPECT_TRUE(library);
}

TEST(ExtensionProject, PackagesThatCannotBeRebuiltStayRaw) {
  // Contents that are not a seed and blocks (as made by another tool, or
  // damaged) are kept exactly.
  GameData game;
  // A project needs a room and a room order to be read back, so the game gets the smallest valid
  // pair.
  game.RoomOrder = {0};
  game.Rooms.Resize(1);
  game.Rooms.Set(0, "r", std::make_unique<CRoom>());
  CExtensionPackage p;
  p.Name = "odd";
  CExtensionFile& f = p.Files.emplace_back();
  f.Loaded = true;
  f.Kind = 1;
  p.Contents = {1, 2, 3, 0, 255};
  // The table takes a copy, which leaves p.Contents here to compare with at the end.
  game.ExtensionPackages.push_back(p);
  const fs::path dir = MakeTestFolder("ext_project_raw");
  Write(game, dir / "a");
  EXPECT_TRUE(fs::exists(dir / "a/raw/extension_packages/0.bin"));
  const std::vector<uint8_t> first = builder::EncodeGameData(Read(dir / "a"));
  EXPECT_EQ(DecodeGameData(first).ExtensionPackages.at(0).Contents, p.Contents);
}

}  // namespace
}  // namespace vorlan::test
