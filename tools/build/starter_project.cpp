/*
 * Writes a small playable project into a new folder: the text files come from a table built into
 * the program, and the two sprite pictures are drawn in memory and saved as PNG. The texts refer
 * to one another and to the pictures by relative path, so a path changed in one place must be
 * changed in the others too. Writing stops at the first failure and leaves the files already
 * written in place.
 */
#include "build/starter_project.h"

#include <fstream>

#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

// One text file of the project: its path relative to the project folder, with forward slashes, and
// its whole content.
struct StarterFile {
  const char* Path;
  const char* Text;
};

// Every file is meant to be read and changed: comments say what each part
// does and where to go next.
const StarterFile kFiles[] = {
    {"game.json", R"({
  "format": 1,
  "game_id": 1,
  "settings": {"ShowProgressBar": false},
  "constants": [
    {"name": "MOVE_SPEED", "value": "4"}
  ],
  "sprites": [
    {"name": "spr_player", "strip": "sprites/spr_player.png", "origin": [16, 16]},
    {"name": "spr_coin", "strip": "sprites/spr_coin.png", "origin": [8, 8]}
  ],
  "scripts": [
    {"name": "scr_keep_inside", "file": "scripts/scr_keep_inside.txt"}
  ],
  "objects": [
    {"name": "obj_player", "file": "objects/obj_player/object.json"},
    {"name": "obj_coin", "file": "objects/obj_coin/object.json"},
    {"name": "obj_score", "file": "objects/obj_score/object.json"}
  ],
  "rooms": [
    {"name": "room_main", "file": "rooms/room_main/room.json"}
  ],
  "room_order": ["room_main"]
}
)"},
    {"scripts/scr_keep_inside.txt", R"(// scr_keep_inside(margin): keeps the calling instance at least margin
// pixels inside the room. Scripts take their arguments as argument0,
// argument1, ...
x = max(argument0, min(room_width - argument0, x));
y = max(argument0, min(room_height - argument0, y));
)"},
    {"objects/obj_player/object.json", R"({"sprite": "spr_player", "events": [
  {"event": "step", "actions": [{"code": "objects/obj_player/step.txt"}]}
]}
)"},
    {"objects/obj_player/step.txt", R"(// The arrow keys move the player.
if (keyboard_check(vk_left)) x -= MOVE_SPEED;
if (keyboard_check(vk_right)) x += MOVE_SPEED;
if (keyboard_check(vk_up)) y -= MOVE_SPEED;
if (keyboard_check(vk_down)) y += MOVE_SPEED;
scr_keep_inside(16);

// Touching a coin scores and sends the coin somewhere else.
var coin;
coin = instance_place(x, y, obj_coin);
if (coin != noone) {
  score += 10;
  with (coin) {
    x = 32 + random(room_width - 64);
    y = 32 + random(room_height - 64);
  }
}
)"},
    {"objects/obj_coin/object.json", R"({"sprite": "spr_coin", "events": [
  {"event": "step", "actions": [{"code": "objects/obj_coin/step.txt"}]}
]}
)"},
    {"objects/obj_coin/step.txt", R"(// A slow spin, to catch the eye.
image_angle += 3;
)"},
    {"objects/obj_score/object.json", R"({"depth": -100, "events": [
  {"event": "draw", "actions": [{"code": "objects/obj_score/draw.txt"}]}
]}
)"},
    {"objects/obj_score/draw.txt", R"(// The score, top left, over everything else (depth -100).
draw_set_color(c_white);
draw_text(8, 8, "Score: " + string(score));
draw_text(8, room_height - 24, "Arrow keys move");
)"},
    {"rooms/room_main/room.json", R"({"caption": "My Vorlan game", "width": 480, "height": 360, "speed": 30,
 "background_color": 4210752,
 "instances": [
   {"object": "obj_score", "x": 0, "y": 0},
   {"object": "obj_player", "x": 240, "y": 180},
   {"object": "obj_coin", "x": 360, "y": 180}
 ]}
)"},
};

// Pixels are 0xAARRGGBB.
TBitmap32 Disc(int32_t size, uint32_t inside, uint32_t rim) {
  TBitmap32 image(size, size);
  // The centre lies between pixels when the size is even. For size 16, c is 7.5 and r is 8:
  // squared distances up to 36 are inside and up to 64 are rim. Pixel (7, 0) has 56.5 and becomes
  // rim; the corner (0, 0) has 112.5 and is left as the new bitmap has it.
  const double c = (size - 1) / 2.0, r = size / 2.0;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      double d2 = (x - c) * (x - c) + (y - c) * (y - c);
      if (d2 <= (r - 2) * (r - 2))
        image.At(x, y) = inside;
      else if (d2 <= r * r)
        image.At(x, y) = rim;
    }
  return image;
}

TBitmap32 Square(int32_t size, uint32_t inside, uint32_t rim) {
  TBitmap32 image(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      // The rim is two pixels wide: for size 32 it takes columns and rows 0, 1, 30 and 31, leaving
      // 28 x 28 inside.
      bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
      image.At(x, y) = edge ? rim : inside;
    }
  return image;
}

}  // namespace

bool WriteStarterProject(const fs::path& folder, std::string& error) {
  std::error_code ec;
  // An existing path passes only as an empty directory; a plain file of that name is refused as
  // well. This keeps the truncating writes below from replacing someone's work.
  if (fs::exists(folder, ec) && !(fs::is_directory(folder, ec) && fs::is_empty(folder, ec))) {
    error = folder.string() + ": already exists; give a new folder";
    return false;
  }
  for (const StarterFile& file : kFiles) {
    fs::path path = folder / file.Path;
    // The result in `ec` is not looked at here: if the folder could not be made, opening the file
    // fails and the test of `out` reports it. Binary mode then keeps the line ends as they are in
    // the table.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file.Text;
    // Closing before the test flushes the buffer, so a write that fails only then, as on a full
    // disk, is still noticed.
    out.close();
    if (!out) {
      error = path.string() + ": cannot write the file";
      return false;
    }
  }
  // No text file lies under sprites/, so the loop above has not made this folder.
  fs::create_directories(folder / "sprites", ec);
  // The sizes go with the origins in game.json: [16, 16] is the middle of the 32-pixel player and
  // [8, 8] that of the 16-pixel coin. The player's step code also passes 16, half its size, to
  // scr_keep_inside.
  const std::pair<std::string, TBitmap32> images[] = {
      {"sprites/spr_player.png", Square(32, 0xFF3C8CF0u, 0xFFFFFFFFu)},
      {"sprites/spr_coin.png", Disc(16, 0xFFFFD020u, 0xFFB08000u)},
  };
  for (const auto& [path, image] : images)
    if (!SavePng((folder / path).string(), image)) {
      error = (folder / path).string() + ": cannot write the file";
      return false;
    }
  return true;
}

}  // namespace vorlan::builder
