/*
 * Shows a message, question or input box and records which button ended it. The constructor splits
 * the captions into shown text and shortcuts; the first Draw or Handle that needs positions calls
 * Prepare, which makes the textures, breaks the text into lines and fixes the layout for good.
 * Draw paints from that layout and Handle tests the mouse against it, so both agree on where the
 * buttons are. Keys that close the form are dealt with before the text field gets them. Close only
 * stores the result, and the loop that runs the form watches Closed.
 */
#include "dialogs/message_form.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "base/codepage.h"
#include "dialogs/dialog_text.h"
#include "graphics/graphics.h"
#include "graphics/text.h"
#include "input/key_codes.h"
#include "library/library_state.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

constexpr int32_t kCaptionBar = 20;
constexpr int32_t kSide = 24;
constexpr int32_t kGap = 16;

// SplitLines reads "#" as a line break; a message's text already has its
// breaks, so its own "#" signs are shielded.
std::string ShieldHashes(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '#') out += '\\';
    out += c;
  }
  return out;
}

// Prepare and LayOutMessage both take the width from here, so the text is broken at the width its
// label gets.
int32_t ClientWidthOf(const RMessageLooks& looks, int32_t backgroundWidth) {
  return looks.W >= 1 ? looks.W : backgroundWidth;
}

}  // namespace

// Works up from the bottom: buttons, then the field, and the label gets what is left. With a width
// of 360, buttons of 80 by 24, a label 20 high, no field and no caption on 640 by 480, the client
// height is 20 + 24 + 48 = 92, the form starts at (140, 194) and the buttons sit at y 246 with x
// 164, 280 and 396.
RMessageLayout LayOutMessage(const RMessageLooks& looks, int32_t backgroundWidth, int32_t labelHeight,
                             int32_t buttonW, int32_t buttonH, int32_t fieldH, bool field, int32_t areaW,
                             int32_t areaH, const std::array<bool, 3>& shown) {
  (void)shown;
  RMessageLayout l;
  const int32_t cw = ClientWidthOf(looks, backgroundWidth);
  int32_t ch = looks.H >= 1 ? looks.H : labelHeight + buttonH + 3 * kGap + (field ? fieldH + kGap : 0);
  // A text taller than the drawing area is cut rather than pushing the
  // buttons off it.
  const int32_t bar = looks.ShowCaption ? kCaptionBar : 0;
  // Only a height worked out here is capped; a set height is kept. The lower bound leaves the
  // buttons, the field and their gaps room even on a tiny area.
  if (looks.H < 1 && ch + bar > areaH) ch = std::max(areaH - bar, buttonH + 3 * kGap + (field ? fieldH + kGap : 0));
  l.Form.W = cw;
  l.Form.H = ch + bar;
  l.Form.X = looks.X >= 0 ? looks.X : (areaW - l.Form.W) / 2;
  l.Form.Y = looks.Y >= 0 ? looks.Y : (areaH - l.Form.H) / 2;
  l.Client = {l.Form.X, l.Form.Y + bar, cw, ch};
  const int32_t bottom = l.Client.Y + ch - kGap - buttonH;
  l.Buttons[0] = {l.Client.X + kSide, bottom, buttonW, buttonH};
  l.Buttons[1] = {l.Client.X + (cw - buttonW) / 2, bottom, buttonW, buttonH};
  l.Buttons[2] = {l.Client.X + cw - buttonW - kSide, bottom, buttonW, buttonH};
  l.Field = {l.Client.X + kSide, bottom - kGap - fieldH, cw - 2 * kSide, fieldH};
  const int32_t labelBottom = field ? l.Field.Y - kGap / 2 : bottom - kGap / 2;
  l.Label = {l.Client.X + kSide, l.Client.Y + kGap, cw - 2 * kSide,
             std::max(0, std::min(labelHeight, labelBottom - (l.Client.Y + kGap)))};
  return l;
}

// One key press can arrive twice, as a key and as a character. Without a field a plain letter is
// enough, matched in the character event; with a field letters must be typed, so a shortcut needs
// Alt.
RKeyChoice ChooseByKey(const RFormEvent& e, const std::array<char, 3>& shortcuts, const std::array<bool, 3>& shown,
                       bool field) {
  auto first = [&] {
    for (int32_t b = 0; b < 3; ++b)
      if (shown[static_cast<size_t>(b)]) return b + 1;
    return 0;
  };
  auto byShortcut = [&](int ch) {
    for (int32_t b = 0; b < 3; ++b) {
      const char s = shortcuts[static_cast<size_t>(b)];
      if (shown[static_cast<size_t>(b)] && s != 0 && std::toupper(static_cast<unsigned char>(s)) == ch) return b + 1;
    }
    return 0;
  };
  if (e.Type == RFormEvent::kKeyDown) {
    if (e.Key == vk::kEscape) return {true, 0};
    // Enter takes the first shown button, and with none shown closes with 0. Space does the same
    // unless it has to be typed into a field.
    if (e.Key == vk::kEnter || (e.Key == vk::kSpace && !field)) return {true, first()};
    if (e.Alt && e.Key != vk::kAlt) {
      const int32_t b = byShortcut(e.Key);
      if (b != 0) return {true, b};
    }
    return {};
  }
  if (e.Type == RFormEvent::kCharacter && !field && !e.Alt && e.Byte >= 33) {
    const int32_t b = byShortcut(std::toupper(e.Byte));
    if (b != 0) return {true, b};
  }
  return {};
}

int32_t IntegerAnswer(const std::string& text, int32_t fallback) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return fallback;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return fallback;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text. The
    // extra 1 lets "-2147483648" through; the range check below turns away 2147483648 without a
    // minus.
    if (value > int64_t{INT32_MAX} + 1) return fallback;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return fallback;
  return static_cast<int32_t>(value);
}

// The added blank keeps `text_` from ever being empty; Describe takes it off again. A caption
// counts as shown by its raw text, before the "&" marks are removed.
CMessageForm::CMessageForm(CDialogs& dialogs, const std::string& text, const std::array<std::string, 3>& captions,
                           bool field, const std::string& input)
    : dialogs_(dialogs), text_(text + " "), hasField_(field) {
  for (size_t b = 0; b < 3; ++b) {
    shownCaptions_[b] = CaptionText(captions[b], shortcuts_[b], underline_[b]);
    shown_[b] = !captions[b].empty();
  }
  field_.Reset(input);
}

CMessageForm::~CMessageForm() {
  CTextureTable& textures = dialogs_.runner().Graphics().Textures;
  if (background_ >= 0) textures.FreeTexture(background_);
  for (int32_t t : buttonTextures_)
    if (t >= 0) textures.FreeTexture(t);
}

std::string CMessageForm::Describe() const {
  std::string out = text_.substr(0, text_.size() - 1);
  for (size_t b = 0; b < 3; ++b)
    if (shown_[b]) out += " [" + shownCaptions_[b] + "]";
  if (hasField_) out += " {" + field_.Text() + "}";
  return out;
}

// Closing does not stop the drawing at once: RunModalForm looks at Closed only after its next pass
// of drawing.
void CMessageForm::Close(int32_t result) {
  result_ = result;
  Closed = true;
}

// Does its work once, so later changes of size, position or pictures leave an open form alone,
// while colours are read at each Draw. Handle calls it too, since without a device Draw may never
// run.
void CMessageForm::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  CGraphics& g = dialogs_.runner().Graphics();
  const RMessageLooks& looks = dialogs_.Message;
  const TBitmap32 back = looks.Background ? *looks.Background : DefaultMessageBackground();
  const bool ownButtons = looks.ButtonPictures.empty();
  std::array<TBitmap32, 3> buttons;
  for (int32_t s = 0; s < 3; ++s) {
    if (ownButtons) {
      buttons[static_cast<size_t>(s)] = DefaultButtonPicture(s);
    } else {
      // A missing picture repeats the one before.
      const size_t i = std::min<size_t>(static_cast<size_t>(s), looks.ButtonPictures.size() - 1);
      buttons[static_cast<size_t>(s)] = looks.ButtonPictures[i];
    }
  }
  if (g.Screen.HasDevice()) {
    background_ = KeyedTexture(g.Textures, back, true);
    // The built-in buttons are not keyed: their bottom-left pixel belongs to the dark edge, which
    // keying would make transparent.
    for (size_t s = 0; s < 3; ++s)
      buttonTextures_[s] = ownButtons ? g.Textures.TextureFromBitmap(buttons[s]) : KeyedTexture(g.Textures, buttons[s], false);
  }
  const CFont& textFont = dialogs_.Font(looks.TextFont.Name, looks.TextFont.Size, looks.TextFont.Style);
  const CFont& inputFont = dialogs_.Font(looks.InputFont.Name, looks.InputFont.Size, looks.InputFont.Style);
  const int32_t labelW = std::max(1, ClientWidthOf(looks, back.Width()) - 2 * kSide);
  lines_ = SplitLines(textFont, ShieldHashes(text_), labelW);
  const int32_t labelH = static_cast<int32_t>(lines_.size()) * LineHeight(textFont);
  // The first picture's size serves all three states; Draw stretches the others to it.
  layout_ = LayOutMessage(looks, back.Width(), labelH, buttons[0].Width(), buttons[0].Height(),
                          LineHeight(inputFont) + 8, hasField_, g.Screen.DrawWidth, g.Screen.DrawHeight, shown_);
}

int32_t CMessageForm::ButtonAt(int32_t x, int32_t y) const {
  for (int32_t b = 0; b < 3; ++b)
    if (shown_[static_cast<size_t>(b)] && layout_.Buttons[static_cast<size_t>(b)].Contains(x, y)) return b + 1;
  return 0;
}

void CMessageForm::Draw(CFormPainter& painter) {
  Prepare();
  const RMessageLooks& looks = dialogs_.Message;
  painter.Alpha = looks.Alpha / 255.0;
  const RMessageLayout& l = layout_;
  if (looks.ShowCaption) {
    painter.Fill(l.Form.X, l.Form.Y, l.Form.X + l.Form.W, l.Client.Y, 8388608);
    const CFont& f = dialogs_.Font("Arial", 9, 1);
    painter.Text(f, looks.Caption, l.Form.X + 6, l.Form.Y + (kCaptionBar - LineHeight(f)) / 2, 16777215);
  }
  painter.Picture(background_, l.Client.X, l.Client.Y, l.Client.W, l.Client.H);
  const CFont& textFont = dialogs_.Font(looks.TextFont.Name, looks.TextFont.Size, looks.TextFont.Style);
  const int32_t lh = LineHeight(textFont);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const int32_t y = l.Label.Y + static_cast<int32_t>(i) * lh;
    // A line that does not fit whole is left out with all after it, so no text runs into the
    // buttons.
    if (y + lh > l.Label.Y + l.Label.H) break;
    painter.Text(textFont, lines_[i], l.Label.X, y, looks.TextFont.Color);
  }
  if (hasField_) {
    const CFont& f = dialogs_.Font(looks.InputFont.Name, looks.InputFont.Size, looks.InputFont.Style);
    const RFormRect& r = l.Field;
    painter.Fill(r.X, r.Y, r.X + r.W, r.Y + r.H, looks.InputColor);
    painter.Frame(r.X, r.Y, r.X + r.W, r.Y + r.H, 8421504);
    const std::string& t = field_.Text();
    const int32_t tx = r.X + 4, ty = r.Y + 4;
    if (field_.HasSelection()) {
      const int32_t s0 = LineWidth(f, t.substr(0, field_.SelectionStart()));
      const int32_t s1 = LineWidth(f, t.substr(0, field_.SelectionEnd()));
      painter.Fill(tx + s0, ty, tx + s1, ty + LineHeight(f), 10053222);
    }
    painter.Text(f, t, tx, ty, looks.InputFont.Color);
    const int32_t cx = tx + LineWidth(f, t.substr(0, field_.Cursor()));
    painter.Fill(cx, ty, cx + 1, ty + LineHeight(f), looks.InputFont.Color);
  }
  const CFont& bf = dialogs_.Font(looks.ButtonFont.Name, looks.ButtonFont.Size, looks.ButtonFont.Style);
  for (size_t b = 0; b < 3; ++b) {
    if (!shown_[b]) continue;
    const RFormRect& r = l.Buttons[b];
    const int32_t n = static_cast<int32_t>(b) + 1;
    // A pressed button looks pressed only while the mouse is on it; dragged off, it shows the
    // normal picture again.
    const size_t state = pressed_ == n && hover_ == n ? 2 : (hover_ == n ? 1 : 0);
    painter.Picture(buttonTextures_[state], r.X, r.Y, r.W, r.H);
    const std::string& caption = shownCaptions_[b];
    const int32_t tw = LineWidth(bf, caption), th = LineHeight(bf);
    const int32_t tx = r.X + (r.W - tw) / 2, ty = r.Y + (r.H - th) / 2 + (state == 2 ? 1 : 0);
    const int32_t color = hover_ == n ? looks.MouseColor : looks.ButtonFont.Color;
    painter.Text(bf, caption, tx, ty, color);
    if (underline_[b] >= 0) {
      const int32_t u0 = tx + LineWidth(bf, caption.substr(0, static_cast<size_t>(underline_[b])));
      const int32_t u1 = u0 + LineWidth(bf, caption.substr(static_cast<size_t>(underline_[b]), 1));
      painter.Fill(u0, ty + th - 1, u1, ty + th, color);
    }
  }
}

// Text comes in as characters and editing commands as keys. A plain "A" key therefore does nothing
// in the switch; its letter arrives as a separate event. The field holds code page 1252 and the
// clipboard UTF-8, hence the conversions both ways.
void CMessageForm::EditField(const RFormEvent& e) {
  Clipboard& clipboard = dialogs_.runner().Library().ClipboardText;
  if (e.Type == RFormEvent::kCharacter) {
    if (e.Control || e.Alt) return;
    // Backspace comes as character 8; other control characters are ignored.
    if (e.Byte == 8)
      field_.Backspace();
    else if (e.Byte >= 32)
      field_.Type(std::string(1, static_cast<char>(e.Byte)));
    return;
  }
  if (e.Type != RFormEvent::kKeyDown) return;
  switch (e.Key) {
    case vk::kLeft: field_.Left(e.Shift); break;
    case vk::kRight: field_.Right(e.Shift); break;
    case vk::kHome: field_.Home(e.Shift); break;
    case vk::kEnd: field_.End(e.Shift); break;
    case vk::kDelete:
      if (e.Shift)
        clipboard.SetText(Cp1252ToUtf8(field_.Cut()));
      else
        field_.Delete();
      break;
    case vk::kInsert:
      if (e.Shift) field_.Type(Utf8ToCp1252(clipboard.Text()));
      // Without a selection the clipboard keeps what it has.
      if (e.Control && field_.HasSelection()) clipboard.SetText(Cp1252ToUtf8(field_.Selected()));
      break;
    case 'A':
      if (e.Control) field_.SelectAll();
      break;
    case 'C':
      if (e.Control && field_.HasSelection()) clipboard.SetText(Cp1252ToUtf8(field_.Selected()));
      break;
    case 'X':
      if (e.Control && field_.HasSelection()) clipboard.SetText(Cp1252ToUtf8(field_.Cut()));
      break;
    case 'V':
      if (e.Control) field_.Type(Utf8ToCp1252(clipboard.Text()));
      break;
    default: break;
  }
}

void CMessageForm::Handle(const RFormEvent& e) {
  if (e.Type == RFormEvent::kClose) {
    Close(0);
    return;
  }
  // Comes before EditField, so Enter, Escape and chosen shortcuts never change the field.
  const RKeyChoice choice = ChooseByKey(e, shortcuts_, shown_, hasField_);
  if (choice.Closes) {
    Close(choice.Button);
    return;
  }
  if (hasField_) EditField(e);
  Prepare();
  switch (e.Type) {
    case RFormEvent::kMouseMove: hover_ = ButtonAt(e.X, e.Y); break;
    case RFormEvent::kMouseDown:
      hover_ = ButtonAt(e.X, e.Y);
      if (e.Button == 1) pressed_ = hover_;
      break;
    case RFormEvent::kMouseUp:
      hover_ = ButtonAt(e.X, e.Y);
      // A click counts only when press and release fall on the same button, so dragging off it
      // cancels the click.
      if (e.Button == 1 && pressed_ != 0 && pressed_ == hover_) Close(pressed_);
      pressed_ = 0;
      break;
    default: break;
  }
}

}  // namespace vorlan
