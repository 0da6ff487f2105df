#pragma once
// The rich text that game information and text splashes hold, read into
// paragraphs of styled runs. A small reader of our own: paragraphs, bold,
// italic, underline, font names and sizes, colours, alignment, the common
// escapes and the code pages of fonts and documents. Anything it does not
// understand is skipped, never shown. Text that does not start as rich text
// is plain text, one paragraph per line.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

struct RichStyle {
  std::string Font = "Arial";  // Windows-1252
  int32_t HalfPoints = 24;     // the size in half points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int32_t Color = 0;  // a colour value of the game language (red in the low byte)
  bool operator==(const RichStyle&) const = default;
};

struct RichRun {
  std::string Text;  // Windows-1252; '\n' is a line break inside the paragraph, '\t' a tab
  RichStyle Style;
};

enum class RichAlign : int32_t { Left, Center, Right, Justify };

struct RichParagraph {
  RichAlign Align = RichAlign::Left;
  std::vector<RichRun> Runs;
  // All the text of the paragraph (for tests and searching).
  std::string PlainText() const;
};

struct RichDocument {
  std::vector<RichParagraph> Paragraphs;
  std::string PlainText() const;  // paragraphs joined with '\n'
  bool Empty() const { return Paragraphs.empty(); }
};

// Groups nest at most this deep; deeper groups are read as text of the
// group at the limit, so hostile input cannot exhaust the stack or memory.
inline constexpr int32_t kMaxRichGroupDepth = 256;

// True when the bytes start as rich text ("{\rtf").
bool IsRichText(const std::string& bytes);
// Rich text or plain text; never fails and never reads past the end.
RichDocument ReadRichText(const std::string& bytes);

}  // namespace vorlan
