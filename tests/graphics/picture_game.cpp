/*
 * Turns a game described in memory into a project on disk, a built data file and finally a
 * screenshot. File, Png, Object and Room write under the `project` subfolder at once, and Object
 * and Room also queue manifest entries; Build joins the queued lists into game.json and runs the
 * builder, and Shoot calls Build before it starts the player. Everything a game needs must
 * therefore be added before Build or Shoot. Problems are recorded as gtest failures inside these
 * helpers, so callers of Build and Shoot check only for an empty result.
 */
#include "graphics/picture_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphics/png_io.h"
#include "support/run_process.h"

namespace vorlan::testing_gfx {

namespace fs = std::filesystem;

TBitmap32 Solid(int32_t w, int32_t h, uint32_t argb) {
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.At(x, y) = argb;
  return b;
}

// Integer division finds the square a pixel lies in, and the parity of the two indices picks the
// colour. With cell 4, pixel (5, 2) is in square (1, 0), the sum 1 is odd, so it gets `c`; the top
// left square gets `a`. `cell` must not be 0.
TBitmap32 Checker(int32_t w, int32_t h, int32_t cell, uint32_t a, uint32_t c) {
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.At(x, y) = ((x / cell + y / cell) % 2 == 0) ? a : c;
  return b;
}

PictureProject::PictureProject(const std::string& name)
    : name_(name), folder_(test::MakeTestFolder("picture_" + name)) {}

void PictureProject::File(const std::string& path, const std::string& text) {
  const fs::path p = fs::path(folder_) / "project" / path;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

void PictureProject::Png(const std::string& path, const TBitmap32& image) {
  const fs::path p = fs::path(folder_) / "project" / path;
  fs::create_directories(p.parent_path());
  // A failed ASSERT returns from this function only; the calling test runs on, already marked as
  // failed.
  ASSERT_TRUE(SavePng(p.string(), image)) << p;
}

void PictureProject::Object(const std::string& name, const std::string& fieldsJson,
                            const std::vector<Event>& events) {
  std::string json = "{";
  // `fieldsJson` holds bare members without braces or a trailing comma. The comma is added only
  // when there are some, since "{, " would not be valid JSON.
  if (!fieldsJson.empty()) json += fieldsJson + ", ";
  json += "\"events\": [";
  for (size_t i = 0; i < events.size(); ++i) {
    // Kind and number make the file name, for example objects/obj_probe/step_0.txt, so an object
    // may have just one event of each pair.
    const std::string file = "objects/" + name + "/" + events[i].Kind + "_" + std::to_string(events[i].Number) + ".txt";
    File(file, events[i].Code);
    if (i > 0) json += ", ";
    json += "{\"event\": \"" + events[i].Kind + "\", \"number\": " + std::to_string(events[i].Number) +
            ", \"actions\": [{\"code\": \"" + file + "\"}]}";
  }
  json += "]}";
  File("objects/" + name + "/object.json", json);
  Objects.push_back("{\"name\": \"" + name + "\", \"file\": \"objects/" + name + "/object.json\"}");
}

void PictureProject::Room(const std::string& name, const std::string& roomJson) {
  File("rooms/" + name + "/room.json", roomJson);
  Rooms.push_back("{\"name\": \"" + name + "\", \"file\": \"rooms/" + name + "/room.json\"}");
}

namespace {

std::string List(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ",\n  " : "") + items[i];
  return out + "]";
}

std::string FirstRoomName(const std::string& roomEntry) {
  // 9 is the length of the searched text, so `a` is the first letter of the name. This relies on
  // the exact spacing that Room writes into its entries.
  const size_t a = roomEntry.find("\"name\": \"") + 9;
  return roomEntry.substr(a, roomEntry.find('"', a) - a);
}

}  // namespace

std::string PictureProject::Build() {
  std::string order;
  // Rooms are ordered as the Room calls were made.
  for (size_t i = 0; i < Rooms.size(); ++i) order += (i > 0 ? ", \"" : "\"") + FirstRoomName(Rooms[i]) + "\"";
  File("game.json", "{\n\"format\": 1,\n\"game_id\": " + std::to_string(GameId) + ",\n\"settings\": " + Settings + ",\n\"sprites\": " + List(Sprites) +
                        ",\n\"backgrounds\": " + List(Backgrounds) + ",\n\"scripts\": " + List(Scripts) +
                        ",\n\"fonts\": " + List(Fonts) + ",\n\"objects\": " + List(Objects) +
                        ",\n\"rooms\": " + List(Rooms) + ",\n\"room_order\": [" + order + "]" +
                        (ExtraManifest.empty() ? "" : ",\n" + ExtraManifest) + "\n}\n");
  const std::string data = (fs::path(folder_) / "game.dat").string();
  test::ProcessResult built =
      test::RunProcess(VORLAN_BUILDER_PATH, {(fs::path(folder_) / "project").string(), "--data-only", "-o", data});
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(built.ExitStatus, 0) << built.Stderr;
  return built.ExitStatus == 0 ? data : std::string();
}

std::optional<TBitmap32> PictureProject::Shoot(int64_t steps, int64_t shotStep,
                                               const std::vector<std::string>& extraArgs) {
  const std::string data = Build();
  if (data.empty()) return std::nullopt;
  const std::string shot = (fs::path(folder_) / "shot.png").string();
  std::vector<std::string> args = {"--headless", "--fast", "--seed", "1", "--steps", std::to_string(steps),
                                   "--screenshot", std::to_string(shotStep) + ":" + shot};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // The data file goes last, after the caller's extra options.
  args.push_back(data);
  test::ProcessResult played = test::RunProcess(VORLAN_PLAYER_PATH, args);
  LastStderr = played.Stderr;
  EXPECT_EQ(played.ExitStatus, 0) << played.Stderr;
  TBitmap32 image;
  if (!LoadPng(shot, image)) {
    ADD_FAILURE() << "no screenshot from the player: " << played.Stderr;
    return std::nullopt;
  }
  return image;
}

void ExpectMatchesReference(const std::string& name, const TBitmap32& shot, int tolerance, int64_t maxBadPixels) {
  const fs::path ref = fs::path(VORLAN_SOURCE_DIR) / "tests" / "graphics" / "references" / (name + ".png");
  const char* update = std::getenv("VORLAN_UPDATE_REFERENCES");
  // In update mode nothing is compared: the reference is replaced and the test goes on.
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(SavePng(ref.string(), shot));
    return;
  }
  TBitmap32 want;
  ASSERT_TRUE(LoadPng(ref.string(), want)) << "missing reference " << ref;
  ASSERT_EQ(shot.Width(), want.Width()) << name;
  ASSERT_EQ(shot.Height(), want.Height()) << name;
  int64_t bad = 0;
  int firstX = -1, firstY = -1;
  for (int32_t y = 0; y < shot.Height(); ++y) {
    for (int32_t x = 0; x < shot.Width(); ++x) {
      const uint32_t a = shot.At(x, y), b = want.At(x, y);
      // Shifts 0, 8 and 16 visit blue, green and red; alpha is not compared. With tolerance 4,
      // channel values 100 and 104 match, 100 and 105 do not. The break counts a pixel once,
      // however many channels differ.
      for (int s = 0; s < 24; s += 8) {
        if (std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) > tolerance) {
          if (bad == 0) {
            firstX = x;
            firstY = y;
          }
          ++bad;
          break;
        }
      }
    }
  }
  if (bad > maxBadPixels) {
    const fs::path out = fs::path(VORLAN_TEST_TMP) / (name + ".actual.png");
    SavePng(out.string(), shot);
    ADD_FAILURE() << name << ": " << bad << " pixels differ by more than " << tolerance << " (first at " << firstX
                  << ", " << firstY << "); the screenshot is " << out;
  }
}

std::vector<std::string> MarkedLines(const std::string& stderrText, const std::string& marker) {
  std::vector<std::string> lines;
  std::istringstream in(stderrText);
  std::string line;
  while (std::getline(in, line)) {
    // Text before the marker is dropped, so a line ending in "mouse@script 325" gives "script
    // 325".
    const size_t at = line.find(marker);
    if (at != std::string::npos) lines.push_back(line.substr(at + marker.size()));
  }
  return lines;
}

}  // namespace vorlan::testing_gfx
