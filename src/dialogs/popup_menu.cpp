/*
 * Turns one menu text into rows, draws them as a modal form and reports which row was picked. The
 * constructor splits the text and fills parallel vectors, so one index names the same item in all
 * of them and in the answer. Sizes wait for Prepare, which Draw and Handle both call first,
 * because hit tests need the row height. Keys and mouse moves set the highlight; picking an item
 * stores its index and closes the form, while closing without a pick leaves the answer at -1.
 */
#include "dialogs/popup_menu.h"

#include <algorithm>
#include <cctype>

#include "dialogs/dialog_text.h"
#include "graphics/graphics.h"
#include "graphics/text.h"
#include "input/key_codes.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {
constexpr int32_t kSeparatorH = 8;
constexpr int32_t kPad = 4;
}  // namespace

// The piece after the last bar is kept even when empty: "Open|-|Quit" gives three items, "a||b"
// gives "a", "" and "b", and an empty text gives one empty item.
std::vector<std::string> MenuItems(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    items.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return items;
}

CPopupMenu::CPopupMenu(CDialogs& dialogs, const std::string& text, int32_t x, int32_t y)
    : dialogs_(dialogs), items_(MenuItems(text)), x_(x), y_(y) {
  for (const std::string& item : items_) {
    char s = 0;
    int u = -1;
    shown_.push_back(CaptionText(item, s, u));
    shortcuts_.push_back(s);
    underline_.push_back(u);
  }
}

bool CPopupMenu::Selectable(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(items_.size()) && items_[static_cast<size_t>(i)] != "-";
}

std::string CPopupMenu::Describe() const {
  std::string out = "Menu:";
  for (const std::string& s : shown_) out += " [" + s + "]";
  return out;
}

void CPopupMenu::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  CGraphics& g = dialogs_.runner().Graphics();
  const CFont& f = dialogs_.Font("Arial", 10, 0);
  rowH_ = LineHeight(f) + 2 * kPad;
  width_ = 60;
  int32_t height = 2;
  for (size_t i = 0; i < items_.size(); ++i) {
    // Three pads on each side of the text, matching the 3 * kPad where Draw starts it; the two
    // must change together.
    width_ = std::max(width_, LineWidth(f, shown_[i]) + 6 * kPad);
    height += items_[i] == "-" ? kSeparatorH : rowH_;
  }
  // Kept inside the drawing area where it fits.
  x_ = std::max(0, std::min(x_, g.Screen.DrawWidth - width_));
  // The outer max wins, so a menu taller than the area starts at 0 and loses its bottom rather
  // than its top. In an area 480 high, a menu of height 58 asked for at 450 lands at 422.
  y_ = std::max(0, std::min(y_, g.Screen.DrawHeight - height));
}

int32_t CPopupMenu::ItemAt(int32_t x, int32_t y) const {
  if (x < x_ || x >= x_ + width_) return -1;
  // With y_ at 100 and rows of 24, "Open|-|Quit" covers 101 to 124, 125 to 132 and 133 to 156; the
  // outline's rows belong to no item.
  int32_t top = y_ + 1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const int32_t h = items_[i] == "-" ? kSeparatorH : rowH_;
    if (y >= top && y < top + h) return static_cast<int32_t>(i);
    top += h;
  }
  return -1;
}

void CPopupMenu::Draw(CFormPainter& painter) {
  Prepare();
  const CFont& f = dialogs_.Font("Arial", 10, 0);
  int32_t height = 2;
  for (const std::string& item : items_) height += item == "-" ? kSeparatorH : rowH_;
  painter.Fill(x_, y_, x_ + width_, y_ + height, 15790320);
  painter.Frame(x_, y_, x_ + width_, y_ + height, 8421504);
  int32_t top = y_ + 1;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == "-") {
      painter.Fill(x_ + kPad, top + kSeparatorH / 2, x_ + width_ - kPad, top + kSeparatorH / 2 + 1, 10526880);
      top += kSeparatorH;
      continue;
    }
    const bool lit = static_cast<int32_t>(i) == highlight_;
    if (lit) painter.Fill(x_ + 1, top, x_ + width_ - 1, top + rowH_, 13395456);
    const int32_t color = lit ? 16777215 : 0;
    const int32_t tx = x_ + 3 * kPad, ty = top + kPad;
    painter.Text(f, shown_[i], tx, ty, color);
    if (underline_[i] >= 0) {
      const int32_t u0 = tx + LineWidth(f, shown_[i].substr(0, static_cast<size_t>(underline_[i])));
      const int32_t u1 = u0 + LineWidth(f, shown_[i].substr(static_cast<size_t>(underline_[i]), 1));
      painter.Fill(u0, ty + LineHeight(f) - 1, u1, ty + LineHeight(f), color);
    }
    top += rowH_;
  }
}

void CPopupMenu::Step(int32_t direction) {
  const int32_t n = static_cast<int32_t>(items_.size());
  int32_t i = highlight_;
  for (int32_t tries = 0; tries < n; ++tries) {
    // Adding n keeps the remainder from going negative: with three items, up from 0 gives (0 - 1 +
    // 3) % 3 = 2. Separators are stepped over, and n tries end the search when nothing is
    // selectable.
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (Selectable(i)) {
      highlight_ = i;
      return;
    }
  }
}

void CPopupMenu::Handle(const RFormEvent& e) {
  Prepare();
  switch (e.Type) {
    case RFormEvent::kClose: Closed = true; break;
    case RFormEvent::kKeyDown:
      if (e.Key == vk::kEscape) Closed = true;
      if (e.Key == vk::kDown) Step(1);
      if (e.Key == vk::kUp) Step(-1);
      if ((e.Key == vk::kEnter || e.Key == vk::kSpace) && Selectable(highlight_)) {
        chosen_ = highlight_;
        Closed = true;
      }
      break;
    case RFormEvent::kCharacter:
      for (size_t i = 0; i < items_.size(); ++i)
        if (e.Byte > 32 && shortcuts_[i] != 0 &&
            std::toupper(static_cast<unsigned char>(shortcuts_[i])) == std::toupper(e.Byte)) {
          chosen_ = static_cast<int32_t>(i);
          Closed = true;
          return;
        }
      break;
    case RFormEvent::kMouseMove: {
      const int32_t i = ItemAt(e.X, e.Y);
      highlight_ = Selectable(i) ? i : -1;
      break;
    }
    // A press on a row or separator only keeps the menu open; the choice waits for the release.
    case RFormEvent::kMouseDown:
      // A press outside closes the menu; the release of the press that
      // opened it does not.
      if (ItemAt(e.X, e.Y) < 0) Closed = true;
      break;
    case RFormEvent::kMouseUp: {
      const int32_t i = ItemAt(e.X, e.Y);
      if (Selectable(i)) {
        chosen_ = i;
        Closed = true;
      }
      break;
    }
    default: break;
  }
}

}  // namespace vorlan
