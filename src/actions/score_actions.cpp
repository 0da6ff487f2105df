// Score, lives and health: setting, asking, drawing, the window caption
// and the high-score table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/action_support.h"
#include "code/code_state.h"
#include "resources/sprite.h"
#include "gamedata/game_data.h"
#include "runtime/game_loop.h"

namespace vorlan::actions {

namespace {

// Integral reals as integers, other reals with two decimals.
std::string ValueText(const RValue& v) {
  // Strings leave here before any number is read, so they are drawn exactly as given.
  if (v.IsString()) return v.StdString();
  const double r = v.Real();
  char buffer[64];
  // 3.0 prints as "3" and 2.5 as "2.50". From 1e15 up a whole number takes the other branch too,
  // so 1e15 itself ends in ".00"; NaN and the infinities also land there. snprintf cuts any longer
  // text to fit the buffer.
  if (r == std::floor(r) && std::fabs(r) < 1e15)
    std::snprintf(buffer, sizeof buffer, "%.0f", r);
  else
    std::snprintf(buffer, sizeof buffer, "%.2f", r);
  return buffer;
}

// Takes a position that is already absolute: callers apply RelX and RelY first.
void DrawText(CInstance& self, CInstance& other, double x, double y, const std::string& text) {
  Library(self).Call(self, other, "draw_text", {x, y, RValue::String(text)});
}

// The value comes first and the position after it, the reverse of the score and lives drawing
// below.
VORLAN_ACTION(A_draw_variable) {
  DrawText(self, other, RelX(self, args[1]), RelY(self, args[2]), ValueText(args[0]));
}

// The sum is formed in reals and rounded once at the end, so 12.5 becomes 12 (ties to even) and a
// huge result stops at the int32 limits instead of wrapping.
VORLAN_ACTION(A_set_score) {
  CGameLoop& loop = self.runner().Loop();
  loop.SetScore(RoundToInt(Rel(self, loop.Score(), args[0])));
}

// The argument is not rounded before the comparison, so a score of 10 is not equal to 10.5.
VORLAN_ACTION(A_if_score) { Answer(result, Compare(self.runner().Loop().Score(), args[0].Real(), Int(args[1]))); }

// The caption and the number are joined with nothing between them; a space has to be part of the
// caption.
VORLAN_ACTION(A_draw_score) {
  DrawText(self, other, RelX(self, args[0]), RelY(self, args[1]),
           args[2].StdString() + std::to_string(self.runner().Loop().Score()));
}

// Lives are whole numbers and round like the score.
VORLAN_ACTION(A_set_life) {
  CGameLoop& loop = self.runner().Loop();
  loop.SetLives(RoundToInt(Rel(self, loop.Lives(), args[0])));
}

VORLAN_ACTION(A_if_life) { Answer(result, Compare(self.runner().Loop().Lives(), args[0].Real(), Int(args[1]))); }

// A negative count is drawn with its minus sign.
VORLAN_ACTION(A_draw_life) {
  DrawText(self, other, RelX(self, args[0]), RelY(self, args[1]),
           args[2].StdString() + std::to_string(self.runner().Loop().Lives()));
}

// Draws one sprite per life in a row, each a sprite width further right: with x 100, width 16 and
// 3 lives they stand at 100, 116 and 132.
VORLAN_ACTION(A_draw_life_images) {
  const int32_t lives = self.runner().Loop().Lives();
  // This comes before the sprite lookup, so a bad sprite is reported only while there are lives to
  // draw.
  if (lives < 1) return;
  const GameData* game = self.runner().Game();
  const CSprite* image = game != nullptr ? game->Sprites.Get(Int(args[2])) : nullptr;
  if (image == nullptr) {
    Report(self, "Trying to draw a non-existing sprite.");
    return;
  }
  // Asked once before the loop, so a missing function is not reported again for each life.
  if (!Library(self).Available({"draw_sprite"})) return;
  const double x = RelX(self, args[0]);
  const double y = RelY(self, args[1]);
  for (int32_t k = 0; k < lives; ++k)
    Library(self).Call(self, other, "draw_sprite", {args[2], 0.0, x + static_cast<double>(k) * image->Width(), y});
}

// Health stays a real: unlike score and lives it is not rounded here.
VORLAN_ACTION(A_set_health) {
  CGameLoop& loop = self.runner().Loop();
  loop.SetHealth(Rel(self, loop.Health(), args[0]));
}

VORLAN_ACTION(A_if_health) { Answer(result, Compare(self.runner().Loop().Health(), args[0].Real(), Int(args[1]))); }

// black, gray, silver, white, maroon, green, olive, navy, purple, teal,
// red, lime, yellow, blue, fuchsia, aqua
constexpr double kColors[16] = {0,       8421504, 12632256, 16777215, 128,      32768,    32896,    8388608,
                                8388736, 8421376, 255,      65280,    65535,    16711680, 16711935, 16776960};

// Back colour 0 draws no back; bar colour 0 runs from red (empty) to lime
// (full), 1 from black to white, the others are one colour throughout.
VORLAN_ACTION(A_draw_health) {
  // The two colour numbers are offset differently: back 11 and bar 12 both pick kColors[10], which
  // is red (255).
  const int32_t back = Int(args[4]);
  const int32_t bar = Int(args[5]);
  const bool showBack = back >= 1 && back <= 16;
  const double backColor = showBack ? kColors[back - 1] : 0.0;
  // Red to lime also serves every bar number outside 1 to 17, not just 0.
  double low = 255, high = 65280;
  if (bar == 1) {
    low = 0;
    high = 16777215;
  } else if (bar >= 2 && bar <= 17) {
    low = high = kColors[bar - 2];
  }
  Library(self).Call(self, other, "draw_healthbar",
                     {RelX(self, args[0]), RelY(self, args[1]), RelX(self, args[2]), RelY(self, args[3]),
                      self.runner().Loop().Health(), backColor, low, high, 0.0, showBack ? 1.0 : 0.0, 1.0});
}

// Goes through the same table as variables named in game code, so an attached setter runs here as
// well. The result of Write is dropped: an unknown name changes nothing.
void WriteGlobal(CInstance& self, const char* name, const RValue& value) {
  CodeState& code = self.runner().Code();
  code.Builtins.Write(self, code.Builtins.Find(name), 0, value);
}

// Show flags are on only when exactly 1.
VORLAN_ACTION(A_set_caption) {
  auto shown = [](const RValue& v) { return RValue(Int(v) == 1 ? 1.0 : 0.0); };
  WriteGlobal(self, "caption_score", RValue::String(args[1].StdString()));
  WriteGlobal(self, "show_lives", shown(args[2]));
  WriteGlobal(self, "caption_lives", RValue::String(args[3].StdString()));
  WriteGlobal(self, "show_health", shown(args[4]));
  WriteGlobal(self, "caption_health", RValue::String(args[5].StdString()));
  // Written last: assigning show_score is what marks the caption as set
  // by the game.
  WriteGlobal(self, "show_score", shown(args[0]));
}

// A font argument reads "name,size,bold,italic"; missing parts take the
// table's first font.
struct FontChoice {
  std::string name = "Times New Roman";
  double size = 12;
  // Bit 1 is bold and bit 2 italic, so 3 means both.
  int32_t style = 0;
};

// "Arial,14,1,0" gives Arial, 14, style 1. An empty text gives the defaults throughout.
FontChoice ParseFont(const std::string& text) {
  FontChoice font;
  std::vector<std::string> parts;
  size_t start = 0;
  // Pushes a part before it tests for the end, so there is at least one part even for an empty
  // text, and parts[0] below can be indexed without a check.
  while (true) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!parts[0].empty()) font.name = parts[0];
  // atof gives 0 for text that is no number, so such a size, like a negative one, leaves the
  // default.
  if (parts.size() > 1 && std::atof(parts[1].c_str()) > 0) font.size = std::atof(parts[1].c_str());
  if (parts.size() > 2 && std::atoi(parts[2].c_str()) != 0) font.style |= 1;
  if (parts.size() > 3 && std::atoi(parts[3].c_str()) != 0) font.style |= 2;
  return font;
}

VORLAN_ACTION(A_highscore_show) {
  CActionLibrary& library = Library(self);
  // Both functions are asked for up front, so the font is not set when the table cannot be shown.
  if (!library.Available({"highscore_set_font", "highscore_show_ext"})) return;
  const FontChoice font = ParseFont(args[4].StdString());
  // The style travels only through this call; the one below repeats just the name and size.
  library.Call(self, other, "highscore_set_font", {RValue::String(font.name), font.size, Num(font.style)});
  library.Call(self, other, "highscore_show_ext",
               {static_cast<double>(self.runner().Loop().Score()), args[0], args[1], args[2], args[3],
                RValue::String(font.name), font.size});
  ClearInput(self);
}

VORLAN_ACTION(A_highscore_clear) { Library(self).Call(self, other, "highscore_clear", {}); }

// Kept so that old games load; it does nothing.
VORLAN_ACTION(A_nothing) {}

// Each number is the argument count and has to cover the highest args index its handler reads:
// A_draw_health reads args[5], hence 6.
const FunctionTableEntry kEntries[] = {
    {"action_highscore", A_nothing, 0},
    {"action_draw_variable", A_draw_variable, 3},
    {"action_set_score", A_set_score, 1},
    {"action_if_score", A_if_score, 2},
    {"action_draw_score", A_draw_score, 3},
    {"action_highscore_show", A_highscore_show, 5},
    {"action_highscore_clear", A_highscore_clear, 0},
    {"action_set_life", A_set_life, 1},
    {"action_if_life", A_if_life, 2},
    {"action_draw_life", A_draw_life, 3},
    {"action_draw_life_images", A_draw_life_images, 3},
    {"action_set_health", A_set_health, 1},
    {"action_if_health", A_if_health, 2},
    {"action_draw_health", A_draw_health, 6},
    {"action_set_caption", A_set_caption, 6},
};

}  // namespace

// The count is taken from the array, so a new row needs no change here.
const FunctionTableEntry* ScoreActionEntries(size_t& count) {
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace vorlan::actions
