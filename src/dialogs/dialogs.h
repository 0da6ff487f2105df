#pragma once
// The dialogs of one running game: the looks of the message form, the
// high-score table and its display settings, and the fonts the player's
// own forms draw with. Kept for the whole run.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/highscore_table.h"
#include "graphics/bitmap32.h"
#include "resources/font.h"

namespace vorlan {

class CTextureTable;
class Runner;

// A font of a form: name, size in points, colour and style (0 normal,
// 1 bold, 2 italic, 3 both).
struct RFormFont {
  std::string Name = "Arial";
  int32_t Size = 12;
  int32_t Color = 0;
  int32_t Style = 0;
  // The font arguments of the message functions: an empty name keeps the
  // name; size and colour change only when 0 or more; a style outside
  // 0..3 keeps the style.
  void Change(const std::string& name, int32_t size, int32_t color, int32_t style);
};

struct RMessageLooks {
  // The background picture (none: the player's own) and the three button
  // pictures (normal, mouse over, pressed; none: the player's own).
  std::optional<TBitmap32> Background;
  std::vector<TBitmap32> ButtonPictures;
  RFormFont TextFont{"Arial", 12, 16777215, 0};
  RFormFont ButtonFont{"Arial", 10, 0, 1};
  RFormFont InputFont{"Arial", 12, 16777215, 0};
  int32_t MouseColor = 8388608;  // navy
  int32_t InputColor = 3947580;
  int32_t Alpha = 255;
  int32_t X = -1, Y = -1;
  int32_t W = -1, H = -1;
  bool ShowCaption = false;
  std::string Caption;
};

struct RHighscoreLooks {
  int32_t Background = -1;
  int32_t BackColor = 15793151;
  int32_t NewColor = 255;
  int32_t OtherColor = 0;
  std::string FontName = "Times New Roman";
  int32_t FontSize = 12;
  int32_t FontStyle = 0;
  bool Border = true;
  std::string Caption = "Top Ten Players";
  std::string Nobody = "<nobody>";
  std::string Escape = "press <Escape> to close";
};

class CDialogs {
 public:
  explicit CDialogs(Runner& runner) : runner_(runner) {}
  ~CDialogs();
  CDialogs(const CDialogs&) = delete;
  CDialogs& operator=(const CDialogs&) = delete;

  Runner& runner() { return runner_; }
  RMessageLooks Message;
  RHighscoreLooks Scores;

  // The table, read from the store at its first use and again after
  // ForgetTable (the empty-name text of missing entries changed).
  CHighscoreTable& LoadTable();
  void ForgetTable() { loaded_ = false; }
  void SaveTable(int32_t rank);
  void SaveTable();

  // A font of that name, size and style with its texture, built once; the
  // default font of text drawing when no installed font can stand in.
  const CFont& Font(const std::string& name, int32_t size, int32_t style);

 private:
  Runner& runner_;
  CHighscoreTable table_;
  bool loaded_ = false;
  std::map<std::string, std::unique_ptr<CFont>> fonts_;
};

// A texture of the picture in which the colour of its bottom-left pixel is
// transparent (with `onlyWithAlpha`: only when some pixel of the picture
// is not opaque). -1 for an empty picture.
int32_t KeyedTexture(CTextureTable& textures, const TBitmap32& picture, bool onlyWithAlpha);

// The player's own pictures: the message background, and a button in the
// three states (0 normal, 1 mouse over, 2 pressed).
TBitmap32 DefaultMessageBackground();
TBitmap32 DefaultButtonPicture(int32_t state);

}  // namespace vorlan
