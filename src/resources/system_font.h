#pragma once
// Installed fonts found by name and style, rendered with anti-aliasing: the
// renderer behind font atlases made from a family name.
#include <cstdint>
#include <memory>
#include <string>

#include "resources/font.h"

namespace vorlan {

struct SystemFontMatch {
  std::string Family;  // UTF-8, the family actually used
  std::string File;
};

// The installed font closest to `name` (Windows-1252) in the given style,
// at `size` points on a 96 dots-per-inch screen. Bold or italic are
// synthesised when the family has no such face. Null when no font at all is
// installed or the match cannot be opened.
std::unique_ptr<GlyphRasterizer> OpenSystemFont(const std::string& name, int32_t size, bool bold, bool italic,
                                                SystemFontMatch* match = nullptr);

}  // namespace vorlan
