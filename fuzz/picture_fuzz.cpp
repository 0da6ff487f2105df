// Any bytes as a picture file, through every loader a game reaches at run
// time: the picture decoders (PNG, BMP, GIF with its frames, JPEG), the
// sprite loader that cuts strips, the background loader, and the sprite and
// background files. The first byte picks the loader and its options. Each
// must load or fail; never a crash, a hang, or memory beyond its caps.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "resources/background.h"
#include "resources/image_files.h"
#include "resources/sprite.h"
#include "resources/sprite_edit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;
  switch (choice % 5) {
    case 0: {
      TBitmap32 image;
      if (DecodePicture(data, size, image) && (image.Width() < 1 || image.Height() < 1)) __builtin_trap();
      std::vector<TBitmap32> frames;
      DecodeGifFrames(data, size, frames);
      break;
    }
    case 1: {
      CSprite sprite;
      const std::string path = fuzz::InputFile("picture", data, size);
      LoadSpriteImage(sprite, path, (choice & 8) != 0, (choice >> 4) % 8, (choice & 16) != 0, (choice & 32) != 0,
                      0, 0);
      break;
    }
    case 2: {
      CBackground background;
      background.LoadImageFile(fuzz::InputFile("picture", data, size), (choice & 8) != 0, (choice & 16) != 0);
      break;
    }
    case 3: {
      CSprite sprite;
      LoadSpriteFile(fuzz::InputFile("sprite", data, size), sprite);
      break;
    }
    default: {
      CBackground background;
      LoadBackgroundFile(fuzz::InputFile("background", data, size), background);
      break;
    }
  }
  return 0;
}
