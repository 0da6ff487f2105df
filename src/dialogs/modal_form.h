#pragma once
// The player's own modal forms: drawn into the game window over the game's
// last frame, with the game stopped until the form closes. The loop saves
// the device's state and the frame, draws the form, pumps input (a
// player's or a script's) until the form closes, puts the frame and the
// state back and clears keyboard and mouse state, so the key or click that
// closed the form does not reach the game.
#include <cstdint>
#include <string>

namespace vorlan {

class CFont;
class CGraphics;
class Runner;

// What a form hears: the input messages, with the cursor in drawing-area
// pixels and the modifier keys held at the time.
struct RFormEvent {
  enum Kind { kKeyDown, kKeyUp, kCharacter, kMouseMove, kMouseDown, kMouseUp, kWheel, kClose };
  Kind Type = kKeyDown;
  int32_t Key = 0;
  uint8_t Byte = 0;
  int32_t X = 0, Y = 0;
  int32_t Button = 0;
  int32_t Delta = 0;
  bool Alt = false, Shift = false, Control = false;
};

// Drawing for forms in drawing-area pixels; colours are game colours
// (0xBBGGRR).
class CFormPainter {
 public:
  explicit CFormPainter(CGraphics& graphics, double alpha = 1) : G(graphics), Alpha(alpha) {}
  void Fill(double x1, double y1, double x2, double y2, int32_t color);
  // A one-pixel outline inside the rectangle.
  void Frame(double x1, double y1, double x2, double y2, int32_t color);
  // A texture's picture stretched over the rectangle.
  void Picture(int32_t texture, double x, double y, double w, double h);
  void Text(const CFont& font, const std::string& line, double x, double y, int32_t color);

  CGraphics& G;
  // Applied to everything drawn.
  double Alpha;
};

class CModalForm {
 public:
  virtual ~CModalForm() = default;
  virtual void Draw(CFormPainter& painter) = 0;
  virtual void Handle(const RFormEvent& e) = 0;
  // The answer when nothing can answer the form any more.
  virtual void Cancel() = 0;
  // What the form asks, printed when the run has no player.
  virtual std::string Describe() const = 0;
  bool Closed = false;
};

// Shows the form until it closes. A run without a player prints the
// form's text to stderr; when no script can answer either, the form is
// cancelled at once.
void RunModalForm(Runner& runner, CModalForm& form);

}  // namespace vorlan
