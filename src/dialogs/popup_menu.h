#pragma once
// A pop-up menu drawn in the game window: items separated by "|", "-" for a
// separator line, "&" marking an item's shortcut letter.
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs/modal_form.h"

namespace vorlan {

// The items of a menu text; separators count as items.
std::vector<std::string> MenuItems(const std::string& text);

class CPopupMenu : public CModalForm {
 public:
  // At (x, y) in drawing-area pixels, kept inside the area.
  CPopupMenu(CDialogs& dialogs, const std::string& text, int32_t x, int32_t y);

  void Draw(CFormPainter& painter) override;
  void Handle(const RFormEvent& e) override;
  void Cancel() override { Closed = true; }
  std::string Describe() const override;

  // The chosen item (from 0), -1 for none.
  int32_t Chosen() const { return chosen_; }

 private:
  bool Selectable(int32_t i) const;
  void Step(int32_t direction);
  int32_t ItemAt(int32_t x, int32_t y) const;
  void Prepare();

  CDialogs& dialogs_;
  std::vector<std::string> items_;
  std::vector<std::string> shown_;
  std::vector<char> shortcuts_;
  std::vector<int> underline_;
  int32_t x_, y_;
  int32_t width_ = 0, rowH_ = 0;
  bool prepared_ = false;
  int32_t highlight_ = -1;
  int32_t chosen_ = -1;
};

}  // namespace vorlan
