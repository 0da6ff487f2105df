// sprite_* built-in functions.
#include <optional>

#include "graphics/graphics.h"
#include "graphics/png_io.h"
#include "platform/paths.h"
#include "resources/image_files.h"
#include "resources/resource_function_support.h"
#include "resources/sprite_edit.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;
constexpr int32_t kSprite = picture_kind::kSprite;

// Null when no game is loaded or the table has no such sprite, so callers test the pointer before
// use.
CSprite* Sprite(CInstance& self, const RValue& index) {
  GameData* game = Game(self);
  return game != nullptr ? game->Sprites.Get(Int64(index)) : nullptr;
}

// Reads four numbers from wherever `a` points, so callers whose first argument is a sprite index
// pass a + 1. Without a hook the result is nullopt, which the users of the picture turn into an
// empty or transparent image, not an error.
std::optional<TBitmap32> GrabScreen(CInstance& self, Args a) {
  const auto& grab = self.runner().Hooks().GrabScreen;
  if (!grab) return std::nullopt;
  return grab(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]));
}

// Takes five numbers, one more than GrabScreen, so every flag and origin that follows sits one
// argument later than in the screen functions.
std::optional<TBitmap32> GrabSurface(CInstance& self, Args a) {
  const auto& grab = self.runner().Hooks().GrabSurface;
  if (!grab) return std::nullopt;
  return grab(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]));
}

// Without a game `r` is left as the caller set it.
void F_sprite_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self)) ExistsResult(g->Sprites, a[0], r);
}
void F_sprite_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self))
    NameResult(g->Sprites, a[0], r);
  else
    r.SetString("<undefined>");
}

// Getters: -1 for a missing sprite.
template <int32_t (*Field)(const CSprite&)>
void Getter(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Field is a template argument, so each instantiation is a plain function with the signature
  // kTable needs, and the missing-sprite rule stays in one place.
  const CSprite* s = Sprite(self, a[0]);
  r.SetReal(s != nullptr ? Field(*s) : -1);
}
int32_t Number(const CSprite& s) { return s.ImageCount(); }
int32_t Width(const CSprite& s) { return s.Width(); }
int32_t Height(const CSprite& s) { return s.Height(); }
int32_t XOffset(const CSprite& s) { return s.XOrigin; }
int32_t YOffset(const CSprite& s) { return s.YOrigin; }
// The box getters read the sprite's own BBox fields, not the box of a single mask.
int32_t BoxLeft(const CSprite& s) { return s.BBoxLeft; }
int32_t BoxRight(const CSprite& s) { return s.BBoxRight; }
int32_t BoxTop(const CSprite& s) { return s.BBoxTop; }
int32_t BoxBottom(const CSprite& s) { return s.BBoxBottom; }

// A missing sprite is ignored without an error. No image changes, so PicturesChanged is not
// called; hit tests read the origin when they run and follow the new one at once.
void F_sprite_set_offset(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CSprite* s = Sprite(self, a[0])) {
    s->XOrigin = Int(a[1]);
    s->YOrigin = Int(a[2]);
  }
}

void F_sprite_set_alpha_from_sprite(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CSprite* s = Sprite(self, a[0]);
  const CSprite* other = Sprite(self, a[1]);
  // Either sprite missing ends the call silently, unlike sprite_merge, which reports which one is
  // missing.
  if (s == nullptr || other == nullptr) return;
  AlphaFromSprite(*s, *other);
  PicturesChanged(self, kSprite, Int(a[0]));
}

// Adds a sprite made from a grabbed picture; its index.
void CreateFromPicture(CInstance& self, RValue& r, const std::optional<TBitmap32>& picture, bool remove, bool smooth,
                       int32_t xorigin, int32_t yorigin) {
  // The sprite is added first because SpriteFromBitmap fills an existing one, and PicturesChanged
  // comes last so that it runs when the images are in place. A missing picture still adds a sprite
  // and returns its index.
  GameData* game = Game(self);
  if (game == nullptr) return;
  const int32_t index = game->Sprites.Add();
  SpriteFromBitmap(*game->Sprites.Get(index), picture, remove, smooth, xorigin, yorigin);
  PicturesChanged(self, kSprite, index);
  r.SetReal(index);
}

void F_sprite_create_from_screen(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Tested before the grab, so no picture is taken when there is no table to put it in.
  if (Game(self) == nullptr) return;
  CreateFromPicture(self, r, GrabScreen(self, a), StrictFlag(a[4]), StrictFlag(a[5]), Int(a[6]), Int(a[7]));
}

void F_sprite_create_from_surface(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Game(self) == nullptr) return;
  CreateFromPicture(self, r, GrabSurface(self, a), StrictFlag(a[5]), StrictFlag(a[6]), Int(a[7]), Int(a[8]));
}

void F_sprite_add_from_screen(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CSprite* s = Sprite(self, a[0]);
  if (s == nullptr) return Error(self, "Trying to add to non-existing sprite.");
  // a + 1 skips the sprite index: the grab reads a[1] to a[4], and the flags follow at a[5] and
  // a[6].
  AppendBitmap(*s, GrabScreen(self, a + 1), StrictFlag(a[5]), StrictFlag(a[6]));
  PicturesChanged(self, kSprite, Int(a[0]));
}

void F_sprite_add_from_surface(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CSprite* s = Sprite(self, a[0]);
  if (s == nullptr) return Error(self, "Trying to add to non-existing sprite.");
  // The grab reads a[1] to a[5] here, which moves the flags to a[6] and a[7].
  AppendBitmap(*s, GrabSurface(self, a + 1), StrictFlag(a[6]), StrictFlag(a[7]));
  PicturesChanged(self, kSprite, Int(a[0]));
}

// `rest` points just past the file name and holds count, remove background, smooth, x origin and y
// origin. sprite_add passes a + 1 and sprite_replace a + 2, so both share this order.
bool LoadImageInto(CInstance& self, CSprite& sprite, const RValue& fname, const RValue* rest) {
  const std::string name = fname.StdString();
  std::string error;
  // The name's extension, not the file's content, decides whether the file is read as an
  // animation.
  const bool ok = LoadSpriteImage(sprite, HostPath(name), HasExtension(name, ".gif"), Int(rest[0]), Flag(rest[1]),
                                  Flag(rest[2]), Int(rest[3]), Int(rest[4]), &error);
  // Failures that leave `error` empty raise nothing here; the caller learns of them from the false
  // result.
  if (!error.empty()) Error(self, error);
  return ok;
}

void F_sprite_add(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  GameData* game = Game(self);
  if (game == nullptr) return r.SetReal(-1);
  const int32_t index = game->Sprites.Add();
  // Loading needs a target, so the slot is added beforehand. On failure RemoveLast takes it off
  // again, which works because it is still the last one; nothing may be added to the table in
  // between.
  if (!LoadImageInto(self, *game->Sprites.Get(index), a[0], a + 1)) {
    RemoveLast(game->Sprites);
    return r.SetReal(-1);
  }
  PicturesChanged(self, kSprite, index);
  r.SetReal(index);
}

void F_sprite_replace(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CSprite* s = Sprite(self, a[0]);
  if (s == nullptr) return Error(self, "Trying to replace non-existing sprite.");
  // A failed load leaves the sprite unchanged, so graphics is not told and `r` is not set.
  if (!LoadImageInto(self, *s, a[1], a + 2)) return;
  PicturesChanged(self, kSprite, Int(a[0]));
  r.SetReal(1);
}

void F_sprite_add_sprite(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  GameData* game = Game(self);
  if (game == nullptr) return r.SetReal(-1);
  const int32_t index = game->Sprites.Add();
  // Same add, load and roll back order as sprite_add, but the file is a sprite file that brings
  // its own settings, so no other arguments are read.
  if (!LoadSpriteFile(HostPath(a[0].StdString()), *game->Sprites.Get(index))) {
    RemoveLast(game->Sprites);
    return r.SetReal(-1);
  }
  PicturesChanged(self, kSprite, index);
  r.SetReal(index);
}

void F_sprite_replace_sprite(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CSprite* s = Sprite(self, a[0]);
  if (s == nullptr) return Error(self, "Trying to replace non-existing sprite.");
  if (!LoadSpriteFile(HostPath(a[1].StdString()), *s)) return;
  PicturesChanged(self, kSprite, Int(a[0]));
  r.SetReal(1);
}

void F_sprite_delete(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Sprite(self, a[0]) == nullptr) return Error(self, "Trying to delete non-existing sprite.");
  // Must come before Delete, while the sprite still exists under this index.
  PicturesReleasing(self, kSprite, Int(a[0]));
  // Game(self) needs no null test: Sprite above returned a sprite, which it can't do without a
  // game.
  Game(self)->Sprites.Delete(Int64(a[0]));
  r.SetReal(1);
}

void F_sprite_duplicate(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Sprite(self, a[0]) == nullptr) return Error(self, "Trying to duplicate non-existing sprite.");
  GameData* game = Game(self);
  const int32_t index = game->Sprites.Add();
  // Both sprites are looked up after Add, so no pointer is held across a change of the table.
  game->Sprites.Get(index)->Assign(*game->Sprites.Get(Int64(a[0])));
  PicturesChanged(self, kSprite, index);
  r.SetReal(index);
}

void F_sprite_assign(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  GameData* game = Game(self);
  const int64_t to = Int64(a[0]), from = Int64(a[1]);
  // The source must exist, but the target need only be a slot within the table, possibly an empty
  // one. With Count() 5, targets 0 to 4 are accepted and 5 is an error. The null test comes first
  // because the others use `game`.
  if (game == nullptr || !game->Sprites.Exists(from) || to < 0 || to >= game->Sprites.Count())
    return Error(self, "Error assigning a sprite.");
  // An empty slot gets a fresh sprite under the name it already has, so that Get(to) below has
  // something to assign to.
  if (!game->Sprites.Exists(to)) game->Sprites.Set(size_t(to), game->Sprites.RawName(size_t(to)),
                                                   std::make_unique<CSprite>());
  game->Sprites.Get(to)->Assign(*game->Sprites.Get(from));
  PicturesChanged(self, kSprite, static_cast<int32_t>(to));
}

void F_sprite_merge(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CSprite* s = Sprite(self, a[0]);
  if (s == nullptr) return Error(self, "Trying to merge to non-existing sprite.");
  const CSprite* other = Sprite(self, a[1]);
  if (other == nullptr) return Error(self, "Trying to merge from non-existing sprite.");
  // Both arguments may name the same sprite, which MergeSprite allows for.
  MergeSprite(*s, *other);
  PicturesChanged(self, kSprite, Int(a[0]));
}

void F_sprite_save(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  const CSprite* s = Sprite(self, a[0]);
  if (s == nullptr) return Error(self, "Trying to save non-existing sprite bitmap.");
  const std::string name = a[2].StdString();
  if (name.empty()) return Error(self, "Trying to save sprite bitmap to empty image file name.");
  // Must stay ahead of the write below, so that a refused name leaves no file behind.
  if (RefusedInSecureMode(self, "sprite", name)) return;
  const int32_t sub = Int(a[1]);
  // An image number out of range saves nothing and raises no error; it is not wrapped round the
  // image count.
  if (sub < 0 || sub >= s->ImageCount()) return;
  SaveImageFile(name, s->Images[size_t(sub)]);
}

void F_sprite_save_strip(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  const CSprite* s = Sprite(self, a[0]);
  if (s == nullptr) return Error(self, "Trying to save non-existing sprite bitmap.");
  const std::string name = a[1].StdString();
  if (name.empty()) return Error(self, "Trying to save sprite bitmap to empty image file name.");
  if (RefusedInSecureMode(self, "sprite", name)) return;
  // SpriteStrip gives an empty bitmap for a sprite without images, so no file is written then.
  if (s->ImageCount() == 0) return;
  SavePng(HostPath(name), SpriteStrip(*s));
}

void F_sprite_collision_mask(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CSprite* s = Sprite(self, a[0]);
  if (s == nullptr) return Error(self, "Trying to set collision mode for non-existing sprite.");
  // a[1] chooses separate masks, a[2] the kind of box, a[3] to a[6] the manual box as left, top,
  // right, bottom, then shape and tolerance. The manual box has an effect just for kind 2, and
  // unknown kinds or shapes count as automatic or precise. Pixels stay the same, so graphics is
  // not told.
  MaskParams params;
  params.BoxKind = Int(a[2]);
  params.ManualBox = {Int(a[3]), Int(a[4]), Int(a[5]), Int(a[6])};
  params.Shape = Int(a[7]);
  params.Tolerance = Int(a[8]);
  s->CreateMasks(Flag(a[1]), params);
}

// The number is how many arguments a function takes. The functions index `a` without checking, so
// it must cover the highest index they read: sprite_collision_mask reads a[8] and needs 9.
const FunctionTableEntry kTable[] = {
    {"sprite_name", F_sprite_name, 1},
    {"sprite_exists", F_sprite_exists, 1},
    {"sprite_get_name", F_sprite_name, 1},
    {"sprite_get_number", Getter<Number>, 1},
    {"sprite_get_width", Getter<Width>, 1},
    {"sprite_get_height", Getter<Height>, 1},
    {"sprite_get_xoffset", Getter<XOffset>, 1},
    {"sprite_get_yoffset", Getter<YOffset>, 1},
    {"sprite_get_bbox_left", Getter<BoxLeft>, 1},
    {"sprite_get_bbox_right", Getter<BoxRight>, 1},
    {"sprite_get_bbox_top", Getter<BoxTop>, 1},
    {"sprite_get_bbox_bottom", Getter<BoxBottom>, 1},
    {"sprite_set_offset", F_sprite_set_offset, 3},
    {"sprite_set_alpha_from_sprite", F_sprite_set_alpha_from_sprite, 2},
    {"sprite_create_from_screen", F_sprite_create_from_screen, 8},
    {"sprite_add_from_screen", F_sprite_add_from_screen, 7},
    {"sprite_create_from_surface", F_sprite_create_from_surface, 9},
    {"sprite_add_from_surface", F_sprite_add_from_surface, 8},
    {"sprite_add", F_sprite_add, 6},
    {"sprite_replace", F_sprite_replace, 7},
    {"sprite_add_sprite", F_sprite_add_sprite, 1},
    {"sprite_replace_sprite", F_sprite_replace_sprite, 2},
    {"sprite_delete", F_sprite_delete, 1},
    {"sprite_duplicate", F_sprite_duplicate, 1},
    {"sprite_assign", F_sprite_assign, 2},
    {"sprite_merge", F_sprite_merge, 2},
    {"sprite_save", F_sprite_save, 3},
    {"sprite_save_strip", F_sprite_save_strip, 2},
    {"sprite_collision_mask", F_sprite_collision_mask, 9},
};

}  // namespace

// The count comes from the array itself, so a new row needs no other change. The table is static
// and the pointer stays valid for the whole run.
const FunctionTableEntry* SpriteFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
