#pragma once
// The message form: a text, up to three buttons and, when asking for input,
// a one-line text field, laid out and styled by the game's message settings.
#include <array>
#include <cstdint>
#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/modal_form.h"
#include "dialogs/text_field.h"

namespace vorlan {

struct RFormRect {
  int32_t X = 0, Y = 0, W = 0, H = 0;
  bool Contains(int32_t px, int32_t py) const { return px >= X && py >= Y && px < X + W && py < Y + H; }
};

// Where everything of a message form goes, in drawing-area pixels.
struct RMessageLayout {
  RFormRect Form;     // with the caption bar
  RFormRect Client;   // below it
  RFormRect Label;
  RFormRect Field;
  std::array<RFormRect, 3> Buttons;
};

// The layout rules: the set size (1 or more) or one fitting the text and
// the buttons; the set position (0 or more) or centred on the drawing area.
RMessageLayout LayOutMessage(const RMessageLooks& looks, int32_t backgroundWidth, int32_t labelHeight,
                             int32_t buttonW, int32_t buttonH, int32_t fieldH, bool field, int32_t areaW,
                             int32_t areaH, const std::array<bool, 3>& shown);

// Which button (1 to 3) a key chooses, 0 for none; `closes` tells whether
// the key closes the form (Escape closes it with 0). Shortcuts are the
// buttons' marked characters, compared without case.
struct RKeyChoice {
  bool Closes = false;
  int32_t Button = 0;
};
RKeyChoice ChooseByKey(const RFormEvent& e, const std::array<char, 3>& shortcuts, const std::array<bool, 3>& shown,
                       bool field);

class CMessageForm : public CModalForm {
 public:
  // Captions of buttons 1 to 3 ("" hides one); with `field` the text field
  // starts with `input`.
  CMessageForm(CDialogs& dialogs, const std::string& text, const std::array<std::string, 3>& captions, bool field,
               const std::string& input);
  ~CMessageForm() override;

  void Draw(CFormPainter& painter) override;
  void Handle(const RFormEvent& e) override;
  void Cancel() override { Close(0); }
  std::string Describe() const override;

  // The button that closed the form, 0 for none.
  int32_t Result() const { return result_; }
  const std::string& Input() const { return field_.Text(); }
  CTextField& Field() { return field_; }

 private:
  void Close(int32_t result);
  void Prepare();
  int32_t ButtonAt(int32_t x, int32_t y) const;
  void EditField(const RFormEvent& e);

  CDialogs& dialogs_;
  std::string text_;
  std::array<std::string, 3> shownCaptions_;
  std::array<int, 3> underline_{-1, -1, -1};
  std::array<char, 3> shortcuts_{};
  std::array<bool, 3> shown_{};
  bool hasField_;
  CTextField field_;
  int32_t result_ = 0;
  int32_t hover_ = 0;
  int32_t pressed_ = 0;

  bool prepared_ = false;
  RMessageLayout layout_;
  std::vector<std::string> lines_;
  int32_t background_ = -1;
  std::array<int32_t, 3> buttonTextures_{-1, -1, -1};
};

// The value of a get_integer answer: optional blanks, a sign and digits
// within the 32-bit range; anything else gives `fallback`.
int32_t IntegerAnswer(const std::string& text, int32_t fallback);

}  // namespace vorlan
