#pragma once
// The key codes games see: the virtual-key codes of the game's platform.
// Keys and names shared by the device layer, the input scripts and the
// built-in functions.
#include <cstdint>
#include <string_view>

namespace vorlan {

namespace vk {
inline constexpr int32_t kNoKey = 0;
inline constexpr int32_t kAnyKey = 1;
inline constexpr int32_t kLeftButton = 1;
inline constexpr int32_t kRightButton = 2;
inline constexpr int32_t kMiddleButton = 4;
inline constexpr int32_t kBackspace = 8;
inline constexpr int32_t kTab = 9;
inline constexpr int32_t kEnter = 13;
inline constexpr int32_t kShift = 16;
inline constexpr int32_t kControl = 17;
inline constexpr int32_t kAlt = 18;
inline constexpr int32_t kPause = 19;
inline constexpr int32_t kCapsLock = 20;
inline constexpr int32_t kEscape = 27;
inline constexpr int32_t kSpace = 32;
inline constexpr int32_t kPageUp = 33;
inline constexpr int32_t kPageDown = 34;
inline constexpr int32_t kEnd = 35;
inline constexpr int32_t kHome = 36;
inline constexpr int32_t kLeft = 37;
inline constexpr int32_t kUp = 38;
inline constexpr int32_t kRight = 39;
inline constexpr int32_t kDown = 40;
inline constexpr int32_t kPrintScreen = 44;
inline constexpr int32_t kInsert = 45;
inline constexpr int32_t kDelete = 46;
inline constexpr int32_t kDigit0 = 48;
inline constexpr int32_t kLetterA = 65;
inline constexpr int32_t kLeftWindows = 91;
inline constexpr int32_t kRightWindows = 92;
inline constexpr int32_t kApps = 93;
inline constexpr int32_t kNumpad0 = 96;
inline constexpr int32_t kNumpad5 = 101;
inline constexpr int32_t kMultiply = 106;
inline constexpr int32_t kAdd = 107;
inline constexpr int32_t kSubtract = 109;
inline constexpr int32_t kDecimal = 110;
inline constexpr int32_t kDivide = 111;
inline constexpr int32_t kF1 = 112;
inline constexpr int32_t kF4 = 115;
inline constexpr int32_t kF5 = 116;
inline constexpr int32_t kF6 = 117;
inline constexpr int32_t kF9 = 120;
inline constexpr int32_t kNumLock = 144;
inline constexpr int32_t kScrollLock = 145;
inline constexpr int32_t kLeftShift = 160;
inline constexpr int32_t kRightShift = 161;
inline constexpr int32_t kLeftControl = 162;
inline constexpr int32_t kRightControl = 163;
inline constexpr int32_t kLeftAlt = 164;
inline constexpr int32_t kRightAlt = 165;
}  // namespace vk

// Number of entries of the key tables; codes outside 0..kKeyCount-1 have
// no entry.
inline constexpr int32_t kKeyCount = 256;

inline bool IsKeyCode(int32_t code) { return code >= 0 && code < kKeyCount; }

// A key by the name games use for it ("vk_left"), a single letter ("A" or
// "a" for 65), or a decimal code 0..255 ("55" is the key 7). -1 when the
// text names no key.
int32_t KeyCodeFromName(std::string_view name);

}  // namespace vorlan
