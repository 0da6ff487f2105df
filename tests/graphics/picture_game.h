#pragma once
// Picture tests: a small game project written by the test (pictures made in
// code), built with vorlan-build, played headless by the real player with a
// screenshot at a fixed step, and the screenshot compared with a reference
// picture kept in tests/graphics/references/.
//
// VORLAN_UPDATE_REFERENCES=1 writes the screenshots as the new references
// (inspect them by eye before committing).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan::testing_gfx {

// A picture of w x h in one colour (A R G B).
TBitmap32 Solid(int32_t w, int32_t h, uint32_t argb);
// Squares of two colours, `cell` pixels wide.
TBitmap32 Checker(int32_t w, int32_t h, int32_t cell, uint32_t a, uint32_t b);

class PictureProject {
 public:
  explicit PictureProject(const std::string& name);

  // A text file of the project (code, JSON) and a PNG picture.
  void File(const std::string& path, const std::string& text);
  void Png(const std::string& path, const TBitmap32& image);
  // Manifest entries; each is the JSON of one list element.
  std::vector<std::string> Sprites, Backgrounds, Fonts, Objects, Rooms, Scripts;
  std::string Settings = "{}";
  // More manifest members, written as they stand ("\"debug_mode\": true").
  std::string ExtraManifest;
  // The game id (games that keep data in the user store under it should
  // not share it with other tests).
  int32_t GameId = 0;
  // An object with one code action per event: (event, number, code).
  struct Event {
    std::string Kind;
    int32_t Number = 0;
    std::string Code;
  };
  void Object(const std::string& name, const std::string& fieldsJson, const std::vector<Event>& events);
  // A room from the JSON of room.json.
  void Room(const std::string& name, const std::string& roomJson);

  // Builds the game into a bare data file; its path, or "" (with the
  // reason in the test's failures).
  std::string Build();
  // Builds the game and plays `steps` steps headless (--fast); the
  // screenshot after step `shotStep`. None (with the reason in the test's
  // failures) when something did not work.
  std::optional<TBitmap32> Shoot(int64_t steps, int64_t shotStep, const std::vector<std::string>& extraArgs = {});

  const std::string& Folder() const { return folder_; }
  // What the player printed on standard error in the last run.
  std::string LastStderr;

 private:
  std::string name_;
  std::string folder_;
};

// Compares with the reference of that name: every channel within
// `tolerance`, allowing `maxBadPixels` pixels beyond it. Writes the
// screenshot beside the test folder on failure for inspection.
void ExpectMatchesReference(const std::string& name, const TBitmap32& shot, int tolerance, int64_t maxBadPixels);

// What follows `marker` on each line of a game's stderr that holds it, in
// order: games in these tests report through show_error with a marker.
std::vector<std::string> MarkedLines(const std::string& stderrText, const std::string& marker);

}  // namespace vorlan::testing_gfx
