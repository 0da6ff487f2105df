#pragma once
// The debug window: a window of its own beside the game, drawn with Dear
// ImGui on a GL context of its own, showing a CDebugState and calling its
// commands. Its events are taken before the game's input sees them.
#include <memory>

namespace vorlan {

class CDebugState;

class PlatformDebugWindow {
 public:
  // Null when no window can be made (no video layer running).
  static std::unique_ptr<PlatformDebugWindow> Open(CDebugState& state);
  ~PlatformDebugWindow();
  PlatformDebugWindow(const PlatformDebugWindow&) = delete;
  PlatformDebugWindow& operator=(const PlatformDebugWindow&) = delete;

  // Draws one frame and carries out what the developer clicked; the game
  // window's GL context is current again afterwards.
  void Frame();
  // False once the window was closed (it is then hidden).
  bool IsOpen() const;

  struct Impl;

 private:
  PlatformDebugWindow() = default;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorlan
