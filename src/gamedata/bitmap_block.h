#pragma once
// Bitmaps stored in game data: a boolean "exists", then a compressed block
// holding a Windows BMP file. The BMP codec is our own (RLE included).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "gamedata/stream.h"
#include "graphics/bitmap32.h"

namespace vorlan {

// None when "exists" is false or the image does not decode; the block is
// consumed either way. Stream errors (cut-short data, bad zlib) propagate.
std::optional<TBitmap32> ReadBitmap(CStream& stream);
// Writes "exists" and, for an image, the compressed BMP.
void WriteBitmap(CStream& stream, const std::optional<TBitmap32>& image);

// Decodes a BMP file (1, 4, 8, 16, 24, 32 bits; RLE4, RLE8, bit fields;
// bottom-up and top-down). False, leaving `out` untouched, on any fault.
bool DecodeBmp(const uint8_t* data, size_t size, TBitmap32& out);
// Encodes as an uncompressed 32-bit BMP with alpha, bottom-up.
std::vector<uint8_t> EncodeBmp(const TBitmap32& image);

}  // namespace vorlan
