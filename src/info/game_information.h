#pragma once
// The game information a game carries: how its window looks and the rich
// text it shows (F1, show_info).
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

struct RGameInformation {
  int32_t BackgroundColor = 0xFFFFFF;
  bool InGameWindow = false;
  std::string Caption = "Game Information";
  int32_t Left = -1;  // negative: centred
  int32_t Top = -1;
  int32_t Width = 600;
  int32_t Height = 400;
  bool Border = true;
  bool Sizeable = true;
  bool StayOnTop = false;
  bool PauseGame = true;
  std::string Text;  // rich text (or plain text) bytes
};

// Reads the inflated record as the game file stores it (after its
// version). False, `info` untouched, when the record is damaged.
bool ReadGameInformationRecord(const std::vector<uint8_t>& record, RGameInformation& info);
// The same record written (tests and tools make games with it).
std::vector<uint8_t> WriteGameInformationRecord(const RGameInformation& info);

// Where a window of the given size goes on a screen: sizes cut to the
// screen, negative positions centred.
struct RInfoPlacement {
  int32_t X = 0, Y = 0, W = 0, H = 0;
};
RInfoPlacement PlaceInformationWindow(const RGameInformation& info, int32_t screenW, int32_t screenH);

}  // namespace vorlan
