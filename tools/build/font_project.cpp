/*
 * Converts the font list of game.json to CFont resources and back. Reading takes one of two routes
 * for each entry: with "glyphs" the stored glyph table and atlas are copied as they stand, without
 * it the atlas is rendered from an installed font. Writing uses the stored route only, so a font
 * that was rendered once comes back as a table and a picture. The framing of the list, the names
 * and the empty slots are left to the shared list helpers, and wrong fields end in ManifestError.
 */
#include "build/font_project.h"

#include <algorithm>
#include <cctype>

#include "resources/system_font.h"

namespace vorlan::builder {

namespace {

// Used only to compare family names without regard to case. The cast to unsigned char is needed
// because tolower is undefined for negative char values, which bytes above 127 can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The atlas travels as an opaque grey picture; its red channel is the alpha.
TBitmap32 AtlasPicture(const CFont& f) {
  TBitmap32 picture(f.AtlasWidth, f.AtlasHeight);
  for (int32_t y = 0; y < f.AtlasHeight; ++y)
    for (int32_t x = 0; x < f.AtlasWidth; ++x) {
      // The atlas holds one byte per pixel, row after row. An alpha of 0x80 becomes the pixel
      // 0xFF808080, and the reader gets it back from bits 16 to 23.
      uint32_t v = f.Atlas[size_t(y) * size_t(f.AtlasWidth) + size_t(x)];
      picture.At(x, y) = 0xFF000000u | v << 16 | v << 8 | v;
    }
  return picture;
}

// Each entry is seven numbers: the character code, then x, y, width, height, advance and offset.
// [65, 10, 0, 8, 12, 9, 1] sets the slots of character 65 and no others; a character that is not
// listed keeps what the new CFont holds.
void ReadStoredGlyphs(const Json& e, const std::string& at, ResourceReadContext& ctx, CFont& f) {
  std::string where = FieldPath(at, "glyphs");
  const Json& list = ExpectArray(Required(e, "glyphs", at), where);
  std::vector<bool> seen(256, false);
  for (size_t i = 0; i < list.size(); ++i) {
    std::string pa = ElementPath(where, i);
    std::vector<int32_t> g = AsInt32List(list[i], pa, 7);
    if (g[0] < 0 || g[0] > 255) ManifestError(ElementPath(pa, 0), "a character code is 0 to 255");
    size_t c = size_t(g[0]);
    // A second entry for the same character would silently replace the first, so it is refused.
    if (seen[c]) ManifestError(ElementPath(pa, 0), "character " + std::to_string(c) + " is given twice");
    seen[c] = true;
    f.GlyphX[c] = g[1];
    f.GlyphY[c] = g[2];
    f.GlyphWidth[c] = g[3];
    f.GlyphHeight[c] = g[4];
    f.Advance[c] = g[5];
    f.Offset[c] = g[6];
  }
  const Json* atlas = Member(e, "atlas");
  // A null "atlas" counts as absent, which lets "atlas_size" beside it take effect; WriteFonts
  // writes exactly that pair.
  if (atlas && !atlas->is_null()) {
    if (Member(e, "atlas_size")) ManifestError(FieldPath(at, "atlas_size"), "the atlas picture gives the size");
    TBitmap32 picture = ctx.Png(*atlas, FieldPath(at, "atlas"));
    f.AtlasWidth = picture.Width();
    f.AtlasHeight = picture.Height();
    f.Atlas.resize(size_t(f.AtlasWidth) * size_t(f.AtlasHeight));
    for (size_t p = 0; p < f.Atlas.size(); ++p) f.Atlas[p] = uint8_t(picture.Pixels()[p] >> 16);
  } else if (const Json* size = Member(e, "atlas_size")) {
    // An atlas without pixels may still have one side that is not 0.
    std::vector<int32_t> s = AsInt32List(*size, FieldPath(at, "atlas_size"), 2);
    // [0, 64] passes, as no pixels are lost; [64, 64] is refused, because it promises 4096 pixels
    // that nothing supplies.
    if (s[0] < 0 || s[1] < 0 || (s[0] > 0 && s[1] > 0))
      ManifestError(FieldPath(at, "atlas_size"), "only an atlas without pixels is given by its size");
    f.AtlasWidth = s[0];
    f.AtlasHeight = s[1];
  }
}

// Needs the name, size, style and range already set in the font. The range and size are checked
// before any font is opened, so those errors do not depend on the machine.
void RenderFont(const std::string& at, ResourceReadContext& ctx, CFont& f) {
  if (f.First > f.Last) ManifestError(FieldPath(at, "first"), "the range is empty: first is above last");
  if (f.Size < 1) ManifestError(FieldPath(at, "size"), "a font size is at least 1");
  SystemFontMatch match;
  std::unique_ptr<GlyphRasterizer> rasterizer = OpenSystemFont(f.FontName, f.Size, f.Bold, f.Italic, &match);
  if (!rasterizer) ManifestError(FieldPath(at, "font"), "no installed font can be used");
  std::string wanted = Cp1252Name(f.FontName);
  // A substitute font is only a warning: the build goes on with other glyph shapes. Names that
  // differ just in case count as the same family.
  if (Lower(match.Family) != Lower(wanted))
    ctx.Warn("game.json: " + FieldPath(at, "font") + ": \"" + wanted + "\" is not installed; \"" + match.Family +
             "\" stands in");
  if (!f.CreateAtlasFont(*rasterizer, f.FontName, f.Size, f.Bold, f.Italic, f.First, f.Last))
    ManifestError(FieldPath(at, "size"), "the glyphs do not fit in the largest atlas");
}

}  // namespace

void ReadFonts(const Json& value, ResourceReadContext& ctx, ResourceTable<CFont>& table) {
  ReadResourceList<CFont>(
      value, "fonts", ctx, table,
      {"name", "font", "size", "bold", "italic", "first", "last", "glyphs", "atlas", "atlas_size"},
      [&](const Json& e, const std::string& at, CFont& f) {
        // The presence of "glyphs" alone decides the route. The atlas fields are refused without
        // it, since rendering would ignore them.
        bool stored = Member(e, "glyphs") != nullptr;
        if (!stored) {
          for (const char* key : {"atlas", "atlas_size"})
            if (Member(e, key)) ManifestError(FieldPath(at, key), "belongs to a font given by its \"glyphs\"");
        }
        // The rendered form cannot work without a family name; in the stored form it may be left
        // out, as the glyphs do not depend on it.
        if (const Json* v = Member(e, "font")) f.FontName = ctx.GameString(*v, FieldPath(at, "font"));
        else if (!stored) ManifestError(FieldPath(at, "font"), "missing: the name of an installed font");
        if (const Json* v = Member(e, "size")) f.Size = AsInt32(*v, FieldPath(at, "size"));
        if (const Json* v = Member(e, "bold")) f.Bold = AsBool(*v, FieldPath(at, "bold"));
        if (const Json* v = Member(e, "italic")) f.Italic = AsBool(*v, FieldPath(at, "italic"));
        // Without "first" and "last" the range is 32 to 127, both ends included. This has to stand
        // before RenderFont, which reads the range from the font.
        f.First = 32;
        f.Last = 127;
        if (const Json* v = Member(e, "first")) f.First = AsInt32In(*v, FieldPath(at, "first"), 0, 255);
        if (const Json* v = Member(e, "last")) f.Last = AsInt32In(*v, FieldPath(at, "last"), 0, 255);
        if (stored)
          ReadStoredGlyphs(e, at, ctx, f);
        else
          RenderFont(at, ctx, f);
      });
}

Json WriteFonts(const ResourceTable<CFont>& table, ResourceWriteContext& ctx) {
  return WriteResourceList<CFont>(table, [&](const CFont& f, const std::string& name, Json& e) {
    e["font"] = Cp1252Name(f.FontName);
    e["size"] = f.Size;
    e["bold"] = f.Bold;
    e["italic"] = f.Italic;
    e["first"] = f.First;
    e["last"] = f.Last;
    Json glyphs = Json::array();
    for (size_t c = 0; c < 256; ++c) {
      int32_t g[6] = {f.GlyphX[c], f.GlyphY[c], f.GlyphWidth[c], f.GlyphHeight[c], f.Advance[c], f.Offset[c]};
      // Characters whose six values are all 0 are left out, which keeps the list short. One with
      // only an advance, such as a space, is still written.
      if (std::all_of(g, g + 6, [](int32_t v) { return v == 0; })) continue;
      glyphs.push_back(Json::array({int32_t(c), g[0], g[1], g[2], g[3], g[4], g[5]}));
    }
    e["glyphs"] = glyphs;
    if (f.AtlasWidth > 0 && f.AtlasHeight > 0) {
      std::string file = ctx.AllocateFile("fonts", name, "font", ".png");
      ctx.WritePng(file, AtlasPicture(f));
      e["atlas"] = file;
    } else {
      e["atlas"] = nullptr;
      // An atlas of 0 by 64 has no picture to write, so its size is kept separately; 0 by 0 needs
      // no field.
      if (f.AtlasWidth != 0 || f.AtlasHeight != 0) e["atlas_size"] = Json::array({f.AtlasWidth, f.AtlasHeight});
    }
  });
}

}  // namespace vorlan::builder
