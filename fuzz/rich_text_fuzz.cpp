// Any bytes as rich text (game information, text splashes): reading must
// neither crash nor make more text than the bytes could hold, and must give
// the same document every time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "info/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Most inputs should take the rich-text path.
  std::string bytes = "{\\rtf1 ";
  bytes.append(reinterpret_cast<const char*>(data), size);
  const vorlan::RichDocument doc = vorlan::ReadRichText(bytes);
  const std::string text = doc.PlainText();
  if (text.size() > bytes.size()) std::abort();
  if (vorlan::ReadRichText(bytes).PlainText() != text) std::abort();
  for (const vorlan::RichParagraph& p : doc.Paragraphs)
    for (const vorlan::RichRun& r : p.Runs)
      if (r.Text.empty() || r.Style.HalfPoints < 1) std::abort();
  return 0;
}
