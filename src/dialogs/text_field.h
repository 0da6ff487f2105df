#pragma once
// The editing of a one-line text field: a cursor, a selection, typing,
// deleting and pasting. Knows nothing of drawing or of the keyboard's
// codes beyond the few editing keys.
#include <cstdint>
#include <string>

namespace vorlan {

class CTextField {
 public:
  // The text with everything selected, as a field shows its first value.
  void Reset(const std::string& text);
  const std::string& Text() const { return text_; }
  // The cursor's position (0 before the first character) and the other end
  // of the selection (equal to the cursor when nothing is selected).
  size_t Cursor() const { return cursor_; }
  size_t Anchor() const { return anchor_; }
  bool HasSelection() const { return cursor_ != anchor_; }
  size_t SelectionStart() const { return cursor_ < anchor_ ? cursor_ : anchor_; }
  size_t SelectionEnd() const { return cursor_ < anchor_ ? anchor_ : cursor_; }

  // Characters from code 32 up replace the selection; others are ignored.
  void Type(const std::string& text);
  void Backspace();
  void Delete();
  // Moves the cursor; with `extend` the selection grows or shrinks.
  void Left(bool extend);
  void Right(bool extend);
  void Home(bool extend);
  void End(bool extend);
  void SelectAll();
  // The selected text ("" without a selection); Cut also removes it.
  std::string Selected() const;
  std::string Cut();

 private:
  void Move(size_t to, bool extend);
  void RemoveSelection();

  std::string text_;
  size_t cursor_ = 0;
  size_t anchor_ = 0;
};

}  // namespace vorlan
