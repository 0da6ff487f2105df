/*
 * Decodes picture bytes held in memory into TBitmap32 images. DecodePicture chooses the decoder
 * from the leading bytes, not from a file name, and tries BMP when no signature matches;
 * DecodeGifFrames keeps the whole animation. The two Load functions read a file and hand its bytes
 * to these. The JPEG and GIF decoders work on local data and move it out only on success, so a
 * false return leaves the caller's images alone, and both hold declared sizes to kMaxBitmapPixels
 * before allocating the picture.
 */
#include "resources/image_files.h"

#include <gif_lib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h expects the standard headers above.
#include <jpeglib.h>
#include <jerror.h>

#include "gamedata/bitmap_block.h"
#include "gamedata/stream.h"
#include "graphics/png_io.h"

namespace vorlan {

namespace {

// --- JPEG ---------------------------------------------------------------

struct JpegError {
  // Must stay the first member: libjpeg hands back a pointer to the manager, and the handlers cast
  // it to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool ended_early = false;
};

void JpegFail(j_common_ptr info) {
  // libjpeg requires that this handler does not return, and its default one exits the process. The
  // jump lands at the setjmp in DecodeJpeg instead.
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
// libjpeg pads a file that ends early with grey rows; such a file has not
// proven the size its header declares.
void JpegQuiet(j_common_ptr info, int level) {
  // Level -1 marks a warning. Other warnings are dropped without output and decoding goes on; only
  // the early end of data is remembered.
  if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->ended_early = true;
}

// Every 8x8 block of the full-size component costs at least one bit of
// Huffman-coded data, so an honest header declares at most 512 pixels per
// byte of the file. Arithmetic coding can go below a bit per block; it is
// rare and held to a looser bound. Either keeps a tiny file from making the
// decoder allocate for a huge picture (progressive files are buffered whole
// before any data is read).
constexpr int64_t kJpegPixelsPerByte = 512;
constexpr int64_t kJpegArithmeticPixelsPerByte = 16384;

// A 1000-byte Huffman-coded file may declare 512,000 pixels, so 800 x 600 (480,000) passes and
// 1024 x 768 (786,432) does not.
bool JpegSizeAllowed(const jpeg_decompress_struct& info, size_t file_size) {
  const int64_t pixels = int64_t{info.image_width} * info.image_height;
  const int64_t per_byte = info.arith_code ? kJpegArithmeticPixelsPerByte : kJpegPixelsPerByte;
  return info.image_width >= 1 && info.image_height >= 1 && pixels <= kMaxBitmapPixels &&
         pixels <= static_cast<int64_t>(file_size) * per_byte;
}

// Every object with a destructor lives before the jump point, so the long
// jump of a damaged file skips nothing that needs freeing besides libjpeg's
// own state, which jpeg_destroy_decompress frees.
bool DecodeJpeg(const uint8_t* data, size_t size, TBitmap32& out) {
  jpeg_decompress_struct info;
  JpegError error;
  std::vector<uint8_t> row;
  std::vector<uint32_t> pixels;
  TBitmap32 image;
  info.err = jpeg_std_error(&error.manager);
  // Set after jpeg_std_error, which fills in the default handlers and would overwrite these.
  error.manager.error_exit = JpegFail;
  error.manager.emit_message = JpegQuiet;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Has to follow jpeg_read_header, which sets the default output format, and precede
  // jpeg_start_decompress, which acts on it. The row buffer and the pixel loop count on three
  // bytes per pixel.
  info.out_color_space = JCS_RGB;
  if (!JpegSizeAllowed(info, size)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  const int32_t w = static_cast<int32_t>(info.output_width), h = static_cast<int32_t>(info.output_height);
  row.resize(size_t(w) * 3);
  // The picture grows as rows arrive, so memory follows the data.
  while (info.output_scanline < info.output_height && !error.ended_early) {
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    for (int32_t x = 0; x < w; ++x)
      pixels.push_back(0xFF000000u | uint32_t(row[size_t(x) * 3]) << 16 | uint32_t(row[size_t(x) * 3 + 1]) << 8 |
                       row[size_t(x) * 3 + 2]);
  }
  // Catches padded files as well as a loop that stopped before the last row.
  if (error.ended_early || pixels.size() != size_t(w) * size_t(h)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  image.SetSize(w, h);
  std::copy(pixels.begin(), pixels.end(), image.Pixels());
  out = std::move(image);
  return true;
}

// --- GIF ----------------------------------------------------------------

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadGifBytes(GifFileType* gif, GifByteType* buffer, int length) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  // pos never exceeds size, so the subtraction cannot wrap. At the end of the data fewer bytes
  // than asked for are returned, which giflib takes as a read error.
  size_t n = std::min(static_cast<size_t>(std::max(length, 0)), r->size - r->pos);
  std::memcpy(buffer, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

// Closes the GIF on each return path of DecodeGif; the pointer is null when opening failed.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int error = 0;
    if (gif != nullptr) DGifCloseFile(gif, &error);
  }
};

// Draws the frames in order; `first_only` stops after the first.
bool DecodeGif(const uint8_t* data, size_t size, std::vector<TBitmap32>& frames, bool first_only) {
  MemoryReader reader{data, size, 0};
  int error = 0;
  GifCloser closer{DGifOpen(&reader, ReadGifBytes, &error)};
  GifFileType* gif = closer.gif;
  if (gif == nullptr) return false;
  const int32_t w = std::max<int32_t>(gif->SWidth, 1), h = std::max<int32_t>(gif->SHeight, 1);
  if (int64_t{w} * h > kMaxBitmapPixels) return false;
  TBitmap32 canvas(w, h);
  std::fill_n(canvas.Pixels(), size_t(w) * size_t(h), kGifCanvasPixel);
  std::vector<TBitmap32> out;
  int64_t pixels = 0;
  // Palette indices are 0..255, so -1 matches none of them and means that no colour is
  // transparent.
  int32_t transparent = -1;
  int32_t disposal = 0;
  std::vector<GifPixelType> raster;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
        // The packed byte holds the disposal method in bits 2 to 4 and the transparency flag in
        // bit 0: 0x09 gives disposal 2 with a transparent colour. ext[0] is the block's length,
        // which is why it is tested before ext[4] is read.
        disposal = (ext[1] >> 2) & 7;
        transparent = (ext[1] & 1) != 0 ? ext[4] : -1;
      }
      // The remaining sub-blocks must be consumed before the next record can be read.
      while (ext != nullptr)
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    const int64_t fw = desc.Width, fh = desc.Height;
    if (fw < 0 || fh < 0 || fw * fh > kMaxBitmapPixels) return false;
    // Counts a full canvas per frame, whatever the frame's own size, because a full canvas is
    // stored each time. Checked before the frame is decoded, so many tiny frames on a large screen
    // cannot pile up without limit.
    pixels += int64_t{w} * h;
    if (pixels > kMaxBitmapPixels) return false;
    raster.assign(size_t(fw * fh), 0);
    if (desc.Interlace) {
      // Interlaced rows arrive in four passes; for eight rows the order is 0, 4, 2, 6, 1, 3, 5, 7.
      // Each is written straight to its final place in the raster.
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int64_t y = kStart[pass]; y < fh; y += kStep[pass])
          if (DGifGetLine(gif, raster.data() + y * fw, static_cast<int>(fw)) == GIF_ERROR) return false;
    } else {
      for (int64_t y = 0; y < fh; ++y)
        if (DGifGetLine(gif, raster.data() + y * fw, static_cast<int>(fw)) == GIF_ERROR) return false;
    }
    // A frame's own palette takes precedence over the shared one. Both may be absent.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    for (int64_t y = 0; y < fh; ++y) {
      const int64_t cy = desc.Top + y;
      // A frame may reach outside the screen; the parts that do are skipped.
      if (cy < 0 || cy >= h) continue;
      for (int64_t x = 0; x < fw; ++x) {
        const int64_t cx = desc.Left + x;
        if (cx < 0 || cx >= w) continue;
        const int32_t index = raster[size_t(y * fw + x)];
        // The canvas keeps what it had, so earlier content shows through.
        if (index == transparent) continue;
        uint32_t pixel = 0xFF000000u;
        // An index beyond the palette, or no palette at all, leaves the pixel opaque black.
        if (map != nullptr && index < map->ColorCount) {
          const GifColorType& c = map->Colors[index];
          pixel |= uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
        }
        canvas.At(static_cast<int32_t>(cx), static_cast<int32_t>(cy)) = pixel;
      }
    }
    // Stores a copy of the whole canvas, so each result is a complete picture and not just the
    // changed area.
    out.push_back(canvas);
    if (first_only) break;
    // Disposal 1 keeps the canvas for the next frame to draw over; every other value, 0 included,
    // clears all of it. This has to wait until the copy above is made.
    if (disposal != 1) std::fill_n(canvas.Pixels(), size_t(w) * size_t(h), kGifCanvasPixel);
    // A graphics control extension applies only to the image that follows it.
    transparent = -1;
    disposal = 0;
  }
  frames = std::move(out);
  return true;
}

}  // namespace

// Only the name's letters are lowered, so ext must be given in lower case: "A.PNG" matches ".png"
// but not ".PNG".
bool HasExtension(const std::string& name, const char* ext) {
  const size_t n = std::strlen(ext);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[name.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

bool DecodePicture(const uint8_t* data, size_t size, TBitmap32& out) {
  auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
  TBitmap32 image;
  bool ok = false;
  if (starts("\x89PNG", 4)) {
    ok = DecodePng(data, size, image);
  } else if (starts("\xFF\xD8", 2)) {
    ok = DecodeJpeg(data, size, image);
  } else if (starts("GIF8", 4)) {
    std::vector<TBitmap32> frames;
    // DecodeGif also succeeds for a GIF without images, so the list is checked before its first
    // element is taken.
    ok = DecodeGif(data, size, frames, true) && !frames.empty();
    if (ok) image = std::move(frames[0]);
  } else {
    ok = DecodeBmp(data, size, image);
  }
  if (!ok) return false;
  image.OpaqueIfNoAlpha();
  out = std::move(image);
  return true;
}

// True can come with an empty list, when the GIF holds no image. Unlike DecodePicture, this leaves
// the alpha as the decoder set it.
bool DecodeGifFrames(const uint8_t* data, size_t size, std::vector<TBitmap32>& frames) {
  return DecodeGif(data, size, frames, false);
}

bool LoadPictureFile(const std::string& path, TBitmap32& out) {
  CStream file;
  if (!file.LoadFromFile(path)) return false;
  // The decoders read directly from the stream's buffer, so file has to outlive this call.
  return DecodePicture(file.Data(), file.Size(), out);
}

bool LoadGifFrames(const std::string& path, std::vector<TBitmap32>& frames) {
  CStream file;
  if (!file.LoadFromFile(path)) return false;
  return DecodeGifFrames(file.Data(), file.Size(), frames);
}

}  // namespace vorlan
