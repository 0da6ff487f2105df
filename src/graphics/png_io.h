#pragma once
// PNG files: reading any PNG into a TBitmap32, and writing the one fixed
// layout the runner produces (8-bit RGBA, one IDAT, no filtering).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan {

// Any colour type, bit depth, interlacing or tRNS chunk becomes 8-bit RGBA:
// palette and grey pictures are expanded, 16-bit samples scaled, pictures
// without alpha made opaque. No gamma correction. False (out untouched) on
// damaged data or a picture above kMaxBitmapPixels. Never throws.
bool DecodePng(const uint8_t* data, size_t size, TBitmap32& out);
bool LoadPng(const std::string& path, TBitmap32& out);

// Signature, IHDR (8-bit, colour type 6, no interlace), one IDAT holding the
// zlib stream (default level) of the rows from the top, each a filter byte 0
// and R, G, B, A per pixel, then IEND. Deterministic. Empty for an empty
// image, which PNG cannot hold.
std::vector<uint8_t> EncodePng(const TBitmap32& image);
// False when the image is empty or the file cannot be written.
bool SavePng(const std::string& path, const TBitmap32& image);

}  // namespace vorlan
