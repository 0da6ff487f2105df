#pragma once
// Small lossless videos made with libav for the video splash tests.
#include <string>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan::test {

// The frames (all of one size) at `fps` frames per second, FFV1 in a
// Matroska file. False when libav could not write it.
bool WriteTestVideo(const std::string& path, const std::vector<TBitmap32>& frames, int fps);

}  // namespace vorlan::test
