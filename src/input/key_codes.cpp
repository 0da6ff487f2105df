/*
 * Turns the text for a key into its numeric code, trying three forms in turn: a single letter, a
 * decimal number, then a name from a fixed table. The order matters, since text that starts with a
 * digit is settled as a number and is not looked up as a name.
 */
#include "input/key_codes.h"

#include <charconv>
#include <string>

namespace vorlan {

namespace {

struct KeyName {
  const char* name;
  int32_t code;
};

const KeyName kKeyNames[] = {
    {"vk_nokey", 0},      {"vk_anykey", 1},     {"vk_enter", 13},     {"vk_return", 13},
    {"vk_shift", 16},     {"vk_control", 17},   {"vk_alt", 18},       {"vk_escape", 27},
    {"vk_space", 32},     {"vk_backspace", 8},  {"vk_tab", 9},        {"vk_pause", 19},
    {"vk_printscreen", 44}, {"vk_left", 37},    {"vk_right", 39},     {"vk_up", 38},
    {"vk_down", 40},      {"vk_home", 36},      {"vk_end", 35},       {"vk_delete", 46},
    {"vk_insert", 45},    {"vk_pageup", 33},    {"vk_pagedown", 34},  {"vk_f1", 112},
    {"vk_f2", 113},       {"vk_f3", 114},       {"vk_f4", 115},       {"vk_f5", 116},
    {"vk_f6", 117},       {"vk_f7", 118},       {"vk_f8", 119},       {"vk_f9", 120},
    {"vk_f10", 121},      {"vk_f11", 122},      {"vk_f12", 123},      {"vk_numpad0", 96},
    {"vk_numpad1", 97},   {"vk_numpad2", 98},   {"vk_numpad3", 99},   {"vk_numpad4", 100},
    {"vk_numpad5", 101},  {"vk_numpad6", 102},  {"vk_numpad7", 103},  {"vk_numpad8", 104},
    {"vk_numpad9", 105},  {"vk_divide", 111},   {"vk_multiply", 106}, {"vk_subtract", 109},
    {"vk_add", 107},      {"vk_decimal", 110},  {"vk_lshift", 160},   {"vk_lcontrol", 162},
    {"vk_lalt", 164},     {"vk_rshift", 161},   {"vk_rcontrol", 163}, {"vk_ralt", 165},
};

}  // namespace

int32_t KeyCodeFromName(std::string_view name) {
  if (name.empty()) return -1;
  // Both cases give the capital's code: "c" is 99 - 97 + 65 = 67. A single digit falls through to
  // the number branch, so "7" is code 7, not the key 7.
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + vk::kLetterA;
    if (c >= 'A' && c <= 'Z') return c - 'A' + vk::kLetterA;
  }
  if (name[0] >= '0' && name[0] <= '9') {
    int32_t code = -1;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
    // The end check refuses trailing text such as "55x"; the range check refuses "256".
    if (ec != std::errc() || end != name.data() + name.size() || !IsKeyCode(code)) return -1;
    return code;
  }
  // The match is exact and case-sensitive.
  for (const KeyName& k : kKeyNames)
    if (name == k.name) return k.code;
  return -1;
}

}  // namespace vorlan
