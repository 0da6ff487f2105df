// Picture files games load at run time: animated GIF frames on their
// canvas, JPEG, damaged files, and stretching appended images.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "resources/image_files.h"
#include "resources/sprite_edit.h"

namespace vorlan {
namespace {

// Builds picture files on disk and checks that they load as frames, still pictures and sprite
// images, and that a damaged file leaves its target as it was. The inputs are written with the GIF
// and JPEG libraries or as raw bytes and then read back by path. The file tests share one folder,
// created on the first call of Folder(), so they have to use different file names. The stretching
// test works in memory alone.
std::string Folder() {
  static const std::string dir = [] {
    std::string d = ::testing::TempDir() + "vorlan_image_files";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// left and top place the frame on the canvas, and pixels holds width * height colour indices, row
// by row.
struct GifFrame {
  int left, top, width, height;
  std::vector<GifPixelType> pixels;
  int disposal;     // -1: no graphic control extension
  int transparent;  // -1: none
};

// Colours 0 black, 1 red, 2 green, 3 blue.
void WriteGif(const std::string& path, int width, int height, const std::vector<GifFrame>& frames) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  // A fatal check returns from the function it stands in, which is why WriteGif has to return
  // void.
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  for (const GifFrame& f : frames) {
    if (f.disposal >= 0) {
      // Bit 0 of the first byte says that a transparent index is given, and the disposal method
      // starts at bit 2: disposal 2 with a transparent colour gives 2 * 4 + 1 = 9. The two zero
      // bytes are the delay.
      GifByteType ext[4] = {static_cast<GifByteType>(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)), 0, 0,
                            static_cast<GifByteType>(f.transparent >= 0 ? f.transparent : 0)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
    // EGifPutLine takes a pointer to writable pixels, so the lines are written from a copy of the
    // const frame.
    std::vector<GifPixelType> pixels = f.pixels;
    for (int y = 0; y < f.height; ++y) EGifPutLine(gif, pixels.data() + y * f.width, f.width);
  }
  EGifCloseFile(gif, &error);
  // The library keeps its own copy of the map, so this one is freed separately.
  GifFreeMapObject(map);
}

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

TEST(GifFrames, DrawnOnTheCanvasAsTheyAskToBeKept) {
  const std::string path = Folder() + "/anim.gif";
  WriteGif(path, 4, 2,
           {{0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}, 1, -1},  // kept
            {1, 1, 2, 1, {2, 0}, 2, 0},                     // green, then a transparent pixel
            {0, 0, 1, 1, {3}, -1, -1}});                    // on a fresh canvas
  std::vector<TBitmap32> frames;
  ASSERT_TRUE(LoadGifFrames(path, frames));
  ASSERT_EQ(frames.size(), 3u);
  for (const TBitmap32& f : frames) {
    EXPECT_EQ(f.Width(), 4);
    EXPECT_EQ(f.Height(), 2);
  }
  EXPECT_EQ(frames[0].At(3, 1), kRed);
  EXPECT_EQ(frames[1].At(1, 1), kGreen);
  // The second pixel of frame 1 is transparent, so the red that frame 0 left there shows through.
  EXPECT_EQ(frames[1].At(2, 1), kRed);
  EXPECT_EQ(frames[1].At(0, 0), kRed);
  EXPECT_EQ(frames[2].At(0, 0), kBlue);
  // Frame 1 asks for disposal 2, so its green is gone by the time frame 2 is drawn, and frame 2
  // itself covers only (0, 0).
  EXPECT_EQ(frames[2].At(1, 1), kGifCanvasPixel);

  // As a sprite: one image per frame, the canvas colour in the bottom-left
  // corner removed as background.
  CSprite sprite;
  ASSERT_TRUE(LoadSpriteImage(sprite, path, true, 1, true, false, 1, 2));
  EXPECT_EQ(sprite.ImageCount(), 3);
  EXPECT_EQ(sprite.XOrigin, 1);
  EXPECT_EQ(sprite.Images[2].At(0, 0), kBlue);
  EXPECT_EQ(sprite.Images[2].At(3, 1) >> 24, 0u);
  // Read as a still picture, a GIF is its first frame.
  TBitmap32 still;
  ASSERT_TRUE(LoadPictureFile(path, still));
  EXPECT_EQ(still, frames[0]);
}

TEST(PictureFiles, JpegDecodesOpaque) {
  const std::string path = Folder() + "/grey.jpg";
  {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_stdio_dest(&info, f);
    info.image_width = 8;
    info.image_height = 6;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // This call derives its settings from in_color_space, so that has to be set first; the quality
    // comes after it because the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(8 * 3, 128);
    // The same grey row is written each time; jpeg_write_scanlines advances next_scanline, which
    // ends the loop.
    while (info.next_scanline < info.image_height) {
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The library does not close the file. Closing it here also flushes it before LoadPictureFile
    // opens the same path.
    std::fclose(f);
  }
  TBitmap32 image;
  ASSERT_TRUE(LoadPictureFile(path, image));
  EXPECT_EQ(image.Width(), 8);
  EXPECT_EQ(image.Height(), 6);
  const uint32_t p = image.At(4, 3);
  EXPECT_EQ(p >> 24, 255u);
  // JPEG is lossy, so the grey may be off by 2, while alpha above must be exact.
  EXPECT_NEAR(double((p >> 8) & 0xFF), 128, 2);
}

// Cut-short files of every format fail and leave the target alone.
TEST(PictureFiles, DamagedFilesFail) {
  const std::string gif = Folder() + "/cut.gif";
  WriteGif(gif, 4, 2, {{0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}, -1, -1}});
  // The whole file is read into memory first, because the cut.gif case later overwrites the same
  // path with its first half.
  std::vector<char> bytes(std::filesystem::file_size(gif));
  std::FILE* f = std::fopen(gif.c_str(), "rb");
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  struct Damaged {
    const char* name;
    std::string bytes;
  };
  // The lengths are given explicitly because some of the contents include zero bytes, which would
  // end a plain string literal early. huge.gif is complete but announces a screen of 65535 by
  // 65535 and holds no frame.
  const Damaged cases[] = {
      {"cut.gif", std::string(bytes.data(), bytes.size() / 2)},
      {"cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)},
      {"cut.png", std::string("\x89PNG\r\n\x1a\n", 8)},
      {"cut.bmp", std::string("BM\x10\x00", 4)},
      {"huge.gif", std::string("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00;", 14)},
  };
  for (const Damaged& c : cases) {
    const std::string path = Folder() + "/" + c.name;
    f = std::fopen(path.c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    // The lone pixel of 7 serves as a marker: a failed load must not resize, clear or replace the
    // image.
    TBitmap32 image(1, 1);
    image.At(0, 0) = 7;
    EXPECT_FALSE(LoadPictureFile(path, image)) << c.name;
    EXPECT_EQ(image.At(0, 0), 7u) << c.name;
    std::vector<TBitmap32> frames(1);
    // Only contents that begin with the GIF signature go through the frame loader; the other
    // loaders get all the cases.
    if (c.bytes.rfind("GIF", 0) == 0) {
      EXPECT_FALSE(LoadGifFrames(path, frames)) << c.name;
      EXPECT_EQ(frames.size(), 1u);
    }
    CSprite sprite;
    sprite.Images.push_back(TBitmap32(3, 3));
    EXPECT_FALSE(LoadSpriteImage(sprite, path, c.bytes.rfind("GIF", 0) == 0, 1, false, false, 0, 0)) << c.name;
    EXPECT_EQ(sprite.Width(), 3) << c.name;
  }
}

TEST(StretchImage, SamplesIgnoreTransparentPixels) {
  TBitmap32 image(2, 1);
  image.At(0, 0) = 0xFF0000FFu;  // opaque blue
  image.At(1, 0) = 0x00FF0000u;  // transparent red
  TBitmap32 near = image;
  StretchImage(near, 4, 2, 1);
  EXPECT_EQ(near.At(1, 1), 0xFF0000FFu);
  // Pixel (2, 0) falls on the transparent half and becomes 0 altogether, so its hidden red is
  // dropped too.
  EXPECT_EQ(near.At(2, 0), 0u);
  // Two by two samples of a shrunk image, half of them transparent: those
  // count as zero.
  TBitmap32 wide(4, 1);
  wide.At(0, 0) = 0xFF0000FFu;
  StretchImage(wide, 1, 1, 2);
  // Two of the four samples hit the blue pixel, so alpha and blue are both 2 * 255 / 4 = 127.5,
  // rounded to 0x80.
  EXPECT_EQ(wide.At(0, 0), 0x80000080u);
  TBitmap32 same = image;
  // A target width of 0 leaves the image unchanged.
  StretchImage(same, 0, 5, 1);
  EXPECT_EQ(same, image);
}

}  // namespace
}  // namespace vorlan
