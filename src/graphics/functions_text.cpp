// Built-ins of text: font and alignment, measuring and the draw_text family.
#include "code/number_text.h"
#include "gamedata/game_data.h"
#include "graphics/functions_common.h"
#include "graphics/text.h"

namespace vorlan::gfxfn {

namespace {

// Drawing takes a real as the language writes it; measuring reads only the
// string field, so a real measures as the empty text.
std::string DrawnText(const RValue* args, int i) {
  // Only the draw_text family uses this; the string_ built-ins read their text with Str.
  return args[i].IsString() ? args[i].StdString() : RealToString(args[i].Real());
}

// Reads five arguments in a row, four colors and then the alpha. With first at 3 the colors are 3
// to 6 and the alpha 7, which is why draw_text_color takes 8 arguments.
RTextColors Colors(const RValue* args, int first) {
  return RTextColors{Int(args, first), Int(args, first + 1), Int(args, first + 2), Int(args, first + 3),
                     Real(args, first + 4)};
}

// The graphics with the fonts and sprites of the game being played.
CGraphics* TextReady(CInstance& self) {
  CGraphics* g = Gfx(self);
  GameData* game = self.runner().Game();
  // Set again on each call, so the text code follows a change of game instead of holding on to the
  // tables of an earlier one. Without a game both pointers are null. The built-ins below get their
  // graphics through here for that reason.
  g->Text.SetResources(game != nullptr ? &game->Fonts : nullptr, game != nullptr ? &game->Sprites : nullptr);
  return g;
}

// Separation and wrapping width: whole numbers, negative meaning "none".
double Whole(const RValue* args, int i) { return static_cast<double>(Int(args, i)); }

VORLAN_GFX_BUILTIN(draw_set_font) {
  CGraphics* g = TextReady(self);
  g->Text.SetFont(g->Textures, Int(args, 0));
}
VORLAN_GFX_BUILTIN(draw_set_halign) { TextReady(self)->Text.SetHAlign(Int(args, 0)); }
VORLAN_GFX_BUILTIN(draw_set_valign) { TextReady(self)->Text.SetVAlign(Int(args, 0)); }

VORLAN_GFX_BUILTIN(string_width) {
  CGraphics* g = TextReady(self);
  // The -1 means no wrapping width, so only line breaks in the text itself can split it.
  result = MeasureWidth(g->Text.DrawingFont(g->Textures), Str(args, 0), -1);
}
VORLAN_GFX_BUILTIN(string_height) {
  CGraphics* g = TextReady(self);
  result = MeasureHeight(g->Text.DrawingFont(g->Textures), Str(args, 0), -1, -1);
}
VORLAN_GFX_BUILTIN(string_width_ext) {
  CGraphics* g = TextReady(self);
  // Argument 1, the separation, is skipped because the distance between lines does not change
  // their width.
  result = MeasureWidth(g->Text.DrawingFont(g->Textures), Str(args, 0), Whole(args, 2));
}
VORLAN_GFX_BUILTIN(string_height_ext) {
  CGraphics* g = TextReady(self);
  // Needs both values: the wrapping width decides how many lines there are and the separation how
  // far apart they stand.
  result = MeasureHeight(g->Text.DrawingFont(g->Textures), Str(args, 0), Whole(args, 1), Whole(args, 2));
}

VORLAN_GFX_BUILTIN(draw_text) {
  CGraphics* g = TextReady(self);
  // Position comes first in the script's arguments and the text third. The null means that no
  // colors are given with this call.
  g->Text.DrawTextBlock(g->Draw, g->Textures, DrawnText(args, 2), -1, -1, Real(args, 0), Real(args, 1), nullptr);
}
VORLAN_GFX_BUILTIN(draw_text_ext) {
  CGraphics* g = TextReady(self);
  g->Text.DrawTextBlock(g->Draw, g->Textures, DrawnText(args, 2), Whole(args, 3), Whole(args, 4), Real(args, 0),
                        Real(args, 1), nullptr);
}
VORLAN_GFX_BUILTIN(draw_text_transformed) {
  CGraphics* g = TextReady(self);
  // Scales are at 3 and 4 and the angle at 5. The angle is passed as given, without the Radians
  // used for sprites and surfaces.
  g->Text.DrawTextBlockTransformed(g->Draw, g->Textures, DrawnText(args, 2), -1, -1, Real(args, 0), Real(args, 1),
                                   Real(args, 3), Real(args, 4), Real(args, 5), nullptr);
}
VORLAN_GFX_BUILTIN(draw_text_ext_transformed) {
  CGraphics* g = TextReady(self);
  // Separation and width take 3 and 4, which moves the scales and the angle on to 5, 6 and 7.
  g->Text.DrawTextBlockTransformed(g->Draw, g->Textures, DrawnText(args, 2), Whole(args, 3), Whole(args, 4),
                                   Real(args, 0), Real(args, 1), Real(args, 5), Real(args, 6), Real(args, 7),
                                   nullptr);
}
VORLAN_GFX_BUILTIN(draw_text_color) {
  CGraphics* g = TextReady(self);
  // A local is enough, as its address is used only within the drawing call below.
  const RTextColors c = Colors(args, 3);
  g->Text.DrawTextBlock(g->Draw, g->Textures, DrawnText(args, 2), -1, -1, Real(args, 0), Real(args, 1), &c);
}
VORLAN_GFX_BUILTIN(draw_text_transformed_color) {
  CGraphics* g = TextReady(self);
  // Colors start at 6, after the scales and the angle.
  const RTextColors c = Colors(args, 6);
  g->Text.DrawTextBlockTransformed(g->Draw, g->Textures, DrawnText(args, 2), -1, -1, Real(args, 0), Real(args, 1),
                                   Real(args, 3), Real(args, 4), Real(args, 5), &c);
}
VORLAN_GFX_BUILTIN(draw_text_ext_color) {
  CGraphics* g = TextReady(self);
  const RTextColors c = Colors(args, 5);
  g->Text.DrawTextBlock(g->Draw, g->Textures, DrawnText(args, 2), Whole(args, 3), Whole(args, 4), Real(args, 0),
                        Real(args, 1), &c);
}
VORLAN_GFX_BUILTIN(draw_text_ext_transformed_color) {
  CGraphics* g = TextReady(self);
  // The longest form: colors at 8 to 11 and alpha at 12, so 13 arguments in the table.
  const RTextColors c = Colors(args, 8);
  g->Text.DrawTextBlockTransformed(g->Draw, g->Textures, DrawnText(args, 2), Whole(args, 3), Whole(args, 4),
                                   Real(args, 0), Real(args, 1), Real(args, 5), Real(args, 6), Real(args, 7), &c);
}

}  // namespace

// Moving an argument means changing the handler's indices, the start given to Colors and the count
// here together.
const FunctionTableEntry kTextFunctions[] = {
    {"draw_set_font", draw_set_font, 1},
    {"draw_set_halign", draw_set_halign, 1},
    {"draw_set_valign", draw_set_valign, 1},
    {"string_width", string_width, 1},
    {"string_height", string_height, 1},
    {"string_width_ext", string_width_ext, 3},
    {"string_height_ext", string_height_ext, 3},
    {"draw_text", draw_text, 3},
    {"draw_text_ext", draw_text_ext, 5},
    {"draw_text_transformed", draw_text_transformed, 6},
    {"draw_text_ext_transformed", draw_text_ext_transformed, 8},
    {"draw_text_color", draw_text_color, 8},
    {"draw_text_transformed_color", draw_text_transformed_color, 11},
    {"draw_text_ext_color", draw_text_ext_color, 10},
    {"draw_text_ext_transformed_color", draw_text_ext_transformed_color, 13},
};
const size_t kTextFunctionCount = std::size(kTextFunctions);

}  // namespace vorlan::gfxfn
