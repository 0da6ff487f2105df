#pragma once
// The window shown while a game loads: the game's loading image with an
// optional progress bar made of its two bar images, and in debug mode the
// text of the loading step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/game_settings.h"
#include "resources/font.h"

namespace vorlan {

struct Rect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const Rect&) const = default;
};

// Where everything in the loading window goes; pure arithmetic, so tests can
// check it without a screen.
struct LoadLayout {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  Rect EmptyBar;  // the back image, always stretched
  Rect FullBar;   // the front image; its width shows the progress
  Rect Label;
  bool BarsVisible = false;
  bool LabelVisible = false;
  bool StretchFront = false;
  bool Translucent = false;
  int Alpha = 255;
};

LoadLayout ComputeLoadLayout(const GameSettings& settings, bool debug, int screen_width, int screen_height);
// Width of the filled bar: percent of the empty bar, rounded half to even.
int FullBarWidth(int percent, int empty_width);

// The step text as the label shows it: one line from the label's left edge,
// centred vertically, cut at the label's edges. Coverage 0..255, width x
// height bytes row by row.
std::vector<uint8_t> LabelCoverage(GlyphRasterizer& font, const std::string& text, int width, int height);

class LoadWindow {
 public:
  virtual ~LoadWindow() = default;
  virtual void Show(const GameSettings& settings, bool debug) = 0;
  virtual void SetProgress(int percent, const std::string& text) = 0;
  virtual void Hide() = 0;
};

// An SDL window; headless runs get a window that shows nothing.
std::unique_ptr<LoadWindow> MakeLoadWindow(bool headless);

}  // namespace vorlan
