/*
 * Drains SDL's event queue into game events and reads up to two joysticks on request. Poll handles
 * keyboard, text, mouse and window messages, and the small lookup functions turn SDL's codes into
 * the numbers games know. Joysticks do not pass through Poll: ReadJoystick first refreshes the two
 * slots, then takes a snapshot of the one asked for. NumLock is SDL's own modifier state, shared
 * by Poll's keypad translation and the two NumLock methods.
 */
#include "platform/input_device.h"

#include <SDL.h>

#include <iterator>

#include "base/codepage.h"

namespace vorlan {

namespace {

// One row of the position table. Several scancodes may share a key, as both shifts give 16; the
// lookup takes the first row whose scancode matches.
struct ScancodeKey {
  SDL_Scancode scancode;
  int32_t key;
  // The key the keypad gives while NumLock is off (0: the same).
  int32_t withoutNumLock;
};

// Keys found by their position; letters and digits go by the layout's
// character (as the system's virtual keys do).
const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8, 0},    {SDL_SCANCODE_TAB, 9, 0},         {SDL_SCANCODE_RETURN, 13, 0},
    {SDL_SCANCODE_KP_ENTER, 13, 0},    {SDL_SCANCODE_LSHIFT, 16, 0},     {SDL_SCANCODE_RSHIFT, 16, 0},
    {SDL_SCANCODE_LCTRL, 17, 0},       {SDL_SCANCODE_RCTRL, 17, 0},      {SDL_SCANCODE_LALT, 18, 0},
    {SDL_SCANCODE_RALT, 18, 0},        {SDL_SCANCODE_PAUSE, 19, 0},      {SDL_SCANCODE_CAPSLOCK, 20, 0},
    {SDL_SCANCODE_ESCAPE, 27, 0},      {SDL_SCANCODE_SPACE, 32, 0},      {SDL_SCANCODE_PAGEUP, 33, 0},
    {SDL_SCANCODE_PAGEDOWN, 34, 0},    {SDL_SCANCODE_END, 35, 0},        {SDL_SCANCODE_HOME, 36, 0},
    {SDL_SCANCODE_LEFT, 37, 0},        {SDL_SCANCODE_UP, 38, 0},         {SDL_SCANCODE_RIGHT, 39, 0},
    {SDL_SCANCODE_DOWN, 40, 0},        {SDL_SCANCODE_PRINTSCREEN, 44, 0}, {SDL_SCANCODE_INSERT, 45, 0},
    {SDL_SCANCODE_DELETE, 46, 0},      {SDL_SCANCODE_LGUI, 91, 0},       {SDL_SCANCODE_RGUI, 92, 0},
    {SDL_SCANCODE_APPLICATION, 93, 0}, {SDL_SCANCODE_KP_0, 96, 45},      {SDL_SCANCODE_KP_1, 97, 35},
    {SDL_SCANCODE_KP_2, 98, 40},       {SDL_SCANCODE_KP_3, 99, 34},      {SDL_SCANCODE_KP_4, 100, 37},
    {SDL_SCANCODE_KP_5, 101, 12},      {SDL_SCANCODE_KP_6, 102, 39},     {SDL_SCANCODE_KP_7, 103, 36},
    {SDL_SCANCODE_KP_8, 104, 38},      {SDL_SCANCODE_KP_9, 105, 33},     {SDL_SCANCODE_KP_MULTIPLY, 106, 0},
    {SDL_SCANCODE_KP_PLUS, 107, 0},    {SDL_SCANCODE_KP_MINUS, 109, 0},  {SDL_SCANCODE_KP_PERIOD, 110, 46},
    {SDL_SCANCODE_KP_DIVIDE, 111, 0},  {SDL_SCANCODE_F1, 112, 0},        {SDL_SCANCODE_F2, 113, 0},
    {SDL_SCANCODE_F3, 114, 0},         {SDL_SCANCODE_F4, 115, 0},        {SDL_SCANCODE_F5, 116, 0},
    {SDL_SCANCODE_F6, 117, 0},         {SDL_SCANCODE_F7, 118, 0},        {SDL_SCANCODE_F8, 119, 0},
    {SDL_SCANCODE_F9, 120, 0},         {SDL_SCANCODE_F10, 121, 0},       {SDL_SCANCODE_F11, 122, 0},
    {SDL_SCANCODE_F12, 123, 0},        {SDL_SCANCODE_NUMLOCKCLEAR, 144, 0}, {SDL_SCANCODE_SCROLLLOCK, 145, 0},
    {SDL_SCANCODE_SEMICOLON, 186, 0},  {SDL_SCANCODE_EQUALS, 187, 0},    {SDL_SCANCODE_COMMA, 188, 0},
    {SDL_SCANCODE_MINUS, 189, 0},      {SDL_SCANCODE_PERIOD, 190, 0},    {SDL_SCANCODE_SLASH, 191, 0},
    {SDL_SCANCODE_GRAVE, 192, 0},      {SDL_SCANCODE_LEFTBRACKET, 219, 0}, {SDL_SCANCODE_BACKSLASH, 220, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 221, 0}, {SDL_SCANCODE_APOSTROPHE, 222, 0}, {SDL_SCANCODE_NONUSBACKSLASH, 226, 0},
};

// The character the system types for a control key (text input carries
// only printable ones).
int32_t ControlCharacter(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    default: return -1;
  }
}

// The key table folds left and right into one code, so the side travels beside it: right shift is
// sent as Key 16 with SideKey 161. Other keys give 0.
int32_t SideKey(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_LSHIFT: return 160;
    case SDL_SCANCODE_RSHIFT: return 161;
    case SDL_SCANCODE_LCTRL: return 162;
    case SDL_SCANCODE_RCTRL: return 163;
    case SDL_SCANCODE_LALT: return 164;
    case SDL_SCANCODE_RALT: return 165;
    default: return 0;
  }
}

// SDL counts the middle button as 2 and the right one as 3, so the numbers cannot be passed
// through. Further buttons give 0, which Poll drops.
int32_t GameButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

// Directions run clockwise from up in steps of 45 degrees, so right and down together are 13500. A
// centred hat falls to the default, 65535, which no direction uses.
int32_t PovFromHat(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 65535;
  }
}

}  // namespace

// The order of the tests decides the result. The typed character comes first, so on a French
// layout the key that types 'a' gives 65 although it sits where SDL has Q. Only then does the
// position count, which is why 'm' on the semicolon key of that layout is 77 and not 186.
int32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode, bool numLock) {
  if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
  if (keycode >= '0' && keycode <= '9') return keycode;
  // Keypad 7 gives 103 with NumLock on and 36 (Home) with it off; keypad plus has no second key
  // and stays 107.
  for (const ScancodeKey& k : kScancodeKeys)
    if (k.scancode == scancode) return !numLock && k.withoutNumLock != 0 ? k.withoutNumLock : k.key;
  // Letters and digits of layouts whose keys type other characters.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return scancode - SDL_SCANCODE_A + 'A';
  // SDL orders the digit row 1 to 9 and then 0, unlike the character codes, so zero needs a test
  // of its own. A French 1 key, which types '&' unshifted, gets its '1' here.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return scancode - SDL_SCANCODE_1 + '1';
  if (scancode == SDL_SCANCODE_0) return '0';
  return 0;
}

// Keeps SDL's types out of the header. The place in the array is the joystick number games use; a
// null place is free, and the others are open handles owned by the device object.
struct PlatformInputDevice::Opened {
  std::array<SDL_Joystick*, 2> Joysticks{nullptr, nullptr};
};

PlatformInputDevice::PlatformInputDevice(bool systemJoysticks) : opened_(std::make_unique<Opened>()) {
  if (!systemJoysticks) return;
  // Games read joysticks whether or not their window has the focus (they
  // freeze on their own when the game settings say so); SDL would
  // otherwise drop joystick input while no window of the program has it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Stays false when SDL refuses or joysticks were not wanted; ReadJoystick then answers false
  // without calling SDL.
  joysticksStarted_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

// Handles are closed while their subsystem still runs. The subsystem is quit only if the
// constructor started it, as SDL counts the starts and quits of each one.
PlatformInputDevice::~PlatformInputDevice() {
  for (SDL_Joystick* j : opened_->Joysticks)
    if (j != nullptr) SDL_JoystickClose(j);
  if (joysticksStarted_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void PlatformInputDevice::Poll(std::vector<PlatformInputEvent>& out) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event e;
  // Lasts for one call, so a quit request is merged with a window close only when both are drained
  // together.
  bool closed = false;
  while (SDL_PollEvent(&e) != 0) {
    PlatformInputEvent ev;
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
        ev.Type = e.type == SDL_KEYDOWN ? PlatformInputEvent::kKeyDown : PlatformInputEvent::kKeyUp;
        ev.Key = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode, numLock);
        ev.SideKey = SideKey(e.key.keysym.scancode);
        // Keys without a code are dropped, but their control character below is tested separately.
        // Held keys repeat as further key-down events and are passed on as such.
        if (ev.Key != 0) out.push_back(ev);
        const int32_t ch = ControlCharacter(e.key.keysym.scancode);
        // The character follows its key-down event in the list, and a release types nothing.
        // Return therefore yields key 13 down, then character 13.
        if (e.type == SDL_KEYDOWN && ch >= 0) {
          PlatformInputEvent c;
          c.Type = PlatformInputEvent::kCharacter;
          c.Byte = static_cast<uint8_t>(ch);
          out.push_back(c);
        }
        break;
      }
      case SDL_TEXTINPUT:
        // One text event may carry several characters, and each becomes an event of its own. The
        // cast keeps bytes above 127 positive where char is signed: é arrives as 233.
        for (char ch : Utf8ToCp1252(e.text.text)) {
          ev.Type = PlatformInputEvent::kCharacter;
          ev.Byte = static_cast<uint8_t>(ch);
          out.push_back(ev);
        }
        break;
      case SDL_MOUSEMOTION:
        ev.Type = PlatformInputEvent::kMouseMove;
        ev.X = e.motion.x;
        ev.Y = e.motion.y;
        out.push_back(ev);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        ev.Type = e.type == SDL_MOUSEBUTTONDOWN ? PlatformInputEvent::kMouseDown : PlatformInputEvent::kMouseUp;
        ev.Button = GameButton(e.button.button);
        ev.X = e.button.x;
        ev.Y = e.button.y;
        if (ev.Button != 0) out.push_back(ev);
        break;
      case SDL_MOUSEWHEEL: {
        int32_t dy = e.wheel.y;
        // With the flipped direction SDL reports the opposite sign, so it is turned back to keep
        // positive as up.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        // A purely horizontal scroll has no vertical part and makes no event.
        if (dy == 0) break;
        ev.Type = PlatformInputEvent::kWheel;
        ev.Delta = dy;
        out.push_back(ev);
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: ev.Type = PlatformInputEvent::kClose; closed = true; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: ev.Type = PlatformInputEvent::kFocusGained; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: ev.Type = PlatformInputEvent::kFocusLost; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: ev.Type = PlatformInputEvent::kResized; break;
          case SDL_WINDOWEVENT_EXPOSED: ev.Type = PlatformInputEvent::kExposed; break;
          // This continues the polling loop and so skips the push below; a break would append an
          // event still marked as kKeyDown, its default type.
          default: continue;
        }
        out.push_back(ev);
        break;
      case SDL_QUIT:
        // Closing the only window also asks to quit: one close is enough.
        if (closed) break;
        ev.Type = PlatformInputEvent::kClose;
        closed = true;
        out.push_back(ev);
        break;
      default:
        break;
    }
  }
}

void PlatformInputDevice::RefreshJoysticks() {
  // Brings attachment, axes and buttons up to date first, since the loop below relies on SDL
  // knowing what was unplugged.
  SDL_JoystickUpdate();
  std::array<SDL_Joystick*, 2>& slots = opened_->Joysticks;
  for (SDL_Joystick*& joy : slots) {
    if (joy != nullptr && !SDL_JoystickGetAttached(joy)) {
      SDL_JoystickClose(joy);
      joy = nullptr;
    }
  }
  // With both numbers taken the device list is not searched, so a third joystick waits until one
  // is unplugged.
  if (slots[0] != nullptr && slots[1] != nullptr) return;
  // A joystick keeps its number while it stays plugged in: unplugging the
  // first does not turn the second into the first. Free numbers go to the
  // devices no number holds yet, in the system's order.
  const int count = SDL_NumJoysticks();
  bool opened = false;
  for (int device = 0; device < count; ++device) {
    // A device index shifts when another device goes away, but the instance id stays. If slots
    // hold ids 0 and 1 and the first is unplugged, device 0 now has id 1; it is recognised as held
    // by slot 1, and slot 0 stays empty.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    bool held = false;
    for (SDL_Joystick* joy : slots)
      if (joy != nullptr && SDL_JoystickInstanceID(joy) == id) held = true;
    if (held) continue;
    // The lowest free number is filled first. If opening fails the slot stays null, and the next
    // device in the list may take it.
    SDL_Joystick** free = slots[0] == nullptr ? &slots[0] : slots[1] == nullptr ? &slots[1] : nullptr;
    if (free == nullptr) break;
    *free = SDL_JoystickOpen(device);
    opened = opened || *free != nullptr;
  }
  // A joystick just opened reports its position from the next update on.
  if (opened) SDL_JoystickUpdate();
}

// Refreshes on every read, so plugging in or out is noticed here without any event. On false, the
// caller's state is left as it was.
bool PlatformInputDevice::ReadJoystick(int32_t index, PlatformJoystickState& state) {
  if (!joysticksStarted_ || index < 0 || index > 1) return false;
  RefreshJoysticks();
  SDL_Joystick* joy = opened_->Joysticks[static_cast<size_t>(index)];
  if (joy == nullptr) return false;
  const char* name = SDL_JoystickName(joy);
  state.Name = name != nullptr ? Utf8ToCp1252(name) : std::string();
  // Cut after the conversion to one byte per character, so 32 bytes are 32 whole characters.
  if (state.Name.size() > 32) state.Name.resize(32);
  state.Axes = SDL_JoystickNumAxes(joy);
  state.Buttons = SDL_JoystickNumButtons(joy);
  state.HasPov = SDL_JoystickNumHats(joy) > 0;
  // SDL's -32768..32767 becomes 0..65535, so a stick at rest at 0 reads 32768. Axes the device
  // lacks read 32767: with two axes, entries 2 to 5 do. Axes past the sixth are counted in Axes
  // but not stored.
  for (int32_t a = 0; a < static_cast<int32_t>(state.Axis.size()); ++a)
    state.Axis[static_cast<size_t>(a)] = a < state.Axes ? int32_t{SDL_JoystickGetAxis(joy, a)} + 32768 : 32767;
  state.ButtonMask = 0;
  // Button b sets bit b, so the first and fourth held together give 9. Buttons past the 32 bits
  // are counted but not reported.
  for (int32_t b = 0; b < state.Buttons && b < 32; ++b)
    if (SDL_JoystickGetButton(joy, b) != 0) state.ButtonMask |= uint32_t{1} << b;
  // Only the first hat is read.
  state.Pov = state.HasPov ? PovFromHat(SDL_JoystickGetHat(joy, 0)) : 65535;
  return true;
}

bool PlatformInputDevice::NumLock() const { return (SDL_GetModState() & KMOD_NUM) != 0; }

// Changes only the modifiers SDL keeps, not the system's lock or its light. NumLock and the keypad
// translation in Poll see the new value; the other modifier bits are kept.
void PlatformInputDevice::SetNumLock(bool on) {
  const int mods = SDL_GetModState();
  SDL_SetModState(static_cast<SDL_Keymod>(on ? (mods | KMOD_NUM) : (mods & ~KMOD_NUM)));
}

}  // namespace vorlan
