#pragma once
// Small lossless videos made with libav for the video splash tests.
#include <string>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan::test {

// The frames (all of one size) at `fps` frames per second, FFV1 in a
// Matroska file. False when libav could not write it.
// With `toneSeconds` above 0, a sound track of a 440 Hz tone that long
// (16-bit mono PCM at 22,050 Hz) goes with the pictures.
bool WriteTestVideo(const std::string& path, const std::vector<TBitmap32>& frames, int fps,
                    double toneSeconds = 0);

}  // namespace vorlan::test
