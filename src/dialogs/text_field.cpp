/*
 * Edits a line of text through two byte positions, the cursor and the anchor, with the selection
 * lying between them in either order. Both must stay within 0 and the text's size, since insert
 * and erase rely on it, and edits end with the two equal.
 */
#include "dialogs/text_field.h"

namespace vorlan {

void CTextField::Reset(const std::string& text) {
  text_ = text;
  anchor_ = 0;
  cursor_ = text_.size();
}

void CTextField::Type(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) kept += c;
  // Tested before the selection is removed, so pasting nothing but control characters leaves the
  // selected text alone.
  if (kept.empty()) return;
  RemoveSelection();
  text_.insert(cursor_, kept);
  cursor_ += kept.size();
  anchor_ = cursor_;
}

void CTextField::Backspace() {
  if (HasSelection()) {
    RemoveSelection();
  } else if (cursor_ > 0) {
    text_.erase(--cursor_, 1);
    anchor_ = cursor_;
  }
}

void CTextField::Delete() {
  if (HasSelection())
    RemoveSelection();
  else if (cursor_ < text_.size())
    text_.erase(cursor_, 1);
}

void CTextField::Left(bool extend) {
  // Without extend, a selection collapses to its near edge instead of moving one further: anchor 1
  // and cursor 3 give 1, not 2.
  if (!extend && HasSelection())
    Move(SelectionStart(), false);
  else
    Move(cursor_ > 0 ? cursor_ - 1 : 0, extend);
}

void CTextField::Right(bool extend) {
  if (!extend && HasSelection())
    Move(SelectionEnd(), false);
  else
    Move(cursor_ < text_.size() ? cursor_ + 1 : cursor_, extend);
}

void CTextField::Home(bool extend) { Move(0, extend); }
void CTextField::End(bool extend) { Move(text_.size(), extend); }

void CTextField::SelectAll() {
  anchor_ = 0;
  cursor_ = text_.size();
}

std::string CTextField::Selected() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

std::string CTextField::Cut() {
  std::string s = Selected();
  RemoveSelection();
  return s;
}

void CTextField::Move(size_t to, bool extend) {
  cursor_ = to;
  if (!extend) anchor_ = to;
}

void CTextField::RemoveSelection() {
  const size_t start = SelectionStart();
  text_.erase(start, SelectionEnd() - start);
  cursor_ = anchor_ = start;
}

}  // namespace vorlan
