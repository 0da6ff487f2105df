#pragma once
// The graphics subsystem of one running game: the game window and display
// device, the texture table, the drawing state, surfaces and the frame
// clock, in the order they must be torn down.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/d3d_draw.h"
#include "graphics/d3d_models.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/frame_clock.h"
#include "graphics/render_device.h"
#include "graphics/surfaces.h"
#include "graphics/text.h"
#include "graphics/texture_table.h"
#include "graphics/transitions.h"
#include "graphics/view_mapping.h"

namespace vorlan {

struct GameSettings;
class PlatformDialogs;

class CGraphics {
 public:
  explicit CGraphics(const PlatformDialogs* dialogs);
  ~CGraphics();
  CGraphics(const CGraphics&) = delete;
  CGraphics& operator=(const CGraphics&) = delete;

  CRenderDevice Device;
  CTextureTable Textures;
  Display Screen;
  CDraw Draw;
  CDraw3D Draw3D;
  CModels Models;
  CSurfaces Surfaces;
  CFrameClock Clock;

  CText Text;
  CTransitions Transitions;
  // The views as they were last drawn, for the mouse.
  RViewMouseMap ViewMouse;

  // Refuses file writes that name a folder.
  bool SecureMode = false;
  // No waiting for the screen's refresh (transitions run at once).
  bool Fast = false;
  // The caption shows a score of 0 only once the game asked for a score
  // caption (caption action or an assignment to show_score).
  bool CaptionSettingsGiven = false;
  bool ShowScore = true;
  // The view being drawn (0 when views are off).
  int32_t ViewCurrent = 0;
  // Room point to drawing-area pixels through a view; false when that view
  // has no mapping (the point is then only rounded).
  std::function<bool(int32_t view, double x, double y, int32_t& px, int32_t& py)> RoomToPort;
  // Draws the room (screen_redraw).
  std::function<void()> DrawRoom;
  // Particle systems the room draws with its instances and tiles: the
  // highest depth of an automatically drawn system that is at most `limit`
  // (or -1000000000 for none), and drawing, in system order, every such
  // system whose depth lies in (depth - 0.01, depth]. The room visits depth
  // d, then the highest at most d - 0.01, so each system is drawn once even
  // when depths differ by less than 0.01. Unset: there are none.
  std::function<double(double limit)> ParticleDepthBelow;
  std::function<void(double depth)> DrawParticlesNear;

  // Pictures of the screen to save after given steps (0: the first
  // picture of the game).
  struct RScreenshot {
    int64_t Step = 0;
    std::string File;
  };
  std::vector<RScreenshot> Screenshots;
  // Saves the screen to every file asked for after `step`.
  void TakeScreenshots(int64_t step);

  // The messages of the colour-mode question and device failures.
  void SetDialogs(const PlatformDialogs* dialogs);

  // Display mode, game window, display device, textures (`createTextures`
  // makes those of the resources), then the first frame is opened. False
  // when the device cannot be made (the message has been shown) or the
  // player refused a colour-mode switch.
  bool PrepareGraphics(const GameSettings& settings, bool headless,
                       const std::function<void()>& createTextures = nullptr);
  // Releases surfaces, textures, the device and the window.
  void Shutdown();

  // The whole drawing area as an opaque PNG (for --screenshot and F9).
  bool SaveScreenshot(const std::string& path);

  // screen_save / screen_save_part: "" when done (or nothing to do), else
  // the message to report. `whole` takes the whole drawing area.
  std::string SaveScreen(const std::string& fname, bool whole, int32_t x, int32_t y, int32_t w, int32_t h);
  // surface_save / surface_save_part, likewise.
  std::string SaveSurface(int32_t id, const std::string& fname, bool whole, int32_t x, int32_t y, int32_t w,
                          int32_t h);
  // draw_getpixel: the colour value at a room point of the current view.
  int32_t GetPixel(double x, double y);

 private:
  const PlatformDialogs* dialogs_;
};

// Writes an image as PNG when the name ends in ".png" (any case), else as
// a 32-bit BMP under that name. `gameFileName` is a name as games write it.
bool SaveImageFile(const std::string& gameFileName, const TBitmap32& image);

}  // namespace vorlan
