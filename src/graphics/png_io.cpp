/*
 * Converts between PNG data and TBitmap32 pixels, reading with libpng and writing the chunks by
 * hand with zlib. DecodePng feeds libpng from memory, has ReadRgba bring the picture to 8-bit
 * RGBA, and packs that into 32-bit pixels. EncodePng goes the other way, from pixels to filtered
 * rows, to one compressed stream, to chunks. LoadPng and SavePng add the file access around these
 * two.
 */
#include "graphics/png_io.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "gamedata/stream.h"

namespace vorlan {

namespace {

// Borrows the caller's bytes. The rule pos <= size must hold, as ReadFromMemory subtracts the two
// as unsigned numbers.
struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
  // Comparing with what is left avoids an overflow in pos + count. With size 100 and pos 90, a
  // request for 11 bytes fails; png_error does not return, so the copy is not reached.
  if (count > src->size - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

// libpng reports to stderr by default; a failed load is reported by the caller.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

struct ReadHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Covers each way out of DecodePng, including a failure before info was made, when it is still
  // null.
  ~ReadHandles() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Everything that can long-jump runs in here. The objects with destructors
// belong to the caller, so the jump back to the setjmp below crosses only
// libpng's own frames and ReadFromMemory. The locals are not read after a
// jump.
bool ReadRgba(png_structp png, png_infop info, std::vector<uint8_t>& rgba,
              std::vector<png_bytep>& rows, uint32_t& width, uint32_t& height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. The test
  // comes before the buffers are sized from the header's numbers.
  if (w < 1 || h < 1 || uint64_t{w} * h > static_cast<uint64_t>(kMaxBitmapPixels)) return false;
  png_set_expand(png);  // palette to RGB, small grey to 8 bits, tRNS to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  // Opaque alpha is added only when the picture has neither an alpha channel nor a tRNS chunk,
  // which png_set_expand already turns into alpha.
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the requested conversions to info, so the checks below see the output format, not the
  // file's.
  png_read_update_info(png, info);
  // The row pointers below assume exactly four bytes per pixel; any other row size would make
  // libpng write outside its row.
  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
      png_get_rowbytes(png, info) != size_t{w} * 4)
    return false;
  rgba.resize(size_t{w} * h * 4);
  rows.resize(h);
  // The pointers lead into rgba, which must not be resized from here on.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + size_t{y} * w * 4;
  png_read_image(png, rows.data());
  width = w;
  height = h;
  return true;
}

void PutU32BE(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  PutU32BE(out, static_cast<uint32_t>(size));
  // Marks where the type begins: the checksum covers type and data but not the length, and the
  // length counts the data alone.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, out.data() + start, out.size() - start);
  PutU32BE(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, TBitmap32& out) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  try {
    ReadHandles handles;
    handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!handles.png) return false;
    handles.info = png_create_info_struct(handles.png);
    if (!handles.info) return false;
    MemorySource source{data, size, 0};
    png_set_read_fn(handles.png, &source, ReadFromMemory);
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    uint32_t w = 0, h = 0;
    if (!ReadRgba(handles.png, handles.info, rgba, rows, w, h)) return false;
    // Filled apart and moved to out only at the end, so a failed allocation leaves the caller's
    // picture as it was.
    TBitmap32 image(static_cast<int32_t>(w), static_cast<int32_t>(h));
    uint32_t* dst = image.Pixels();
    for (size_t i = 0; i < size_t{w} * h; ++i) {
      const uint8_t* p = rgba.data() + 4 * i;
      // Packs alpha highest, then red, green and blue: the bytes 10 20 30 FF (hex) become
      // 0xFF102030. EncodePng undoes this.
      dst[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    out = std::move(image);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool LoadPng(const std::string& path, TBitmap32& out) {
  CStream file;
  if (!file.LoadFromFile(path)) return false;
  return DecodePng(file.Data(), file.Size(), out);
}

std::vector<uint8_t> EncodePng(const TBitmap32& image) {
  if (image.Empty()) return {};
  try {
    const size_t w = static_cast<size_t>(image.Width());
    const size_t h = static_cast<size_t>(image.Height());
    std::vector<uint8_t> raw;
    // One filter byte plus four bytes per pixel for each row: a 2 by 2 picture needs 2 * (1 + 8) =
    // 18 bytes.
    raw.reserve(h * (1 + 4 * w));
    for (size_t y = 0; y < h; ++y) {
      raw.push_back(0);  // filter: none
      const uint32_t* row = image.Row(static_cast<int32_t>(y));
      for (size_t x = 0; x < w; ++x) {
        uint32_t p = row[x];
        raw.push_back(uint8_t(p >> 16));
        raw.push_back(uint8_t(p >> 8));
        raw.push_back(uint8_t(p));
        raw.push_back(uint8_t(p >> 24));
      }
    }
    // Holds the room available going into compress2 and the bytes used coming out. The vector
    // keeps its larger size, so the IDAT chunk must take packed_size and not packed.size().
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    // PNG limits a chunk's length to 2^31 - 1, and all the data goes into a single IDAT, so a
    // longer stream is refused.
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK ||
        packed_size > 0x7FFFFFFFu)
      return {};

    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    PutU32BE(ihdr, static_cast<uint32_t>(w));
    PutU32BE(ihdr, static_cast<uint32_t>(h));
    // These five bytes follow the two 4-byte sizes and bring the header to its fixed 13 bytes.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // depth, RGBA, compression, filter, interlace
    PutChunk(out, "IHDR", ihdr.data(), ihdr.size());
    PutChunk(out, "IDAT", packed.data(), packed_size);
    PutChunk(out, "IEND", nullptr, 0);
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool SavePng(const std::string& path, const TBitmap32& image) {
  std::vector<uint8_t> bytes = EncodePng(image);
  // Stops before the file is touched, both for an empty picture and for one that could not be
  // encoded.
  if (bytes.empty()) return false;
  return CStream(std::move(bytes)).SaveToFile(path);
}

}  // namespace vorlan
