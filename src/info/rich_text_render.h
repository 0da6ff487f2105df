#pragma once
// Rich text drawn into a picture with the installed fonts: paragraphs are
// wrapped at the picture's width (less a margin), aligned, and drawn with
// each run's font, size, style and colour on the background colour.
#include <cstdint>

#include "graphics/bitmap32.h"
#include "info/rich_text.h"

namespace vorlan {

// The space between the text and the picture's edges.
inline constexpr int32_t kRichTextMargin = 4;

// An opaque width x height picture; the text starts `scroll` pixels above
// the top margin. Empty for a size below 1 x 1.
TBitmap32 RenderRichText(const RichDocument& doc, int32_t width, int32_t height, int32_t background,
                         int32_t scroll = 0);

// The height the text takes when wrapped at `width`, margins included.
int32_t RichTextHeight(const RichDocument& doc, int32_t width);

}  // namespace vorlan
