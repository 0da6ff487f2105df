// font_* built-in functions.
#include <algorithm>
#include <memory>

#include "resources/resource_function_support.h"
#include "resources/system_font.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;
constexpr int32_t kFontPictures = picture_kind::kFont;

// The largest atlas a font gets is 16384 pixels square. Glyphs are
// rendered before they are laid out, so a size whose glyphs could never fit
// (cells at least a quarter of the line height wide) is not rendered at
// all: a huge size would otherwise claim gigabytes.
bool AtlasCanFit(GlyphRasterizer& rasterizer, int32_t first, int32_t last) {
  const int64_t h = std::max(rasterizer.LineHeight(), 1);
  // Uses the same 0..255 clamp as CreateAtlasFont: -5 to 300 counts 256 characters, and a reversed
  // range counts none.
  const int64_t count = std::max<int64_t>(int64_t{std::min(last, 255)} - std::max(first, 0) + 1, 0);
  constexpr int64_t kMaxSide = 16384;
  // For 96 characters, a line height of 1000 needs 96 * 1001 * 251 = 24,120,096 pixels and passes;
  // 4000 needs 384,480,096, more than the 268,435,456 available, and fails. Testing the height
  // first also keeps the product well within 64 bits.
  return h + 1 <= kMaxSide && count * (h + 1) * (h / 4 + 1) <= kMaxSide * kMaxSide;
}

// Null stands both for no game and for an index that names no font, so a caller that gets a font
// back also knows there is a game.
CFont* Font(CInstance& self, const RValue& index) {
  GameData* game = Game(self);
  return game != nullptr ? game->Fonts.Get(Int64(index)) : nullptr;
}

// A font of an installed typeface. When no typeface can be opened, or the
// atlas would be too large, the font keeps its settings without glyphs, so
// that adding a font never fails.
std::unique_ptr<CFont> AtlasFont(Args a) {
  // Expects name, size, bold, italic, first and last in a[0] to a[5]; font_replace passes a + 1 to
  // skip its leading font index.
  auto font = std::make_unique<CFont>();
  const std::string name = a[0].StdString();
  const int32_t size = Int(a[1]);
  const bool bold = Flag(a[2]), italic = Flag(a[3]);
  const int32_t first = Int(a[4]), last = Int(a[5]);
  std::unique_ptr<GlyphRasterizer> rasterizer = OpenSystemFont(name, size, bold, italic);
  // The order matters: the rasterizer must exist before it is asked for its height, and the cheap
  // size estimate must pass before any glyph is measured or drawn.
  if (rasterizer == nullptr || !AtlasCanFit(*rasterizer, first, last) ||
      !font->CreateAtlasFont(*rasterizer, name, size, bold, italic, first, last)) {
    // A failed CreateAtlasFont changes nothing in the font, so the settings are stored here, with
    // the same clamping of the range.
    font->FontName = name;
    font->Size = size;
    font->Bold = bold;
    font->Italic = italic;
    font->First = std::max(first, 0);
    font->Last = std::min(last, 255);
  }
  return font;
}

std::unique_ptr<CFont> SpriteFont(const GameData& game, Args a) {
  auto font = std::make_unique<CFont>();
  const int32_t sprite = Int(a[0]);
  // CreateSpriteFont does nothing for a null sprite and would leave a default font, so both
  // callers check that the sprite exists first.
  font->CreateSpriteFont(game.Sprites.Get(sprite), sprite, Int(a[1]), Flag(a[2]), Int(a[3]));
  return font;
}

// Requires a game, which callers check. The slot is added first, then filled under the name it
// already has, and the picture change is announced only once the font is in place. The script gets
// the new index.
void Added(CInstance& self, RValue& r, std::unique_ptr<CFont> font) {
  GameData* game = Game(self);
  const int32_t index = game->Fonts.Add();
  game->Fonts.Set(size_t(index), game->Fonts.RawName(size_t(index)), std::move(font));
  PicturesChanged(self, kFontPictures, index);
  r.SetReal(index);
}

// The new font takes the old one's place and name; the old one is freed.
void Replaced(CInstance& self, RValue& r, int32_t index, std::unique_ptr<CFont> font) {
  GameData* game = Game(self);
  // Announced while the old font is still in its slot, since Set below frees it.
  PicturesReleasing(self, kFontPictures, index);
  // The incoming font was built from scratch, so its Texture is -1 and the old texture number is
  // not carried over.
  game->Fonts.Set(size_t(index), game->Fonts.RawName(size_t(index)), std::move(font));
  PicturesChanged(self, kFontPictures, index);
  r.SetReal(1);
}

void F_font_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self)) ExistsResult(g->Fonts, a[0], r);
}
// Serves both font_name and font_get_name in the table.
void F_font_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self))
    NameResult(g->Fonts, a[0], r);
  else
    r.SetString("<undefined>");
}

void F_font_get_fontname(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const CFont* f = Font(self, a[0]);
  r.SetString(f != nullptr ? f->FontName : std::string());
}

// Passing the field reader as a template argument makes each getter a plain function that fits the
// table. A missing font gives -1, which differs from the 0 and 1 of the bold and italic flags.
template <int32_t (*Field)(const CFont&)>
void Getter(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const CFont* f = Font(self, a[0]);
  r.SetReal(f != nullptr ? Field(*f) : -1);
}
int32_t Size(const CFont& f) { return f.Size; }
int32_t Bold(const CFont& f) { return f.Bold ? 1 : 0; }
int32_t Italic(const CFont& f) { return f.Italic ? 1 : 0; }
int32_t First(const CFont& f) { return f.First; }
int32_t Last(const CFont& f) { return f.Last; }

void F_font_add(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Added uses the game without testing it; with no game the result stays as it was.
  if (Game(self) == nullptr) return;
  Added(self, r, AtlasFont(a));
}

void F_font_add_sprite(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  GameData* game = Game(self);
  if (game == nullptr || !game->Sprites.Exists(Int64(a[0])))
    return Error(self, "Trying to create font from non-existing sprite.");
  Added(self, r, SpriteFont(*game, a));
}

void F_font_replace(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Font(self, a[0]) == nullptr) return Error(self, "Trying to replace non-existing font.");
  // The new font is complete before Replaced starts, so the old one stays in its slot while glyphs
  // are rendered.
  Replaced(self, r, Int(a[0]), AtlasFont(a + 1));
}

void F_font_replace_sprite(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Font(self, a[0]) == nullptr) return Error(self, "Trying to replace non-existing font.");
  // No null test is needed, because Font above has already found a font in this game.
  GameData* game = Game(self);
  if (!game->Sprites.Exists(Int64(a[1]))) return Error(self, "Trying to replace font from non-existing sprite.");
  Replaced(self, r, Int(a[0]), SpriteFont(*game, a + 1));
}

void F_font_delete(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Font(self, a[0]) == nullptr) return Error(self, "Trying to delete non-existing font.");
  // Sent before the deletion, while the index still names the font.
  PicturesReleasing(self, kFontPictures, Int(a[0]));
  Game(self)->Fonts.Delete(Int64(a[0]));
  r.SetReal(1);
}

// The number is how many arguments the function reads without checking for itself: font_replace
// uses a[0] to a[6], hence 7. Keep it in step with the code.
const FunctionTableEntry kTable[] = {
    {"font_name", F_font_name, 1},
    {"font_exists", F_font_exists, 1},
    {"font_get_name", F_font_name, 1},
    {"font_get_fontname", F_font_get_fontname, 1},
    {"font_get_size", Getter<Size>, 1},
    {"font_get_bold", Getter<Bold>, 1},
    {"font_get_italic", Getter<Italic>, 1},
    {"font_get_first", Getter<First>, 1},
    {"font_get_last", Getter<Last>, 1},
    {"font_add", F_font_add, 6},
    {"font_replace", F_font_replace, 7},
    {"font_add_sprite", F_font_add_sprite, 4},
    {"font_replace_sprite", F_font_replace_sprite, 5},
    {"font_delete", F_font_delete, 1},
};

}  // namespace

// The table is static, so the returned pointer stays valid for the whole run.
const FunctionTableEntry* FontFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
