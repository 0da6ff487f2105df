#pragma once
// The settings block of the game data: read once at start-up, acted on by
// start-up, the window, input, the error reporter and the interpreter.
#include <cstdint>
#include <optional>

#include "gamedata/stream.h"
#include "graphics/bitmap32.h"

namespace vorlan {

struct GameSettings {
  bool FullScreen = false;
  bool Interpolate = false;
  bool NoBorder = false;
  bool ShowCursor = true;
  int32_t Scaling = 100;
  bool Sizeable = false;
  bool StayOnTop = false;
  int32_t WindowColor = 0;
  bool SetResolution = false;
  int32_t ColorDepth = 0;
  int32_t Resolution = 0;
  int32_t Frequency = 0;
  bool NoButtons = false;
  bool VSync = false;
  bool DisableScreensaver = true;
  bool LetF4SwitchFullScreen = true;
  bool LetF1ShowInfo = true;
  bool LetEscEndGame = true;
  bool LetF5SaveF6Load = true;
  bool LetF9Screenshot = true;
  bool TreatCloseAsEsc = true;
  int32_t Priority = 0;
  bool FreezeOnLoseFocus = false;
  bool ShowProgressBar = true;
  std::optional<TBitmap32> BarBackImage;   // stored only with ShowProgressBar
  std::optional<TBitmap32> BarFrontImage;  // stored only with ShowProgressBar
  std::optional<TBitmap32> LoadingImage;
  bool LoadTransparent = false;
  int32_t LoadAlpha = 255;
  bool ScaleProgressBar = true;
  bool DisplayErrors = true;
  bool WriteErrors = false;
  bool AbortOnErrors = false;
  bool TreatUninitializedAsZero = false;
};

// Reads the fields, in stored order, from the inflated settings block.
void ReadGameSettingsFields(CStream& block, GameSettings& settings);
// Writes them in the same order; the bar images only with ShowProgressBar.
void WriteGameSettingsFields(CStream& block, const GameSettings& settings);

}  // namespace vorlan
