/*
 * Ties the parts of one game's graphics together. PrepareGraphics sets the display mode,
 * configures the window, makes the device and then opens the first frame, while Shutdown releases
 * things again and also runs from the destructor. Saving a picture takes two stages: pixels are
 * read from the screen or a surface into a TBitmap32, which is then encoded and written.
 * SaveScreen and SaveSurface go through SaveImageFile, which picks the format from the name, while
 * SaveScreenshot writes PNG whatever the name. GetPixel uses the same screen grab for a single
 * point.
 */
#include "graphics/graphics.h"

#include <cstdio>

#include "base/numbers.h"
#include "gamedata/bitmap_block.h"
#include "gamedata/game_settings.h"
#include "graphics/color.h"
#include "graphics/png_io.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace vorlan {

namespace {

bool EndsWithPng(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string ext = name.substr(name.size() - 4);
  // Setting bit 0x20 folds an ASCII capital to lower case: 'P' (0x50) becomes 'p' (0x70), so
  // ".PNG" and ".Png" match too.
  return ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'n' && (ext[3] | 0x20) == 'g';
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // EncodePng returns no bytes when it fails; the test keeps such a result from replacing an
  // existing file with an empty one.
  return !bytes.empty() && ReplaceFile(path, bytes.data(), bytes.size());
}

}  // namespace

bool SaveImageFile(const std::string& gameFileName, const TBitmap32& image) {
  const std::string path = HostPath(gameFileName);
  if (EndsWithPng(gameFileName)) return WriteBytes(path, EncodePng(image));
  return WriteBytes(path, EncodeBmp(image));
}

// Members are built in the order the class declares them, whatever the order here, so each one may
// only be handed members declared above it.
CGraphics::CGraphics(const PlatformDialogs* dialogs)
    : Textures(Device), Screen(Device, Textures, dialogs), Draw(Device, Textures, Screen),
      Draw3D(Device, Textures, Screen, Draw),
      Surfaces(Device, Textures, Screen), dialogs_(dialogs) {
  Screen.BeforeReset = [this] { Surfaces.FreeAllSurfaces(); };
}

// Shutdown is public and may have run already, so its steps must stand being run twice.
CGraphics::~CGraphics() { Shutdown(); }

void CGraphics::SetDialogs(const PlatformDialogs* dialogs) {
  dialogs_ = dialogs;
  Screen.SetDialogs(dialogs);
}

void CGraphics::TakeScreenshots(int64_t step) {
  // Entries stay in the list once saved, so a later call with the same step writes the file again.
  // A failed save is only printed and the game goes on.
  for (const RScreenshot& shot : Screenshots)
    if (shot.Step == step && !SaveScreenshot(shot.File))
      std::fprintf(stderr, "vorlan: cannot save the screenshot %s\n", shot.File.c_str());
}

void CGraphics::Shutdown() {
  Surfaces.FreeAllSurfaces();
  Text.ForgetTextures();
  Screen.CloseGameWindow();
}

bool CGraphics::PrepareGraphics(const GameSettings& settings, bool headless,
                                const std::function<void()>& createTextures) {
  std::string error;
  if (!Screen.AttachGameWindow(headless, error)) {
    // No window means no device: the same message as a missing device.
    return Screen.CreateDisplayDevice(640, 480, settings.VSync);
  }
  RDisplayModeRequest mode;
  if (settings.SetResolution) {
    // Other depth values leave the mode's default, which the test for -1 below relies on.
    if (settings.ColorDepth == 1) mode.ColorDepth = 16;
    if (settings.ColorDepth == 2) mode.ColorDepth = 32;
    static constexpr int32_t kSizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    static constexpr int32_t kRates[] = {60, 70, 85, 100, 120};
    // Both settings count from 1: Resolution 4 reads kSizes[3], 1024 by 768, and Frequency 3 reads
    // kRates[2], 85. Values outside the tables leave the mode's fields alone.
    if (settings.Resolution >= 1 && settings.Resolution <= 6) {
      mode.Width = kSizes[settings.Resolution - 1][0];
      mode.Height = kSizes[settings.Resolution - 1][1];
    }
    if (settings.Frequency >= 1 && settings.Frequency <= 5) mode.Frequency = kRates[settings.Frequency - 1];
  }
  bool change = settings.SetResolution;
  const int32_t depth = Screen.ScreenColorDepth();
  // Asks only when the settings chose no depth and the screen has neither 16 nor 32 bits.
  // Agreement forces a mode change even if SetResolution is off.
  if (mode.ColorDepth == -1 && depth != 16 && depth != 32) {
    const PlatformDialogs headlessDialogs(true);
    const PlatformDialogs& ask = dialogs_ != nullptr ? *dialogs_ : headlessDialogs;
    if (!ask.AskYesNo(Screen.Caption(),
                        "This application requires 16-bit or 32-bit color mode. Should I switch to a valid color "
                        "mode?",
                        true))
      return false;
    mode.ColorDepth = 16;
    change = true;
  }
  if (change) Screen.SetDisplayMode(mode);
  Screen.SetRegionSize(8, 8, true);
  // Scaling is a percentage here: 200 gives a factor of 2.0.
  Screen.SetRegionScale(settings.Scaling / 100.0, true);
  Screen.SetSizeable(settings.Sizeable);
  Screen.SetStayOnTop(settings.StayOnTop);
  Screen.SetWindowColor(settings.WindowColor);
  Screen.SetShowBorder(!settings.NoBorder);
  Screen.SetShowIcons(!settings.NoButtons);
  Screen.SetFullScreen(settings.FullScreen);
  if (!Screen.CreateDisplayDevice(640, 480, settings.VSync)) return false;
  // The interpolation choice is only stored in States; ApplyDeviceStates has to follow it, and
  // both need the device made just above.
  Screen.States.Interpolation = settings.Interpolate;
  Screen.ApplyDeviceStates();
  if (createTextures) createTextures();
  Screen.BeginFrame();
  return true;
}

bool CGraphics::SaveScreenshot(const std::string& path) {
  // The path goes to SavePng as given, without the HostPath step that SaveImageFile applies to
  // names written by games.
  std::optional<TBitmap32> shot = Screen.GrabRegion(0, 0, Screen.DrawWidth, Screen.DrawHeight);
  if (!shot) return false;
  return SavePng(path, *shot);
}

std::string CGraphics::SaveScreen(const std::string& fname, bool whole, int32_t x, int32_t y, int32_t w,
                                  int32_t h) {
  if (fname.empty()) return "Trying to save screen to empty image file name.";
  if (SecureMode && LeavesCurrentFolder(fname)) return "In secure mode you cannot save screen to file " + fname;
  if (whole) {
    // The caller's rectangle is ignored when the whole area is wanted.
    x = y = 0;
    w = Screen.DrawWidth;
    h = Screen.DrawHeight;
  }
  std::optional<TBitmap32> grab = Screen.GrabRegion(x, y, w, h);
  if (grab) SaveImageFile(fname, *grab);
  return "";
}

std::string CGraphics::SaveSurface(int32_t id, const std::string& fname, bool whole, int32_t x, int32_t y,
                                   int32_t w, int32_t h) {
  // The surface is looked up before the name is checked, so a bad id is reported first even when
  // the name is empty too.
  const RSurface* s = Surfaces.Get(id);
  if (s == nullptr) return "Trying to use non-existing surface.";
  if (fname.empty()) return "Trying to save surface to empty image file name.";
  if (SecureMode && LeavesCurrentFolder(fname)) return "In secure mode you cannot save surface to file " + fname;
  if (whole) {
    x = y = 0;
    w = s->Width;
    h = s->Height;
  }
  std::optional<TBitmap32> pic = Surfaces.ReadSurface(id, x, y, w, h);
  if (!pic) return "";
  if (EndsWithPng(fname)) pic->OpaqueIfNoAlpha();
  SaveImageFile(fname, *pic);
  return "";
}

int32_t CGraphics::GetPixel(double x, double y) {
  int32_t px = 0, py = 0;
  // When the mapping is unset or refuses the view, both coordinates are written afresh, so nothing
  // it left in px or py is used.
  if (!RoomToPort || !RoomToPort(ViewCurrent, x, y, px, py)) {
    px = RoundToInt(x);
    py = RoundToInt(y);
  }
  // A point outside the drawing area has no colour (a clipped grab would
  // read the nearest edge pixel instead).
  if (px < 0 || py < 0 || px >= Screen.DrawWidth || py >= Screen.DrawHeight) return 0;
  std::optional<TBitmap32> grab = Screen.GrabRegion(px, py, 1, 1);
  if (!grab) return 0;
  return ColorOfPixel(grab->At(0, 0));
}

}  // namespace vorlan
