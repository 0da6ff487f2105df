/*
 * Keeps what the dialogs of a run share: one high-score table read on demand, and fonts cached by
 * name, size and style. It also makes the textures and built-in pictures that the message form
 * draws. SaveTable writes the table as it stands in memory and does not read the store, so
 * LoadTable has to come first.
 */
#include "dialogs/dialogs.h"

#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/resource_pictures.h"
#include "library/library_state.h"
#include "resources/system_font.h"
#include "runtime/runner.h"

namespace vorlan {

void RFormFont::Change(const std::string& name, int32_t size, int32_t color, int32_t style) {
  if (!name.empty()) Name = name;
  if (size >= 0) Size = size;
  if (color >= 0) Color = color;
  if (style >= 0 && style <= 3) Style = style;
}

// The fonts' textures stay in the texture table, which frees them with the
// device; the graphics may be gone before this runs.
CDialogs::~CDialogs() = default;

CHighscoreTable& CDialogs::LoadTable() {
  if (loaded_) return table_;
  loaded_ = true;
  CRegistry& registry = runner_.Library().Registry;
  // Saving picks the id the same way: the running game's own, else the registry's. Both must
  // agree, as the id is part of the key and of the scrambling.
  const GameData* game = runner_.Game();
  table_.Load(registry.Store(), game != nullptr ? game->GameId : registry.GameId(), Scores.Nobody);
  return table_;
}

void CDialogs::SaveTable(int32_t rank) {
  CRegistry& registry = runner_.Library().Registry;
  const GameData* game = runner_.Game();
  table_.Save(registry.Store(), game != nullptr ? game->GameId : registry.GameId(), rank);
}

void CDialogs::SaveTable() {
  for (int32_t rank = 1; rank <= kHighscoreRanks; ++rank) SaveTable(rank);
}

const CFont& CDialogs::Font(const std::string& name, int32_t size, int32_t style) {
  CGraphics& g = runner_.Graphics();
  const int32_t points = size < 1 ? 1 : (size > 200 ? 200 : size);
  // The clamped size goes into the key, so sizes 0 and -5 share the font of size 1.
  const std::string key = name + "\n" + std::to_string(points) + "\n" + std::to_string(style);
  std::unique_ptr<CFont>& font = fonts_[key];
  if (!font) {
    font = std::make_unique<CFont>();
    const bool bold = (style & 1) != 0, italic = (style & 2) != 0;
    std::unique_ptr<GlyphRasterizer> r = OpenSystemFont(name, points, bold, italic);
    if (!r || !font->CreateAtlasFont(*r, name, points, bold, italic, 32, 255)) font.reset();
  }
  if (!font) {
    // A failed font leaves no entry behind, so the next call tries again. `font` refers into the
    // map and must not be used after the erase.
    fonts_.erase(key);
    return g.Text.DrawingFont(g.Textures);
  }
  if (g.Screen.HasDevice()) {
    // A device reset empties the texture table.
    if (!g.Textures.TextureExists(font->Texture)) font->Texture = -1;
    EnsureFontTexture(g.Textures, *font);
  }
  return *font;
}

int32_t KeyedTexture(CTextureTable& textures, const TBitmap32& picture, bool onlyWithAlpha) {
  if (picture.Empty()) return -1;
  TBitmap32 copy = picture;
  bool anyAlpha = false;
  const size_t n = static_cast<size_t>(copy.Width()) * static_cast<size_t>(copy.Height());
  for (size_t i = 0; i < n && !anyAlpha; ++i) anyAlpha = (copy.Pixels()[i] >> 24) != 255;
  if (anyAlpha || !onlyWithAlpha) {
    // Only the colour bits count, so a pixel of the key colour goes whatever its alpha. Row Height
    // - 1 is the bottom one.
    const uint32_t key = copy.At(0, copy.Height() - 1) & 0xFFFFFFu;
    for (size_t i = 0; i < n; ++i)
      if ((copy.Pixels()[i] & 0xFFFFFFu) == key) copy.Pixels()[i] = 0;
  }
  return textures.TextureFromBitmap(copy);
}

namespace {

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int s) {
    // The 0.5 rounds to nearest: halfway between 58 and 20 gives 39.
    const double v = ((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t;
    return static_cast<uint32_t>(v + 0.5) << s;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

}  // namespace

TBitmap32 DefaultMessageBackground() {
  // A deep blue shading down to near black, with a lighter rim.
  constexpr int32_t kW = 360, kH = 120;
  TBitmap32 b(kW, kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) b.At(x, y) = Mix(0xFF3A4E7Au, 0xFF141C30u, y / double(kH - 1));
  for (int32_t x = 0; x < kW; ++x) b.At(x, 0) = b.At(x, kH - 1) = 0xFF8090B8u;
  for (int32_t y = 0; y < kH; ++y) b.At(0, y) = b.At(kW - 1, y) = 0xFF8090B8u;
  return b;
}

TBitmap32 DefaultButtonPicture(int32_t state) {
  constexpr int32_t kW = 80, kH = 24;
  TBitmap32 b(kW, kH);
  const uint32_t face = state == 1 ? 0xFFE8ECF4u : (state == 2 ? 0xFFB0B8C8u : 0xFFD4D8E0u);
  // Pressed swaps the light and dark edges, which makes the face look sunken.
  const uint32_t light = state == 2 ? 0xFF606878u : 0xFFFFFFFFu;
  const uint32_t dark = state == 2 ? 0xFFFFFFFFu : 0xFF606878u;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint32_t c = face;
      if (x == 0 || y == 0) c = light;
      // Tested last, so the dark edge takes the top-right and bottom-left corners.
      if (x == kW - 1 || y == kH - 1) c = dark;
      b.At(x, y) = c;
    }
  return b;
}

}  // namespace vorlan
