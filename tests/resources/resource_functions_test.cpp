// The resource functions as games call them: sprites and backgrounds from
// picture files, paths, fonts, objects, time lines, room definitions and
// tiles, with the messages games see.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "code/code.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "graphics/png_io.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "resources/system_font.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// Pictures the games load, written once per test run.
std::string PictureFolder() {
  // The lambda runs on the first call only, and later calls return the same path. The pictures are
  // therefore on disk before the first source that names DIR is compiled, and a process that runs
  // no such source writes nothing.
  static const std::string folder = [] {
    // Per process: CTest runs the cases of this suite side by side.
    std::string dir = ::testing::TempDir() + "vorlan_resource_functions_" + std::to_string(getpid());
    // Process ids come round again, so a folder of the same name may be left from an earlier run.
    // The sprite_save cases write here too: saved1.png must not exist beforehand, because one case
    // expects nothing to be written for it and then expects sprite_add to fail on it.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // 100 x 10, each column its own colour, opaque.
    TBitmap32 strip(100, 10);
    // The column goes into red and the row into blue under full alpha, so pixel (50, 3) becomes
    // 0xFF320003. No two pixels share a value.
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 100; ++x) strip.At(x, y) = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y);
    SavePng(dir + "/strip100.png", strip);
    // 20 x 10: a red square on a green ground whose bottom-left pixel is the
    // colour removed as background.
    TBitmap32 pic(20, 10);
    // The square covers columns 5 to 9 and rows 2 to 5, both ends included. Those are the numbers
    // "5 2 9 5" that sprite_add_removes_background expects as the bounding box. The bottom-left
    // pixel (0, 9) lies outside it and is green, which makes green the removed colour.
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 20; ++x) pic.At(x, y) = x >= 5 && x < 10 && y >= 2 && y < 6 ? 0xFFFF0000u : 0xFF00FF00u;
    SavePng(dir + "/pic.png", pic);
    // The first four bytes are those of a real PNG signature and the rest is plain text. The file
    // can be opened, unlike none.png, so the failure has to come from decoding it. The cases use
    // both files because the two failures must give the same answer.
    std::FILE* bad = std::fopen((dir + "/bad.png").c_str(), "wb");
    std::fputs("\x89PNG not really", bad);
    std::fclose(bad);
    return dir;
  }();
  return folder;
}

// Puts the picture folder in place of each DIR in a source text. The text is taken by value
// because it is edited in place. Note that DIR is replaced wherever it stands, also inside a
// longer word, so case code must not use those three capitals for something else.
std::string WithFolder(std::string code) {
  const std::string dir = PictureFolder();
  // The search goes on behind the inserted path, not at its start. A temporary folder whose own
  // path contains DIR would otherwise be expanded again and again, and the loop would not end.
  for (size_t at = code.find("DIR"); at != std::string::npos; at = code.find("DIR", at + dir.size()))
    code.replace(at, 3, dir);
  return code;
}

// sprites spr0 (16 x 16, origin 2, 3) and spr1 (8 x 4); obj0 draws spr0,
// obj1 is its child, obj2 runs the code; time line tl0; script add.
GameDef Fixture() {
  GameDef def;
  def.sprites = {{"spr0", 16, 16, 2, 3}, {"spr1", 8, 4, 0, 0}};
  def.scripts = {"add=return argument0 + argument1;"};
  def.time_lines = {{"tl0", {{0, "trace('tl0')"}}}};
  def.objects = {{"obj0", {}, "", "spr0"}, {"obj1", {}, "obj0"}, {"obj2", {}}};
  // room0 places one obj2, which is the instance RunCode takes as self. room1 stays empty and is
  // the target of the room_tile functions, which edit a room definition and not the running room.
  def.rooms = {{"room0", {{"obj2", 0, 0}}}, {"room1"}};
  return def;
}

// Runs code with the room's first instance as self; the trace it leaves.
std::string RunCode(PlayedGame& g, const std::string& source) {
  // The code state belongs to the game passed in, so sources run one after another on the same
  // game see the tables as the earlier ones left them. The font test relies on this: its second
  // font gets index 1.
  CodeState& code = g.runner().Code();
  CCode compiled(code, WithFolder(source), false);
  // A failed compile is reported but does not stop the function, because ASSERT_TRUE needs a
  // function that returns void and this one returns the trace. The message shows the source with
  // DIR still in it, as the case spells it.
  EXPECT_TRUE(compiled.Compile()) << source << ": " << code.LastErrorText();
  // Needs a started game whose running room holds at least one instance. The same instance is
  // passed below both as self and as other.
  CInstance* self = g.runner().Instances().Instances().at(0);
  RValue result;
  code.Execute(self, self, compiled, result);
  // Values of one trace call are joined by spaces and calls by " | ", so trace(1, 2); trace(3)
  // leaves "1 2 | 3". Taking the trace also empties it, so a second RunCode on the same game
  // returns only its own output.
  return g.TakeTrace();
}

// One row of the tables below: code to run, the trace it must leave and the messages it must
// raise. The name does double duty as the visible test name and as part of the game's name, so it
// has to be unique within its table and made of letters, digits and underscores.
struct CodeCase {
  const char* name;
  const char* code;
  const char* trace;
  // Left out in rows that expect no message. That is a check too: such a row fails as soon as its
  // code reports an error, which is how the silent failures, such as adding an unreadable file,
  // are pinned down.
  std::vector<std::string> errors = {};
};

// The fixture holds no state. Its only use is to carry a CodeCase into the one test body, which
// the instantiations below run with a table each.
class ResourceFunctions : public ::testing::TestWithParam<CodeCase> {};

// Every row gets a game of its own, started from a new Fixture, so rows may delete or overwrite
// resources without changing the indices another row sees.
TEST_P(ResourceFunctions, AnswerAndReport) {
  const CodeCase& c = GetParam();
  PlayedGame g(Fixture(), std::string("resfn_") + c.name);
  g.Start();
  // Drops whatever starting the game has traced, so that the comparison below sees only the output
  // of the row's own code.
  g.TakeTrace();
  EXPECT_EQ(RunCode(g, c.code), c.trace);
  // The whole list is compared, in order. A message that is missing, additional or raised too
  // early fails the row, even when the trace is right.
  EXPECT_EQ(g.Errors, c.errors);
}

// Bounding boxes include their last pixel, so a sprite 16 wide ends at 15 and a 33-wide frame at
// 32. Getters answer -1 for a missing sprite and its name reads <undefined>. Offsets round halves
// to the even number: 7.5 and 8.5 both become 8. Merging appends images, so spr0 grows from 1 to 2
// with spr1 and doubles to 4 when merged with itself. An unreadable file is answered by -1 or 0
// without a message, while naming a missing sprite raises one in most functions.
// sprite_set_alpha_from_sprite with a missing source stays silent.
const CodeCase kSpriteCases[] = {
    {"sprite_getters",
     "trace(sprite_get_number(0), sprite_get_width(0), sprite_get_height(0), sprite_get_xoffset(0),"
     " sprite_get_yoffset(0), sprite_get_bbox_right(0), sprite_get_width(1), sprite_get_height(1));"
     "trace(sprite_get_number(9), sprite_get_width(-1), sprite_get_bbox_left(9), sprite_exists(1), sprite_exists(2),"
     " sprite_get_name(0), sprite_name(9))",
     "1 16 16 2 3 15 8 4 | -1 -1 -1 1 0 spr0 <undefined>"},
    // A failed add leaves the table as it was: the next add gets the index.
    {"sprite_add_missing_file",
     "a = sprite_add('DIR/none.png', 1, 0, 0, 0, 0); b = sprite_add('DIR/bad.png', 1, 0, 0, 0, 0);"
     "c = sprite_add('DIR/pic.png', 1, 0, 0, 0, 0); trace(a, b, c, sprite_exists(3), sprite_get_name(c))",
     "-1 -1 2 0 __newsprite2"},
    // 100 pixels in 3 frames: 33 each, the last column unused.
    {"sprite_add_strip",
     "s = sprite_add('DIR/strip100.png', 3, 0, 0, 4, 5);"
     "trace(sprite_get_number(s), sprite_get_width(s), sprite_get_height(s), sprite_get_xoffset(s),"
     " sprite_get_yoffset(s), sprite_get_bbox_right(s))",
     "3 33 10 4 5 32"},
    {"sprite_add_whole_picture",
     "s = sprite_add('DIR/strip100.png', 0, 0, 0, 0, 0); trace(sprite_get_number(s), sprite_get_width(s))",
     "1 100"},
    // The green ground goes: the box is the red square's.
    {"sprite_add_removes_background",
     "s = sprite_add('DIR/pic.png', 1, 1, 0, 0, 0);"
     "trace(sprite_get_bbox_left(s), sprite_get_bbox_top(s), sprite_get_bbox_right(s), sprite_get_bbox_bottom(s))",
     "5 2 9 5"},
    {"sprite_replace",
     "r = sprite_replace(0, 'DIR/strip100.png', 2, 0, 0, 1, 1);"
     "trace(r, sprite_get_number(0), sprite_get_width(0), sprite_get_xoffset(0))",
     "1 2 50 1"},
    // A file that cannot be read leaves the sprite as it was.
    {"sprite_replace_unreadable_file",
     "r = sprite_replace(0, 'DIR/none.png', 3, 0, 0, 9, 9); q = sprite_replace(0, 'DIR/bad.png', 3, 0, 0, 9, 9);"
     "trace(r, q, sprite_get_number(0), sprite_get_width(0), sprite_get_xoffset(0))",
     "0 0 1 16 2"},
    {"sprite_replace_missing_sprite", "trace(sprite_replace(7, 'DIR/pic.png', 1, 0, 0, 0, 0))", "0",
     {"Trying to replace non-existing sprite."}},
    {"sprite_duplicate",
     "d = sprite_duplicate(0); trace(d, sprite_get_width(d), sprite_get_xoffset(d), sprite_get_name(d));"
     "trace(sprite_duplicate(9))",
     "2 16 2 __newsprite2 | 0", {"Trying to duplicate non-existing sprite."}},
    {"sprite_assign",
     "sprite_assign(1, 0); trace(sprite_get_width(1), sprite_get_yoffset(1)); sprite_assign(5, 0);"
     "sprite_assign(0, 9); trace(sprite_exists(5), sprite_get_width(0))",
     "16 3 | 0 16", {"Error assigning a sprite.", "Error assigning a sprite."}},
    // Merged images take the size of the sprite merged into; a sprite
    // merges with itself.
    {"sprite_merge",
     "sprite_merge(0, 1); trace(sprite_get_number(0), sprite_get_width(0)); sprite_merge(0, 0);"
     "trace(sprite_get_number(0)); sprite_merge(9, 0); sprite_merge(0, 9)",
     "2 16 | 4",
     {"Trying to merge to non-existing sprite.", "Trying to merge from non-existing sprite."}},
    {"sprite_delete",
     "trace(sprite_delete(1), sprite_exists(1), sprite_get_number(1), sprite_get_name(1)); trace(sprite_delete(1))",
     "1 0 -1 <undefined> | 0", {"Trying to delete non-existing sprite."}},
    {"sprite_set_offset", "sprite_set_offset(0, 7.5, 8.5); trace(sprite_get_xoffset(0), sprite_get_yoffset(0))",
     "8 8"},
    {"sprite_collision_mask_manual",
     "sprite_collision_mask(0, 0, 2, 2, 3, 10, 12, 1, 0);"
     "trace(sprite_get_bbox_left(0), sprite_get_bbox_top(0), sprite_get_bbox_right(0), sprite_get_bbox_bottom(0));"
     "sprite_collision_mask(9, 0, 2, 2, 3, 10, 12, 1, 0)",
     "2 3 10 12", {"Trying to set collision mode for non-existing sprite."}},
    // Sub-image 1 of a one-image sprite is beyond it: nothing is written.
    {"sprite_save_and_load",
     "sprite_save(0, 0, 'DIR/saved0.png'); sprite_save(0, 1, 'DIR/saved1.png');"
     "a = sprite_add('DIR/saved0.png', 1, 0, 0, 0, 0); b = sprite_add('DIR/saved1.png', 1, 0, 0, 0, 0);"
     "trace(sprite_get_width(a), b)",
     "16 -1"},
    // Saved as BMP when the name does not end in .png; the strip always as PNG.
    {"sprite_save_bmp_and_strip",
     "sprite_merge(0, 0); sprite_save(0, 1, 'DIR/saved.bmp'); sprite_save_strip(0, 'DIR/strip.bmp');"
     "a = sprite_add('DIR/saved.bmp', 1, 0, 0, 0, 0); b = sprite_add('DIR/strip.bmp', 2, 0, 0, 0, 0);"
     "trace(sprite_get_width(a), sprite_get_number(b), sprite_get_width(b), sprite_get_height(b))",
     "16 2 16 16"},
    {"sprite_save_messages",
     "sprite_save(9, 0, 'x.png'); sprite_save(0, 0, ''); sprite_save_strip(9, 'x.png'); sprite_save_strip(0, '')",
     "",
     {"Trying to save non-existing sprite bitmap.", "Trying to save sprite bitmap to empty image file name.",
      "Trying to save non-existing sprite bitmap.", "Trying to save sprite bitmap to empty image file name."}},
    {"sprite_files_and_grabs_of_missing_sprites",
     "trace(sprite_add_sprite('DIR/none.spr'), sprite_replace_sprite(9, 'x'), sprite_exists(2));"
     "sprite_add_from_screen(9, 0, 0, 1, 1, 0, 0); sprite_add_from_surface(9, 0, 0, 0, 1, 1, 0, 0);"
     "sprite_set_alpha_from_sprite(0, 9)",
     "-1 0 0",
     {"Trying to replace non-existing sprite.", "Trying to add to non-existing sprite.",
      "Trying to add to non-existing sprite."}},
};

// The last argument names each test after its row, for example
// Sprites/ResourceFunctions.AnswerAndReport/sprite_merge, where the default would be a bare
// number. A single row can then be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Sprites, ResourceFunctions, ::testing::ValuesIn(kSpriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table starts empty, so the first background is 0, and a failed add does not use up an index:
// in background_add the picture after none.png still gets 0. An unreadable file gives 0 from a
// replace and no message, whereas a missing background gives a message. In background_copies the
// height 6 is read from both the duplicate and the assigned slot, the latter having been 1 x 1
// before. In background_delete_and_save the copy loaded from bg.png outlives the background it was
// saved from.
const CodeCase kBackgroundCases[] = {
    {"background_create",
     "b = background_create_color(2, 3, 255); g = background_create_gradient(4, 0, 0, 255, 0);"
     "trace(b, background_get_width(b), background_get_height(b), background_get_name(b), background_exists(b));"
     "trace(g, background_get_width(g), background_get_height(g), background_get_width(9), background_exists(9))",
     "0 2 3 __newbackground0 1 | 1 4 1 -1 0"},
    {"background_add",
     "a = background_add('DIR/none.png', 0, 0); b = background_add('DIR/pic.png', 1, 1);"
     "c = background_add_background('DIR/none.bkg');"
     "trace(a, b, c, background_get_width(b), background_get_height(b), background_exists(1))",
     "-1 0 -1 20 10 0"},
    // An unreadable file leaves the picture as it was.
    {"background_replace",
     "b = background_create_color(5, 6, 0); r = background_replace(b, 'DIR/none.png', 0, 0);"
     "trace(r, background_get_width(b)); r = background_replace(b, 'DIR/pic.png', 0, 0);"
     "trace(r, background_get_width(b)); background_replace(9, 'DIR/pic.png', 0, 0);"
     "background_replace_background(9, 'x'); trace(background_replace_background(b, 'DIR/none.bkg'))",
     "0 5 | 1 20 | 0",
     {"Trying to replace non-existing background.", "Trying to replace non-existing background."}},
    {"background_copies",
     "b = background_create_color(5, 6, 0); d = background_duplicate(b); e = background_create_color(1, 1, 0);"
     "background_assign(e, b); trace(d, background_get_height(d), background_get_height(e));"
     "background_assign(7, b); background_assign(b, 7); trace(background_duplicate(7))",
     "1 6 6 | 0",
     {"Error assigning a background.", "Error assigning a background.",
      "Trying to duplicate non-existing background."}},
    {"background_delete_and_save",
     "b = background_create_color(3, 4, 255); background_save(b, 'DIR/bg.png');"
     "c = background_add('DIR/bg.png', 0, 0); trace(background_get_width(c), background_delete(b),"
     " background_exists(b)); background_delete(b); background_save(b, 'x.png'); background_save(c, '')",
     "3 1 0",
     {"Trying to delete non-existing background.", "Trying to save non-existing background bitmap.",
      "Trying to save background bitmap to empty image file name."}},
};

// A table runs only through a line like this one. The prefix keeps its rows apart from those of
// the other tables, which share the same suite and test body.
INSTANTIATE_TEST_SUITE_P(Backgrounds, ResourceFunctions, ::testing::ValuesIn(kBackgroundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The closed path is 10 out and 10 back, so its length is 20 and position 0.5 lies at x 10.
// Position 0.25 is midway between speeds 100 and 50, hence 75. Precision 12 is cut to 8 and kind 5
// reads back as 0. In path_geometry the rotation takes (1, 0) to (0, -1). The shift makes the y
// values 4 and 6, and scaling by 3 about their centre 5 makes them 2 and 8. Reversing puts 8 first
// and flipping mirrors it to 2. An insert at position 9 is ignored.
const CodeCase kPathCases[] = {
    // A closed straight path of two points runs there and back.
    {"path_points",
     "p = path_add(); r = path_add_point(p, 0, 0, 100); r2 = path_add_point(p, 10, 0, 50);"
     "trace(p, r, r2, path_get_number(p), path_get_length(p), path_get_x(p, 0.5), path_get_closed(p),"
     " path_get_name(p), path_get_point_speed(p, 1), path_get_point_speed(p, 5), path_get_speed(p, 0.25))",
     "0 0 0 2 20 10 1 __newpath0 50 100 75"},
    {"path_settings",
     "p = path_add(); path_add_point(p, 0, 0, 100); path_add_point(p, 10, 0, 100); path_set_precision(p, 12);"
     "path_set_kind(p, 5); path_set_closed(p, 0);"
     "trace(path_get_precision(p), path_get_kind(p), path_get_closed(p), path_get_length(p));"
     "path_set_kind(p, 1); trace(path_get_kind(p))",
     "8 0 0 10 | 1"},
    {"path_geometry",
     "p = path_add(); path_add_point(p, 1, 0, 100); path_add_point(p, -1, 0, 100); path_rotate(p, 90);"
     "trace(round(path_get_point_x(p, 0)), round(path_get_point_y(p, 0)), round(path_get_point_y(p, 1)));"
     "path_shift(p, 5, 5); path_scale(p, 1, 3); trace(round(path_get_point_y(p, 0)), round(path_get_point_y(p, 1)));"
     "path_reverse(p); trace(round(path_get_point_y(p, 0))); path_flip(p); trace(round(path_get_point_y(p, 0)))",
     "0 -1 1 | 2 8 | 8 | 2"},
    {"path_edit_points",
     "p = path_add(); path_add_point(p, 1, 1, 100); path_add_point(p, 3, 3, 100); path_insert_point(p, 1, 2, 2, 10);"
     "path_insert_point(p, 9, 0, 0, 0); path_change_point(p, 0, 0, 5, 20); path_delete_point(p, 2);"
     "trace(path_get_number(p), path_get_point_y(p, 0), path_get_point_speed(p, 1)); path_clear_points(p);"
     "trace(path_get_number(p), path_get_length(p))",
     "2 5 10 | 0 0"},
    {"path_copies",
     "p = path_add(); path_add_point(p, 0, 0, 100); path_add_point(p, 4, 0, 100); path_append(p, p);"
     "d = path_duplicate(p); q = path_add(); path_assign(q, p); path_set_closed(q, 0);"
     "trace(path_get_number(p), d, path_get_number(d), path_get_number(q), path_get_closed(p));"
     "path_duplicate(9); path_assign(9, p); path_assign(q, 9); path_append(9, p); path_append(p, 9);"
     "trace(path_delete(d), path_exists(d), path_get_length(d), path_get_point_x(d, 0)); path_delete(d)",
     "4 1 4 4 1 | 1 0 -1 -1",
     {"Trying to duplicate non-existing path.", "Error assigning a path.", "Error assigning a path.",
      "Appending to non-existing path.", "Appending a non-existing path.", "Trying to delete non-existing path."}},
};

// The geometry rows round before tracing, since a rotation by 90 degrees goes through sines and
// cosines and need not land on whole numbers. The other path rows can compare the plain values.
INSTANTIATE_TEST_SUITE_P(Paths, ResourceFunctions, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An object is not its own ancestor, and asking about a missing object gives -1 where an unrelated
// one gives 0. A refused parent leaves the old one: obj0 still reads -1 and obj1 still 0 after the
// three messages. A negative parent such as -3 is accepted, means none and reads back as -1.
// Switches turn on from 0.5, so solid 0.5 is 1 and visible 0.4 is 0, and depth 7.5 rounds to 8.
// Setters and event functions ignore missing object 9 without a message.
const CodeCase kObjectCases[] = {
    {"object_getters",
     "trace(object_get_sprite(0), object_get_parent(1), object_get_parent(0), object_get_visible(0),"
     " object_get_solid(0), object_get_depth(0), object_get_mask(0), object_get_persistent(0));"
     "trace(object_get_sprite(9), object_get_depth(-1), object_exists(2), object_exists(3), object_get_name(1))",
     "0 0 -1 1 0 0 -1 0 | -1 -1 1 0 obj1"},
    {"object_is_ancestor",
     "trace(object_is_ancestor(1, 0), object_is_ancestor(0, 0), object_is_ancestor(9, 0),"
     " object_is_ancestor(0, 1), object_is_ancestor(2, 0))",
     "1 0 -1 0 0"},
    {"object_set_parent",
     "object_set_parent(0, 0); object_set_parent(0, 1); object_set_parent(1, 9); object_set_parent(9, 0);"
     "trace(object_get_parent(0), object_get_parent(1)); object_set_parent(1, -3); object_set_parent(2, 0);"
     "trace(object_get_parent(1), object_get_parent(2), object_is_ancestor(2, 0))",
     "-1 0 | -1 0 1",
     {"Creating a cycle in the parent relation.", "Creating a cycle in the parent relation.",
      "Setting a non-existing parent."}},
    {"object_setters",
     "object_set_depth(2, 7.5); object_set_sprite(2, 1); object_set_solid(2, 0.5); object_set_visible(2, 0.4);"
     "object_set_persistent(2, 1); object_set_mask(2, 0); object_set_depth(9, 3);"
     "trace(object_get_depth(2), object_get_sprite(2), object_get_solid(2), object_get_visible(2),"
     " object_get_persistent(2), object_get_mask(2))",
     "8 1 1 0 1 0"},
    {"object_add_and_delete",
     "o = object_add(); trace(o, object_get_name(o), object_get_visible(o), object_get_parent(o));"
     "trace(object_delete(o), object_exists(o)); object_delete(o)",
     "3 __newobject3 1 -1 | 1 0", {"Trying to delete non-existing object."}},
    // An event kind outside 0..11 or a negative number has no event.
    {"object_event_add_nowhere",
     "object_event_add(2, 12, 0, 'trace(1)'); object_event_add(2, 3, -1, 'trace(1)'); object_event_add(9, 3, 0, 'x');"
     "object_event_clear(2, 3, 0); object_event_clear(9, 3, 0)",
     ""},
};

// Objects is the table that changes the fixture's own parent chain, which is harmless to the other
// rows because each of them starts a new game.
INSTANTIATE_TEST_SUITE_P(Objects, ResourceFunctions, ::testing::ValuesIn(kObjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A tile covers its left and top edge but not its right and bottom one: 32 wide at 0, it is found
// at 31 and not at 32. The last argument of tile_find separates depths: 0 finds the tile at depth
// 10, and 1 finds those at depth -2. Hits use the scaled size. The tile at (6, 7), 8 x 8 and
// scaled 2 by 3, is deleted at (14, 15), a point just outside its unscaled area. A sprite font's
// last character follows from the image count, so one image from 65 ends at 65.
const CodeCase kOtherCases[] = {
    {"timeline_table",
     "t = timeline_add(); trace(t, timeline_get_name(t), timeline_exists(t), timeline_name(0));"
     "trace(timeline_delete(t), timeline_exists(t)); timeline_delete(t); timeline_clear(9);"
     "timeline_moment_add(9, 0, 'x'); timeline_moment_clear(9, 0)",
     "1 __newtimeline1 1 tl0 | 1 0", {"Trying to delete non-existing timeline."}},
    {"room_definitions",
     "r = room_add(); room_set_width(r, 300.5); room_set_height(r, 200); room_set_caption(r, 'cap');"
     "room_set_persistent(r, 1); trace(r, room_get_name(r), room_exists(r), room_exists(9), room_name(0));"
     "d = room_duplicate(r); trace(d, room_duplicate(9)); room_assign(9, r); room_assign(r, 9)",
     "2 __newroom2 1 0 room0 | 3 0",
     {"Trying to duplicate non-existing room.", "Error assigning a room.", "Error assigning a room."}},
    // A missing background is reported before a missing room.
    {"room_tiles",
     "b = background_create_color(4, 4, 0); a = room_tile_add(1, b, 0, 0, 4, 4, 10, 10, 5);"
     "c = room_tile_add_ext(1, b, 0, 0, 4, 4, 10, 10, 5, 2, 2, 0.5);"
     "trace(a > 0, c == a + 1, room_tile_add(1, 9, 0, 0, 4, 4, 0, 0, 0),"
     " room_tile_add_ext(1, 9, 0, 0, 4, 4, 0, 0, 0, 1, 1, 1), room_tile_add(9, b, 0, 0, 1, 1, 0, 0, 0));"
     "room_tile_clear(1)",
     "1 1 -1 0 -1", {"Background does not exist.", "Background does not exist."}},
    {"tiles_of_the_running_room",
     "b = background_create_color(4, 4, 0); t = tile_add(b, 1, 2, 32, 16, 0, 0, 10);"
     "trace(tile_exists(t), tile_get_left(t), tile_get_top(t), tile_get_width(t), tile_get_depth(t),"
     " tile_get_xscale(t), tile_get_alpha(t), tile_get_blend(t), tile_get_visible(t), tile_get_background(t));"
     "trace(tile_find(31, 0, 0) == t, tile_find(32, 0, 0), tile_find(0, 0, 1), tile_layer_find(10, 0, 0) == t,"
     " tile_layer_find(11, 0, 0));"
     "tile_set_position(t, 5, 6); tile_set_scale(t, 2, 3); tile_set_region(t, 0, 0, 8, 8); tile_set_alpha(t, 0.5);"
     "tile_set_blend(t, 255); tile_set_visible(t, 0); tile_set_depth(t, 3); tile_set_background(t, 9);"
     "trace(tile_get_x(t), tile_get_y(t), tile_get_yscale(t), tile_get_width(t), tile_get_alpha(t),"
     " tile_get_blend(t), tile_get_visible(t), tile_get_depth(t));"
     "tile_layer_show(3); tile_layer_shift(3, 1, 1); tile_layer_depth(3, 4); trace(tile_get_visible(t),"
     " tile_get_x(t), tile_get_depth(t)); tile_delete_at(14, 15, 0); trace(tile_exists(t), tile_get_x(t));"
     "tile_add(9, 0, 0, 1, 1, 0, 0, 0); tile_delete(t)",
     "1 1 2 32 10 1 1 16777215 1 0 | 1 0 0 1 -1 | 5 6 3 8 0.500000 255 0 3 | 1 6 4 | 0 0",
     {"Background does not exist.", "Tile does not exist.", "Background does not exist.", "Tile does not exist."}},
    {"tile_layers",
     "b = background_create_color(4, 4, 0); t = tile_add(b, 0, 0, 8, 8, 0, 0, -2); u = tile_add(b, 0, 0, 8, 8, 0, 0, -2);"
     "trace(tile_find(0, 0, 1) == t, tile_layer_find(-2, 7, 7) == t, tile_layer_find(-2, 8, 8));"
     "tile_layer_hide(-2); trace(tile_get_visible(u)); tile_layer_delete_at(-2, 8, 8); trace(tile_exists(t));"
     "tile_layer_delete_at(-2, 1, 1); trace(tile_exists(t), tile_exists(u)); t = tile_add(b, 0, 0, 8, 8, 0, 0, 1);"
     "tile_layer_delete(1); trace(tile_exists(t))",
     "1 1 -1 | 0 | 1 | 0 0 | 0"},
    {"fonts",
     "f = font_add_sprite(0, 65, 1, 2); trace(f, font_get_first(f), font_get_last(f), font_get_fontname(f),"
     " font_get_name(f), font_exists(f));"
     "trace(font_get_fontname(9), font_get_size(9), font_get_bold(9), font_exists(9));"
     "font_add_sprite(9, 0, 0, 0); font_replace_sprite(9, 0, 0, 0, 0); font_replace_sprite(f, 9, 0, 0, 0);"
     "trace(font_replace_sprite(f, 1, 250, 0, 0), font_get_first(f), font_get_last(f), font_get_name(f));"
     "trace(font_delete(f), font_exists(f)); font_delete(f); font_replace(f, 'x', 1, 0, 0, 32, 127)",
     "0 65 65  __newfont0 1 |  -1 -1 0 | 1 250 250 __newfont0 | 1 0",
     {"Trying to create font from non-existing sprite.", "Trying to replace non-existing font.",
      "Trying to replace font from non-existing sprite.", "Trying to delete non-existing font.",
      "Trying to replace non-existing font."}},
    {"scripts",
     "trace(script_execute(0, 1, 2), script_exists(0), script_exists(1), script_get_name(0), script_name(1),"
     " script_get_text(0), script_get_text(1)); script_execute(1, 2)",
     "3 1 0 add <undefined> return argument0 + argument1; ", {"Trying to execute non-existing script."}},
    {"sounds", "trace(sound_exists(0), sound_get_name(0)); sound_delete(0)", "0 <undefined>",
     {"Trying to delete non-existing sound."}},
};

// Rows of this table cover several resource kinds, so the row name, not the prefix, tells which
// functions failed.
INSTANTIATE_TEST_SUITE_P(Others, ResourceFunctions, ::testing::ValuesIn(kOtherCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlan::test

namespace vorlan::test {
namespace {

// A test of its own rather than a table row, because it looks into the game's font table after the
// code has run. The traced values come from the arguments and not from a typeface, so they must
// hold on a machine with no fonts installed as well.
TEST(FontFunctions, AddAndReplaceFromInstalledFonts) {
  PlayedGame g(Fixture(), "resfn_font_add");
  g.Start();
  g.TakeTrace();
  // The character range is cut to 0 to 255, so -5 and 300 read back as 0 and 255. The size 9.5
  // rounds to 10. Replacing takes over face, size, style and range but keeps index 0 and the name
  // __newfont0.
  EXPECT_EQ(RunCode(g,
                    "f = font_add('Sans', 14, 1, 0, -5, 300); trace(f, font_get_fontname(f), font_get_size(f),"
                    " font_get_bold(f), font_get_italic(f), font_get_first(f), font_get_last(f));"
                    "trace(font_replace(f, 'Serif', 9.5, 0, 1, 48, 57), font_get_name(f), font_get_fontname(f),"
                    " font_get_size(f), font_get_italic(f), font_get_first(f), font_get_last(f))"),
            "0 Sans 14 1 0 0 255 | 1 __newfont0 Serif 10 1 48 57");
  // With a typeface installed the glyphs are laid out in an atlas.
  const CFont& font = *g.game().Fonts.Get(0);
  // Asks for the same face, size and style that font_replace ended up with: size 10 after
  // rounding, not bold, italic. A null result means no typeface could be opened here, and then the
  // atlas checks are skipped instead of failing.
  if (std::unique_ptr<GlyphRasterizer> r = OpenSystemFont("Serif", 10, false, true)) {
    EXPECT_GT(font.AtlasWidth, 0);
    // '0' is character 48, the first of the replaced range 48 to 57, so it must have been laid
    // out. A character outside that range would prove nothing here.
    EXPECT_GT(font.Advance['0'], 0);
    // The atlas holds one element for each pixel. Both sides are widened to size_t before
    // multiplying, so the product is not formed in 32 bits.
    EXPECT_EQ(font.Atlas.size(), size_t(font.AtlasWidth) * size_t(font.AtlasHeight));
  }
  // A size whose glyphs could never share one atlas gets none, at once.
  EXPECT_EQ(RunCode(g, "f = font_add('Sans', 30000, 0, 0, 0, 255); trace(font_get_size(f), font_get_last(f))"),
            "30000 255");
  // The first font keeps index 0, so this one is 1. Width 0 stands for having no atlas, while the
  // size 30000 and the range stay stored as asked, as the trace above shows.
  EXPECT_EQ(g.game().Fonts.Get(1)->AtlasWidth, 0);
  // A font without an atlas is not an error to the game: neither the huge size nor a missing
  // typeface may raise a message.
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

}  // namespace
}  // namespace vorlan::test
