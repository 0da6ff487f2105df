// background_* built-in functions.
#include <optional>

#include "graphics/graphics.h"
#include "graphics/transparency.h"
#include "platform/paths.h"
#include "resources/image_files.h"
#include "resources/resource_function_support.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;
constexpr int32_t kBackground = picture_kind::kBackground;

// Null when there is no game or no such background, so callers need just one test before using the
// result.
CBackground* Background(CInstance& self, const RValue& index) {
  GameData* game = Game(self);
  return game != nullptr ? game->Backgrounds.Get(Int64(index)) : nullptr;
}

// A picture file (game name) into the background. A file that cannot be
// read leaves the background as it was.
bool LoadImageInto(CBackground& background, const std::string& name, bool remove, bool smooth) {
  TBitmap32 image;
  if (!LoadPictureFile(HostPath(name), image)) return false;
  // Transparency is prepared on the local image, so the background goes from the old picture to
  // the finished new one in a single move.
  PrepareTransparency(image, remove, smooth);
  background.Image = std::move(image);
  return true;
}

void FromPicture(CBackground& background, const std::optional<TBitmap32>& picture, bool remove, bool smooth) {
  // Without a grabbed picture the background gets an empty image instead of being refused.
  TBitmap32 image = picture ? *picture : TBitmap32();
  PrepareTransparency(image, remove, smooth);
  background.Image = std::move(image);
}

void F_background_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self)) ExistsResult(g->Backgrounds, a[0], r);
}
void F_background_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self))
    NameResult(g->Backgrounds, a[0], r);
  else
    r.SetString("<undefined>");
}

void F_background_get_width(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const CBackground* b = Background(self, a[0]);
  // A missing background reads as -1, which a real width cannot be.
  r.SetReal(b != nullptr ? b->Width() : -1);
}
void F_background_get_height(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const CBackground* b = Background(self, a[0]);
  r.SetReal(b != nullptr ? b->Height() : -1);
}

void F_background_set_alpha_from_background(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CBackground* b = Background(self, a[0]);
  const CBackground* other = Background(self, a[1]);
  if (b == nullptr || other == nullptr) return;
  // A background used as its own source is copied first, because its pixels would otherwise be
  // changed while their brightness is still being read.
  if (b == other) {
    const CBackground copy = *other;
    b->AlphaFromBackground(copy);
  } else {
    b->AlphaFromBackground(*other);
  }
  PicturesChanged(self, kBackground, Int(a[0]));
}

// Adds an empty background, fills it and returns its index in r.
template <typename Fill>
void CreateWith(CInstance& self, RValue& r, Fill fill) {
  // The change is announced after the fill, once the picture is in place. The index is returned
  // whatever the fill achieved, so a failed grab still yields a background, with an empty image.
  GameData* game = Game(self);
  if (game == nullptr) return;
  const int32_t index = game->Backgrounds.Add();
  fill(*game->Backgrounds.Get(index));
  PicturesChanged(self, kBackground, index);
  r.SetReal(index);
}

// A surface grab takes one more leading argument than a screen grab, which shifts the later ones
// by one. The result is empty when the runner has no hook for the request.
std::optional<TBitmap32> Grab(CInstance& self, Args a, bool surface) {
  const RuntimeHooks& hooks = self.runner().Hooks();
  if (surface) {
    if (!hooks.GrabSurface) return std::nullopt;
    return hooks.GrabSurface(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]));
  }
  if (!hooks.GrabScreen) return std::nullopt;
  return hooks.GrabScreen(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]));
}

void F_background_create_from_screen(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Game(self) == nullptr) return;
  // Grabbed before CreateWith adds an entry. The first four arguments describe the grab, so the
  // two flags follow at 4 and 5; for a surface they are at 5 and 6.
  std::optional<TBitmap32> picture = Grab(self, a, false);
  CreateWith(self, r, [&](CBackground& b) { FromPicture(b, picture, Flag(a[4]), Flag(a[5])); });
}

void F_background_create_from_surface(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Game(self) == nullptr) return;
  std::optional<TBitmap32> picture = Grab(self, a, true);
  CreateWith(self, r, [&](CBackground& b) { FromPicture(b, picture, Flag(a[5]), Flag(a[6])); });
}

void F_background_create_color(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CreateWith(self, r, [&](CBackground& b) { b.SolidColor(Int(a[0]), Int(a[1]), Int(a[2])); });
}

void F_background_create_gradient(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Sizes, both colours and the kind are passed on unchecked: Gradient raises small sizes to 1 and
  // paints unknown kinds in c1.
  CreateWith(self, r, [&](CBackground& b) { b.Gradient(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4])); });
}

// Adds a background loaded by `load`; -1 (and the table as it was) when the
// load fails.
template <typename Load>
void AddLoaded(CInstance& self, RValue& r, Load load) {
  GameData* game = Game(self);
  if (game == nullptr) return r.SetReal(-1);
  // The entry is added before loading because the loader writes straight into it. A failure takes
  // it off again, so no index is used up, and the change is announced only for a background that
  // stays.
  const int32_t index = game->Backgrounds.Add();
  if (!load(*game->Backgrounds.Get(index))) {
    RemoveLast(game->Backgrounds);
    return r.SetReal(-1);
  }
  PicturesChanged(self, kBackground, index);
  r.SetReal(index);
}

void F_background_add(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  AddLoaded(self, r, [&](CBackground& b) { return LoadImageInto(b, a[0].StdString(), Flag(a[1]), Flag(a[2])); });
}

void F_background_add_background(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // No transparency flags here: the image in a background file already carries its alpha.
  AddLoaded(self, r, [&](CBackground& b) { return LoadBackgroundFile(HostPath(a[0].StdString()), b); });
}

void F_background_replace(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CBackground* b = Background(self, a[0]);
  if (b == nullptr) return Error(self, "Trying to replace non-existing background.");
  // An unreadable file is no error for the game: the old picture stays, nothing is announced and r
  // is not set to 1. Only a missing background raises an error.
  if (!LoadImageInto(*b, a[1].StdString(), Flag(a[2]), Flag(a[3]))) return;
  PicturesChanged(self, kBackground, Int(a[0]));
  r.SetReal(1);
}

void F_background_replace_background(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CBackground* b = Background(self, a[0]);
  if (b == nullptr) return Error(self, "Trying to replace non-existing background.");
  // LoadBackgroundFile replaces the image only when the whole file was read, so returning here
  // leaves the background as it was.
  if (!LoadBackgroundFile(HostPath(a[1].StdString()), *b)) return;
  PicturesChanged(self, kBackground, Int(a[0]));
  r.SetReal(1);
}

void F_background_delete(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Background(self, a[0]) == nullptr) return Error(self, "Trying to delete non-existing background.");
  // Must come before the delete, while the background and its Texture can still be looked up by
  // index.
  PicturesReleasing(self, kBackground, Int(a[0]));
  Game(self)->Backgrounds.Delete(Int64(a[0]));
  r.SetReal(1);
}

void F_background_duplicate(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Background(self, a[0]) == nullptr) return Error(self, "Trying to duplicate non-existing background.");
  GameData* game = Game(self);
  const int32_t index = game->Backgrounds.Add();
  // Both backgrounds are looked up after Add, so no pointer taken before the table grew is used.
  // Assign copies only the image: the duplicate keeps its own Texture of -1 rather than sharing
  // the source's.
  game->Backgrounds.Get(index)->Assign(*game->Backgrounds.Get(Int64(a[0])));
  PicturesChanged(self, kBackground, index);
  r.SetReal(index);
}

void F_background_assign(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  GameData* game = Game(self);
  const int64_t to = Int64(a[0]), from = Int64(a[1]);
  // The source must exist, but the target only has to lie within the table. With five entries of
  // which number 2 was deleted, assigning to 2 works and assigning to 5 is an error.
  if (game == nullptr || !game->Backgrounds.Exists(from) || to < 0 || to >= game->Backgrounds.Count())
    return Error(self, "Error assigning a background.");
  // An empty slot gets a new background under the name the slot already has, so that Get below has
  // an object to return.
  if (!game->Backgrounds.Exists(to))
    game->Backgrounds.Set(size_t(to), game->Backgrounds.RawName(size_t(to)), std::make_unique<CBackground>());
  game->Backgrounds.Get(to)->Assign(*game->Backgrounds.Get(from));
  // The range test above makes the cast lossless. Assigning a background to itself copies nothing
  // but still announces a change.
  PicturesChanged(self, kBackground, static_cast<int32_t>(to));
}

void F_background_save(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  const CBackground* b = Background(self, a[0]);
  if (b == nullptr) return Error(self, "Trying to save non-existing background bitmap.");
  const std::string name = a[1].StdString();
  if (name.empty()) return Error(self, "Trying to save background bitmap to empty image file name.");
  // Asked before anything is written. The earlier tests come first, so a missing background or an
  // empty name is reported as such even in secure mode.
  if (RefusedInSecureMode(self, "background", name)) return;
  SaveImageFile(name, b->Image);
}

// The number is the argument count. The functions index their arguments without checking, so it
// must cover the highest index used: background_create_from_surface reads up to a[6] and needs 7.
// F_background_name serves two names.
const FunctionTableEntry kTable[] = {
    {"background_name", F_background_name, 1},
    {"background_exists", F_background_exists, 1},
    {"background_get_name", F_background_name, 1},
    {"background_get_width", F_background_get_width, 1},
    {"background_get_height", F_background_get_height, 1},
    {"background_set_alpha_from_background", F_background_set_alpha_from_background, 2},
    {"background_create_from_screen", F_background_create_from_screen, 6},
    {"background_create_from_surface", F_background_create_from_surface, 7},
    {"background_create_color", F_background_create_color, 3},
    {"background_create_gradient", F_background_create_gradient, 5},
    {"background_add", F_background_add, 3},
    {"background_replace", F_background_replace, 4},
    {"background_add_background", F_background_add_background, 1},
    {"background_replace_background", F_background_replace_background, 2},
    {"background_delete", F_background_delete, 1},
    {"background_duplicate", F_background_duplicate, 1},
    {"background_assign", F_background_assign, 2},
    {"background_save", F_background_save, 2},
};

}  // namespace

const FunctionTableEntry* BackgroundFunctions(size_t& count) {
  // Taken from the array itself, so a new entry needs no count to be updated.
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
