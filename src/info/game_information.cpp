/*
 * Converts the game information record between its stored bytes and RGameInformation, and works
 * out where its window goes on a screen. The reader and the writer pass through the fields in the
 * same order, so a change to one has to be made in the other.
 */
#include "info/game_information.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "gamedata/stream.h"

namespace vorlan {

bool ReadGameInformationRecord(const std::vector<uint8_t>& record, RGameInformation& info) {
  try {
    CStream s{std::vector<uint8_t>(record)};
    RGameInformation read;
    read.BackgroundColor = s.ReadInteger();
    read.InGameWindow = s.ReadBoolean();
    read.Caption = s.ReadString();
    read.Left = s.ReadInteger();
    read.Top = s.ReadInteger();
    read.Width = s.ReadInteger();
    read.Height = s.ReadInteger();
    read.Border = s.ReadBoolean();
    read.Sizeable = s.ReadBoolean();
    read.StayOnTop = s.ReadBoolean();
    read.PauseGame = s.ReadBoolean();
    const std::unique_ptr<CStream> text = s.ReadBlock();
    read.Text.assign(text->Bytes().begin(), text->Bytes().end());
    // Filled only after the last read has succeeded, so a read that throws halfway leaves the
    // caller's values as they were.
    info = std::move(read);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<uint8_t> WriteGameInformationRecord(const RGameInformation& info) {
  CStream s;
  s.WriteInteger(info.BackgroundColor);
  s.WriteBoolean(info.InGameWindow);
  s.WriteString(info.Caption);
  s.WriteInteger(info.Left);
  s.WriteInteger(info.Top);
  s.WriteInteger(info.Width);
  s.WriteInteger(info.Height);
  s.WriteBoolean(info.Border);
  s.WriteBoolean(info.Sizeable);
  s.WriteBoolean(info.StayOnTop);
  s.WriteBoolean(info.PauseGame);
  s.WriteBlock(CStream{std::vector<uint8_t>(info.Text.begin(), info.Text.end())});
  return s.Bytes();
}

RInfoPlacement PlaceInformationWindow(const RGameInformation& info, int32_t screenW, int32_t screenH) {
  RInfoPlacement p;
  p.W = std::clamp(info.Width, 1, std::max(1, screenW));
  p.H = std::clamp(info.Height, 1, std::max(1, screenH));
  // A width of 600 on a screen 1920 wide gives (1920 - 600) / 2 = 660. Zero and positive positions
  // are taken unchanged.
  p.X = info.Left < 0 ? (screenW - p.W) / 2 : info.Left;
  p.Y = info.Top < 0 ? (screenH - p.H) / 2 : info.Top;
  return p;
}

}  // namespace vorlan
