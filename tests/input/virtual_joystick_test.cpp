// Joysticks of the system, played with SDL's virtual joysticks standing in
// for real devices: the joystick functions and events a game sees while
// pads are plugged in, pushed, pressed and unplugged between steps.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// A virtual pad of SDL, detached when the test lets go of it.
class VirtualPad {
 public:
  VirtualPad(const char* name, int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device >= 0) {
      id_ = SDL_JoystickGetDeviceInstanceID(device);
      joy_ = SDL_JoystickOpen(device);
    }
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Plugged() const { return joy_ != nullptr; }
  void Axis(int axis, Sint16 value) { EXPECT_EQ(SDL_JoystickSetVirtualAxis(joy_, axis, value), 0) << SDL_GetError(); }
  void Button(int button, bool down) {
    EXPECT_EQ(SDL_JoystickSetVirtualButton(joy_, button, down ? 1 : 0), 0) << SDL_GetError();
  }
  void Hat(Uint8 value) { EXPECT_EQ(SDL_JoystickSetVirtualHat(joy_, 0, value), 0) << SDL_GetError(); }
  void Unplug() {
    if (joy_ == nullptr) return;
    SDL_JoystickClose(joy_);
    joy_ = nullptr;
    // Device numbers shift as pads come and go: find this one's now.
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
      if (SDL_JoystickGetDeviceInstanceID(device) == id_) SDL_JoystickDetachVirtual(device);
  }

 private:
  SDL_JoystickID id_ = -1;
  SDL_Joystick* joy_ = nullptr;
};

// The joystick subsystem for the length of the test (SDL counts starts).
class JoystickSubsystem {
 public:
  JoystickSubsystem() : started_(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {}
  ~JoystickSubsystem() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  bool Started() const { return started_; }

 private:
  bool started_;
};

// A window of the program that does not have the focus, as the game
// window is while the player looks at another program. None when there is
// no video driver to make it with.
class UnfocusedWindow {
 public:
  UnfocusedWindow() : video_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    if (video_) window_ = SDL_CreateWindow("other", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  }
  ~UnfocusedWindow() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

 private:
  bool video_;
  SDL_Window* window_ = nullptr;
};

TEST(VirtualJoystick, GameSeesPadsThroughTheSystemDevices) {
  UnfocusedWindow window;
  JoystickSubsystem sdl;
  ASSERT_TRUE(sdl.Started()) << SDL_GetError();
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "this machine has joysticks of its own";

  GameDef def;
  std::vector<EventDef> events = {
      {"step", 1, "global.t += 1;"},
      {"step", 0,
       "trace(global.t, joystick_exists(1), joystick_xpos(1), joystick_ypos(1), joystick_direction(1), "
       "joystick_pov(1), joystick_check_button(1, 2), joystick_name(1), joystick_axes(1), joystick_buttons(1), "
       "joystick_has_pov(1), '/', joystick_exists(2), joystick_check_button(2, 1), joystick_name(2));"},
      {"create", 0, "global.t = 0;"}};
  // Every joystick event traces its number.
  for (int32_t n : {16, 17, 18, 19, 21, 22, 23, 31, 36, 37})
    events.push_back({"mouse", n, "trace(global.t, 'event', " + std::to_string(n) + ");"});
  def.objects = {{"pad_reader", events}};
  def.rooms = {{"room0", {{"pad_reader", 0, 0}}}};
  PlayedGame game(def, "virtual_joystick");
  game.runner().Input().UseSystemDevices(true);
  game.Start();

  game.Step();
  EXPECT_EQ(game.TakeTrace(), "1 0 0 0 101 -1 0  0 0 0 / 0 0 ");

  VirtualPad first("Test pad", 2, 8, 1);
  ASSERT_TRUE(first.Plugged()) << SDL_GetError();
  game.Step();
  // Plugged in and centred: nothing pushed yet.
  EXPECT_EQ(game.TakeTrace(), "2 1 0.000031 0.000031 101 -1 0 Test pad 2 8 1 / 0 0 ");

  first.Axis(0, -32768);
  first.Button(1, true);
  first.Hat(SDL_HAT_RIGHT);
  game.Step();
  EXPECT_EQ(game.TakeTrace(),
            "3 event 16 | 3 event 22 | 3 1 -1 0.000031 100 90 1 Test pad 2 8 1 / 0 0 ");

  first.Axis(1, 32767);
  first.Button(1, false);
  first.Hat(SDL_HAT_CENTERED);
  VirtualPad second("Second pad", 2, 4, 0);
  ASSERT_TRUE(second.Plugged()) << SDL_GetError();
  second.Button(0, true);
  game.Step();
  // The stick stays left and now also down; the second pad has its own
  // events.
  EXPECT_EQ(game.TakeTrace(),
            "4 event 16 | 4 event 19 | 4 event 36 | 4 1 -1 1.000031 97 -1 0 Test pad 2 8 1 / 1 1 Second pad");

  // Unplugging the first leaves the second where it was.
  first.Unplug();
  game.Step();
  EXPECT_EQ(game.TakeTrace(), "5 event 36 | 5 0 0 0 101 -1 0  0 0 0 / 1 1 Second pad");

  second.Unplug();
  game.Step();
  EXPECT_EQ(game.TakeTrace(), "6 0 0 0 101 -1 0  0 0 0 / 0 0 ");
  EXPECT_EQ(game.Errors, std::vector<std::string>());
}

}  // namespace
}  // namespace vorlan::test
