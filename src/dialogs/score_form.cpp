/*
 * Shows the high-score table as a modal form and collects the name for a new entry as it is typed.
 * Draw and Describe read the entries from the caller's table, except that the row of the new rank
 * shows the typed text with a "|" as its cursor. The table is held by reference and must outlive
 * the form. Nothing is written back to it: the caller reads Typed after the form closes.
 */
#include "dialogs/score_form.h"

#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/text.h"
#include "input/key_codes.h"
#include "resources/background.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {
constexpr int32_t kCaptionBar = 20;
constexpr int32_t kFirstRow = 48;
constexpr int32_t kRowStep = 32;
constexpr int32_t kRankX = 24;
constexpr int32_t kNameX = 64;
constexpr int32_t kScoreRight = 336;
}  // namespace

CScoreForm::CScoreForm(CDialogs& dialogs, const CHighscoreTable& table, int32_t newRank)
    : dialogs_(dialogs), table_(table), newRank_(newRank) {}

CScoreForm::~CScoreForm() {
  // The form owns the texture that Draw made; -1 means none was made.
  if (background_ >= 0) dialogs_.runner().Graphics().Textures.FreeTexture(background_);
}

std::string CScoreForm::Describe() const {
  std::string out = dialogs_.Scores.Caption;
  for (int32_t r = 1; r <= kHighscoreRanks; ++r) {
    const RHighscoreEntry& e = table_.At(r);
    out += "\r" + std::to_string(r) + ". " + (r == newRank_ ? typed_ + "|" : e.Name) + " " + std::to_string(e.Score);
  }
  return out + "\r" + dialogs_.Scores.Escape;
}

void CScoreForm::Draw(CFormPainter& painter) {
  CGraphics& g = painter.G;
  const RHighscoreLooks& looks = dialogs_.Scores;
  // Tried once, on the first drawing, so a missing or empty background is not looked up again
  // every frame.
  if (!prepared_) {
    prepared_ = true;
    const GameData* game = dialogs_.runner().Game();
    const CBackground* b = game != nullptr ? game->Backgrounds.Get(looks.Background) : nullptr;
    if (b != nullptr && !b->Image.Empty()) background_ = g.Textures.TextureFromBitmap(b->Image);
  }
  const int32_t bar = looks.Border ? kCaptionBar : 0;
  const int32_t fx = (g.Screen.DrawWidth - kScoreFormW) / 2;
  // The caption bar counts towards the height being centred: in an area 480 high, a form with a
  // border starts at (480 - 400 - 20) / 2 = 30 and its contents at 50.
  const int32_t fy = (g.Screen.DrawHeight - kScoreFormH - bar) / 2;
  const int32_t cy = fy + bar;
  if (looks.Border) {
    painter.Fill(fx, fy, fx + kScoreFormW, cy, 8421504);
    const CFont& f = dialogs_.Font("Arial", 9, 1);
    painter.Text(f, looks.Caption, fx + 6, fy + (kCaptionBar - LineHeight(f)) / 2, 16777215);
  }
  painter.Fill(fx, cy, fx + kScoreFormW, cy + kScoreFormH, looks.BackColor);
  if (background_ >= 0) painter.Picture(background_, fx, cy, kScoreFormW, kScoreFormH);
  if (looks.Border) painter.Frame(fx, fy, fx + kScoreFormW, cy + kScoreFormH, 8421504);
  const CFont& f = dialogs_.Font(looks.FontName, looks.FontSize, looks.FontStyle);
  for (int32_t r = 1; r <= kHighscoreRanks; ++r) {
    const RHighscoreEntry& e = table_.At(r);
    const int32_t color = r == newRank_ ? looks.NewColor : looks.OtherColor;
    // Ranks count from 1, so rank 1 sits 48 below the top of the contents and rank 10 at 48 + 9 *
    // 32 = 336, clear of the closing line at 372.
    const int32_t y = cy + kFirstRow + (r - 1) * kRowStep;
    painter.Text(f, std::to_string(r) + ".", fx + kRankX, y, color);
    painter.Text(f, r == newRank_ ? typed_ + "|" : e.Name, fx + kNameX, y, color);
    const std::string score = std::to_string(e.Score);
    painter.Text(f, score, fx + kScoreRight - LineWidth(f, score), y, color);
  }
  const CFont& small = dialogs_.Font("Arial", 9, 0);
  const int32_t hw = LineWidth(small, looks.Escape);
  painter.Text(small, looks.Escape, fx + (kScoreFormW - hw) / 2, cy + kScoreFormH - 28, looks.OtherColor);
}

void CScoreForm::Handle(const RFormEvent& e) {
  if (e.Type == RFormEvent::kClose) Closed = true;
  if (e.Type == RFormEvent::kKeyDown && (e.Key == vk::kEscape || e.Key == vk::kEnter)) Closed = true;
  // Typing counts only when an entry is being named. Closing by Escape keeps the typed text just
  // as Enter does.
  if (e.Type != RFormEvent::kCharacter || newRank_ == 0) return;
  if (e.Byte == 8) {
    if (!typed_.empty()) typed_.pop_back();
  } else if (e.Byte >= 32 && typed_.size() < kHighscoreNameLimit) {
    typed_ += static_cast<char>(e.Byte);
  }
}

}  // namespace vorlan
