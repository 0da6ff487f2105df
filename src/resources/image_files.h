#pragma once
// Picture files games load at run time: PNG, BMP, JPEG and GIF, told apart
// by their contents, and the frames of an animated GIF as a canvas shows
// them one after another.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan {

// The colour (red 64, green 128, blue 0) the canvas of an animated picture
// starts with and returns to between frames, as an opaque pixel.
inline constexpr uint32_t kGifCanvasPixel = 0xFF408000u;

// Any of the four formats (a GIF gives its first frame on the canvas).
// Pictures without alpha come out opaque. False, `out` untouched, when the
// file is missing, unknown or damaged, or holds more than kMaxBitmapPixels.
bool LoadPictureFile(const std::string& path, TBitmap32& out);
// The same for a picture already in memory.
bool DecodePicture(const uint8_t* data, size_t size, TBitmap32& out);

// Each frame of a GIF drawn at its place on a canvas of the picture's size
// (at least 1 x 1) filled with kGifCanvasPixel; transparent pixels leave
// the canvas as it was, and the canvas is filled again after every frame
// that does not ask to be kept (disposal method 1). False on any fault,
// `frames` untouched.
bool LoadGifFrames(const std::string& path, std::vector<TBitmap32>& frames);
bool DecodeGifFrames(const uint8_t* data, size_t size, std::vector<TBitmap32>& frames);

// True when the name's extension is `ext` (".gif", ".png"), without regard
// to letter case.
bool HasExtension(const std::string& name, const char* ext);

}  // namespace vorlan
