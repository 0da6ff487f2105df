#pragma once
// Splash screens, the game information and the debug window of one running
// game. A splash or the game information is shown either inside the game
// window (drawn over the drawing area) or in a window of its own; while one
// is shown the game's input goes to it, and interrupting ones run their
// own message loop until they end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/bitmap32.h"
#include "info/debug_state.h"
#include "info/game_information.h"
#include "info/rich_text.h"

namespace vorlan {

class Runner;
class PlatformInfoWindow;
class CVideoDecoder;
struct PlatformInputEvent;

// The settings every splash uses; each setter changes one, and they stay.
struct RSplashSettings {
  std::string Caption;
  bool FullScreen = false;
  bool Border = true;
  int32_t Width = 640, Height = 480;
  int32_t X = -1, Y = -1;
  bool Adapt = true;
  bool StayOnTop = true;
  int32_t Color = 0;
  bool InGameWindow = true;
  double Scale = -1;
  bool Cursor = true;
  bool Interrupt = true;
  bool StopKey = true;
  bool StopMouse = true;
  bool CloseButton = true;
};

// Where scaled content of natural size w x h goes in a panel.
struct RSplashRect {
  int32_t X = 0, Y = 0, W = 0, H = 0;
};
RSplashRect ScaleIntoPanel(int32_t w, int32_t h, int32_t panelW, int32_t panelH, double scale);

// The close button: a small square at the panel's top-right corner.
inline constexpr int32_t kCloseButtonSize = 16;

class CInfo {
 public:
  explicit CInfo(Runner& runner);
  ~CInfo();
  CInfo(const CInfo&) = delete;
  CInfo& operator=(const CInfo&) = delete;

  RSplashSettings Splash;
  RGameInformation Information;

  // The splashes: "" when shown (and ended, for an interrupting one), else
  // the runtime error to report.
  std::string ShowImage(const std::string& file, int32_t delay);
  std::string ShowText(const std::string& file, int32_t delay);
  std::string ShowVideo(const std::string& file, bool loop);
  std::string ShowWeb(const std::string& url, int32_t delay);
  // show_info and F1.
  void ShowInformation();
  // load_info: the text of the game information from a file.
  bool LoadInformation(const std::string& file);

  // True while a splash or the game information keeps the game's input.
  bool DialogShown() const;
  // Every round of the game's message loop: non-interrupting splashes and
  // a game information window that does not pause the game.
  void Tick();

  // Present in debug mode only.
  CDebugState* Debug() { return debug_.get(); }
  void EnableDebug();
  // After every step in debug mode: the debug state and its window.
  void RefreshDebug();
  void AddDebugMessage(const std::string& text);
  // Lets the debug window take over while the loop is paused; false when
  // there is no window to wait for (the game then goes on).
  bool WaitWhilePaused();

 private:
  friend void AttachInfo(Runner& runner);
  struct Session;
  std::string StartSplash(std::unique_ptr<Session> session, int32_t delay);
  void RunModal();
  void Present();
  void End();
  // True when the event was the splash's (the game then does not see it).
  bool OnInput(const PlatformInputEvent& e);
  // The video's picture at this time; true when a video that does not loop
  // has ended.
  bool AdvanceVideo();
  TBitmap32 ComposePanel(int32_t w, int32_t h);
  bool Interactive() const;

  Runner& runner_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<CDebugState> debug_;
  std::unique_ptr<class PlatformDebugWindow> debugWindow_;
};

// Makes the runner's splash, game information and debug functions take part
// in the game: F1, the input while a splash is shown, the debug refresh
// after every step, show_debug_message, window_handle and the game's
// cursor and screensaver settings.
void AttachInfo(Runner& runner);

}  // namespace vorlan
