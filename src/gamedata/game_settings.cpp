/*
 * Reads and writes the settings block field by field in one fixed order. The two functions are
 * mirror images, and the block carries no names, version or count, so a field added, dropped or
 * moved in one must change in the other at the same place. The single optional stretch is the pair
 * of progress bar images, whose presence depends on a flag stored just before them.
 */
#include "gamedata/game_settings.h"

#include "gamedata/bitmap_block.h"

namespace vorlan {

void ReadGameSettingsFields(CStream& s, GameSettings& g) {
  g.FullScreen = s.ReadBoolean();
  g.Interpolate = s.ReadBoolean();
  g.NoBorder = s.ReadBoolean();
  g.ShowCursor = s.ReadBoolean();
  g.Scaling = s.ReadInteger();
  g.Sizeable = s.ReadBoolean();
  g.StayOnTop = s.ReadBoolean();
  g.WindowColor = s.ReadInteger();
  g.SetResolution = s.ReadBoolean();
  g.ColorDepth = s.ReadInteger();
  g.Resolution = s.ReadInteger();
  g.Frequency = s.ReadInteger();
  g.NoButtons = s.ReadBoolean();
  g.VSync = s.ReadBoolean();
  g.DisableScreensaver = s.ReadBoolean();
  g.LetF4SwitchFullScreen = s.ReadBoolean();
  g.LetF1ShowInfo = s.ReadBoolean();
  g.LetEscEndGame = s.ReadBoolean();
  g.LetF5SaveF6Load = s.ReadBoolean();
  g.LetF9Screenshot = s.ReadBoolean();
  g.TreatCloseAsEsc = s.ReadBoolean();
  g.Priority = s.ReadInteger();
  g.FreezeOnLoseFocus = s.ReadBoolean();
  g.ShowProgressBar = s.ReadBoolean();
  // Cleared first so that settings loaded into a used struct do not keep old bar images when the
  // flag is off.
  g.BarBackImage.reset();
  g.BarFrontImage.reset();
  // With the flag off the next bytes already belong to the loading image, so reading a bar image
  // here would shift all later fields.
  if (g.ShowProgressBar) {
    g.BarBackImage = ReadBitmap(s);
    g.BarFrontImage = ReadBitmap(s);
  }
  g.LoadingImage = ReadBitmap(s);
  g.LoadTransparent = s.ReadBoolean();
  g.LoadAlpha = s.ReadInteger();
  g.ScaleProgressBar = s.ReadBoolean();
  g.DisplayErrors = s.ReadBoolean();
  g.WriteErrors = s.ReadBoolean();
  g.AbortOnErrors = s.ReadBoolean();
  g.TreatUninitializedAsZero = s.ReadBoolean();
}

void WriteGameSettingsFields(CStream& s, const GameSettings& g) {
  s.WriteBoolean(g.FullScreen);
  s.WriteBoolean(g.Interpolate);
  s.WriteBoolean(g.NoBorder);
  s.WriteBoolean(g.ShowCursor);
  s.WriteInteger(g.Scaling);
  s.WriteBoolean(g.Sizeable);
  s.WriteBoolean(g.StayOnTop);
  s.WriteInteger(g.WindowColor);
  s.WriteBoolean(g.SetResolution);
  s.WriteInteger(g.ColorDepth);
  s.WriteInteger(g.Resolution);
  s.WriteInteger(g.Frequency);
  s.WriteBoolean(g.NoButtons);
  s.WriteBoolean(g.VSync);
  s.WriteBoolean(g.DisableScreensaver);
  s.WriteBoolean(g.LetF4SwitchFullScreen);
  s.WriteBoolean(g.LetF1ShowInfo);
  s.WriteBoolean(g.LetEscEndGame);
  s.WriteBoolean(g.LetF5SaveF6Load);
  s.WriteBoolean(g.LetF9Screenshot);
  s.WriteBoolean(g.TreatCloseAsEsc);
  s.WriteInteger(g.Priority);
  s.WriteBoolean(g.FreezeOnLoseFocus);
  s.WriteBoolean(g.ShowProgressBar);
  // Bar images held while the flag is off are left out, since the reader would not expect them.
  if (g.ShowProgressBar) {
    WriteBitmap(s, g.BarBackImage);
    WriteBitmap(s, g.BarFrontImage);
  }
  // Written even when no image is set, because the reader calls ReadBitmap here unconditionally.
  WriteBitmap(s, g.LoadingImage);
  s.WriteBoolean(g.LoadTransparent);
  s.WriteInteger(g.LoadAlpha);
  s.WriteBoolean(g.ScaleProgressBar);
  s.WriteBoolean(g.DisplayErrors);
  s.WriteBoolean(g.WriteErrors);
  s.WriteBoolean(g.AbortOnErrors);
  s.WriteBoolean(g.TreatUninitializedAsZero);
}

}  // namespace vorlan
