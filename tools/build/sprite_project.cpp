/*
 * Turns the sprite entries of a project manifest into CSprite objects and back. On reading, the
 * pictures are loaded first, then their transparency is prepared, and last the masks are either
 * built from those images or taken from stored pictures. On writing, the frames go to PNG files
 * and FindMaskParams searches for settings whose rebuilt masks equal the ones the sprite holds;
 * when it finds none, the masks are written as pictures with their sizes and boxes. Both
 * directions must agree on how many masks a sprite needs and on how images and masks without
 * pixels are written down.
 */
#include "build/sprite_project.h"

#include <algorithm>
#include <cstdint>

#include "graphics/transparency.h"

namespace vorlan::builder {

namespace {

// A manual box has no name here, because the manifest gives it as an array of four numbers; that
// is how ReadMask tells it from the named kinds.
const std::vector<const char*> kBoxKinds = {"automatic", "full"};
const std::vector<const char*> kShapes = {"precise", "rectangle", "ellipse", "diamond"};

// Mask pictures: opaque white where solid, transparent elsewhere. Read back,
// a pixel is solid when its alpha is at least half.
constexpr uint32_t kSolidPixel = 0xFFFFFFFFu;

// Cuts the strip into equal frames from left to right. `frames` must be at least 1, which the
// range check in ReadOneSprite ensures. The division rounds down and the columns left over at the
// right are ignored: a strip 100 pixels wide with 3 frames gives frames 33 wide, starting at
// columns 0, 33 and 66, and column 99 belongs to none.
std::vector<TBitmap32> StripFrames(const TBitmap32& strip, int32_t frames, const std::string& at) {
  int32_t fw = strip.Width() / frames;
  if (fw < 1)
    ManifestError(at, "the strip is " + std::to_string(strip.Width()) + " pixels wide, too narrow for " +
                          std::to_string(frames) + " frames");
  std::vector<TBitmap32> images;
  for (int32_t i = 0; i < frames; ++i) {
    TBitmap32 frame(fw, strip.Height());
    for (int32_t y = 0; y < strip.Height(); ++y)
      std::copy_n(strip.Row(y) + size_t(i) * size_t(fw), fw, frame.Row(y));
    images.push_back(std::move(frame));
  }
  return images;
}

TMask MaskFromPicture(const TBitmap32& picture) {
  TMask mask;
  mask.Resize(picture.Width(), picture.Height());
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) mask.Set(x, y, (picture.At(x, y) >> 24) >= 128);
  return mask;
}

// The counterpart of MaskFromPicture: solid pixels get alpha 255 and the others 0, on either side
// of the limit of 128, so a stored mask reads back with the same bits.
TBitmap32 PictureFromMask(const TMask& mask) {
  TBitmap32 picture(mask.Width, mask.Height);
  for (int32_t y = 0; y < mask.Height; ++y)
    for (int32_t x = 0; x < mask.Width; ++x) picture.At(x, y) = mask.Solid(x, y) ? kSolidPixel : 0;
  return picture;
}

// The order is left, top, right, bottom, the same as in BoxJson. CandidateTolerances counts the
// right and bottom edges as part of the box, so [0, 0, 31, 31] covers 32 x 32 pixels.
TBox AsBox(const Json& value, const std::string& path) {
  std::vector<int32_t> v = AsInt32List(value, path, 4);
  return {v[0], v[1], v[2], v[3]};
}

Json BoxJson(const TBox& box) { return Json::array({box.Left, box.Top, box.Right, box.Bottom}); }

void ReadStoredMasks(const Json& value, const std::string& path, ResourceReadContext& ctx, CSprite& sprite) {
  const Json& list = ExpectArray(value, path);
  // The images and SeparateMasks must be set before this runs, since they decide the count. With 4
  // images the list needs 4 separate masks or 1 shared one; without images it must be empty.
  size_t want = sprite.Images.empty() ? 0 : sprite.SeparateMasks ? sprite.Images.size() : 1;
  if (list.size() != want)
    ManifestError(path, "expected " + std::to_string(want) + " masks (" +
                            (sprite.SeparateMasks ? "one per image" : "one shared mask") + "), found " +
                            std::to_string(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    std::string at = ElementPath(path, i);
    ExpectObject(list[i], at);
    ExpectKnownKeys(list[i], {"size", "box", "file"}, at);
    std::vector<int32_t> size = AsInt32List(Required(list[i], "size", at), FieldPath(at, "size"), 2);
    // Zero is allowed: a mask may have a size but no pixels, such as 0 x 5. Such an entry takes
    // the else branch below and must not name a picture.
    if (size[0] < 0 || size[1] < 0) ManifestError(FieldPath(at, "size"), "a size cannot be negative");
    TMask mask;
    const Json* file = Member(list[i], "file");
    if (size[0] > 0 && size[1] > 0) {
      if (!file || file->is_null()) ManifestError(FieldPath(at, "file"), "missing: the mask has pixels");
      // The size is given twice, in the entry and by the picture, and the two must agree, so a
      // picture that was resized by hand is reported instead of changing the mask.
      mask = MaskFromPicture(ctx.Png(*file, FieldPath(at, "file")));
      if (mask.Width != size[0] || mask.Height != size[1])
        ManifestError(FieldPath(at, "file"), "the picture is " + std::to_string(mask.Width) + " x " +
                                                 std::to_string(mask.Height) + ", the size says " +
                                                 std::to_string(size[0]) + " x " + std::to_string(size[1]));
    } else {
      if (file && !file->is_null()) ManifestError(FieldPath(at, "file"), "a mask without pixels has no picture");
      mask.Resize(size[0], size[1]);
    }
    // Comes after both branches, because assigning the mask from the picture replaces the whole
    // object and would lose a box set earlier. The box is taken as written, not measured from the
    // solid pixels.
    mask.SetBox(AsBox(Required(list[i], "box", at), FieldPath(at, "box")));
    sprite.Masks.push_back(std::move(mask));
  }
  // Needs the complete list of masks, so it has to stay behind the loop.
  sprite.ComputeSpriteBox();
}

// `value` may be null: an entry without "mask" gets one shared mask built with the default
// MaskParams. Otherwise "stored" excludes the build settings, and only "separate" goes with either
// form.
void ReadMask(const Json* value, const std::string& path, ResourceReadContext& ctx, CSprite& sprite) {
  MaskParams params;
  bool separate = false;
  if (value) {
    ExpectObject(*value, path);
    ExpectKnownKeys(*value, {"separate", "bbox", "shape", "tolerance", "stored"}, path);
    if (const Json* v = Member(*value, "separate")) separate = AsBool(*v, FieldPath(path, "separate"));
    if (const Json* stored = Member(*value, "stored")) {
      for (const char* key : {"bbox", "shape", "tolerance"})
        if (Member(*value, key)) ManifestError(FieldPath(path, key), "stored masks are not built: leave this out");
      // Must come before the call below, which reads SeparateMasks to know how many masks to
      // expect.
      sprite.SeparateMasks = separate;
      ReadStoredMasks(*stored, FieldPath(path, "stored"), ctx, sprite);
      return;
    }
    if (const Json* v = Member(*value, "bbox")) {
      if (v->is_array()) {
        params.BoxKind = kBoxManual;
        params.ManualBox = AsBox(*v, FieldPath(path, "bbox"));
      } else {
        params.BoxKind = AsNamed(*v, FieldPath(path, "bbox"), kBoxKinds, false);
      }
    }
    if (const Json* v = Member(*value, "shape")) params.Shape = AsNamed(*v, FieldPath(path, "shape"), kShapes, false);
    if (const Json* v = Member(*value, "tolerance")) params.Tolerance = AsInt32In(*v, FieldPath(path, "tolerance"), 0, 255);
  }
  // Builds from the sprite's current images, so these must be final by now, transparency included.
  sprite.CreateMasks(separate, params);
}

void ReadOneSprite(const Json& e, const std::string& at, ResourceReadContext& ctx, CSprite& sprite) {
  if (const Json* v = Member(e, "origin")) {
    std::vector<int32_t> origin = AsInt32List(*v, FieldPath(at, "origin"), 2);
    sprite.XOrigin = origin[0];
    sprite.YOrigin = origin[1];
  }
  const Json* images = Member(e, "images");
  const Json* strip = Member(e, "strip");
  if (images && strip) ManifestError(at, "give either \"images\" or \"strip\", not both");
  if (Member(e, "frames") && !strip) ManifestError(FieldPath(at, "frames"), "belongs to a \"strip\"");
  if (images) {
    const Json& list = ExpectArray(*images, FieldPath(at, "images"));
    for (size_t i = 0; i < list.size(); ++i) {
      std::string path = ElementPath(FieldPath(at, "images"), i);
      // null stands for an image without pixels.
      sprite.Images.push_back(list[i].is_null() ? TBitmap32() : ctx.Png(list[i], path));
    }
  } else if (strip) {
    int32_t frames = 1;
    // The lower limit of 1 keeps StripFrames from dividing by zero. A strip without "frames" is a
    // single image.
    if (const Json* v = Member(e, "frames")) frames = AsInt32In(*v, FieldPath(at, "frames"), 1, 1 << 20);
    sprite.Images = StripFrames(ctx.Png(*strip, FieldPath(at, "strip")), frames, FieldPath(at, "strip"));
  }
  bool transparent = false, smooth = false;
  if (const Json* v = Member(e, "transparent")) transparent = AsBool(*v, FieldPath(at, "transparent"));
  if (const Json* v = Member(e, "smooth")) smooth = AsBool(*v, FieldPath(at, "smooth"));
  // Has to run before ReadMask: masks that are built depend on the alpha of the pixels, which must
  // be settled first.
  for (TBitmap32& image : sprite.Images) PrepareTransparency(image, transparent, smooth);
  ReadMask(Member(e, "mask"), FieldPath(at, "mask"), ctx, sprite);
  sprite.Textures.assign(sprite.Images.size(), -1);
}

// Candidate tolerances besides 0: the smallest that leaves every pixel the
// stored masks do not hold below it, measured over the mask bits (for
// precise shapes) and over the boxes (for the others). A tolerance that
// rebuilds the masks at all, rebuilds them at that smallest value too.
std::vector<int32_t> CandidateTolerances(const CSprite& sprite) {
  // Both maxima run over all images, as one tolerance serves the whole sprite. If the clear mask
  // bits cover alphas up to 40 and the pixels outside the box reach only 12, the result is {0, 40,
  // 12}.
  int32_t outside_bits = 0, outside_box = 0;
  for (int32_t i = 0; i < sprite.ImageCount(); ++i) {
    const TBitmap32& image = sprite.Images[size_t(i)];
    const TMask* mask = sprite.MaskFor(i);
    if (!mask) continue;
    for (int32_t y = 0; y < image.Height(); ++y)
      for (int32_t x = 0; x < image.Width(); ++x) {
        int32_t alpha = int32_t(image.At(x, y) >> 24);
        // Image and mask may differ in size. Solid is asked only about pixels inside the mask;
        // those beyond it can still count for the box below.
        bool in_area = x < mask->Width && y < mask->Height;
        if (in_area && !mask->Solid(x, y)) outside_bits = std::max(outside_bits, alpha);
        if (x < mask->Left || x > mask->Right || y < mask->Top || y > mask->Bottom)
          outside_box = std::max(outside_box, alpha);
      }
  }
  std::vector<int32_t> out = {0};
  for (int32_t t : {outside_bits, outside_box})
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  return out;
}

}  // namespace

std::optional<MaskParams> FindMaskParams(const CSprite& sprite) {
  // Without images there is nothing to compare: no masks means the defaults will do, while masks
  // without images cannot be rebuilt.
  if (sprite.Images.empty()) return sprite.Masks.empty() ? std::optional<MaskParams>(MaskParams()) : std::nullopt;
  // The record holds one mask per image or one in all; a sprite made in
  // memory with another number can only be written as stored masks.
  if (sprite.Masks.size() != (sprite.SeparateMasks ? sprite.Images.size() : 1)) return std::nullopt;
  std::vector<int32_t> tolerances = CandidateTolerances(sprite);
  // A scratch sprite that shares no state with the one passed in, so CreateMasks can overwrite its
  // masks on each try.
  CSprite rebuilt;
  rebuilt.Images = sprite.Images;
  // The first match is returned, so the loop order decides between settings that give equal masks:
  // precise shapes come before the others, automatic boxes first among the kinds, and tolerance 0
  // before the measured values.
  for (int32_t shape = kShapePrecise; shape <= kShapeDiamond; ++shape) {
    for (int32_t kind = kBoxAutomatic; kind <= kBoxManual; ++kind) {
      for (int32_t tolerance : tolerances) {
        // The tolerance only matters to precise shapes and automatic boxes.
        if (tolerance != 0 && shape != kShapePrecise && kind != kBoxAutomatic) continue;
        // The sprite's own box is the only manual box tried.
        MaskParams params{kind, shape, tolerance, sprite.BBox()};
        // Separate masks show a wrong setting in the first mask already.
        if (sprite.SeparateMasks && !(BuildMask(sprite.Images[0], params) == sprite.Masks[0])) continue;
        rebuilt.CreateMasks(sprite.SeparateMasks, params);
        if (rebuilt.Masks == sprite.Masks) {
          // The box was only a candidate for this try; other kinds return a default one.
          if (kind != kBoxManual) params.ManualBox = TBox();
          return params;
        }
      }
    }
  }
  return std::nullopt;
}

void ReadSprites(const Json& value, ResourceReadContext& ctx, ResourceTable<CSprite>& table) {
  ReadResourceList<CSprite>(value, "sprites", ctx, table,
                            {"name", "origin", "images", "strip", "frames", "transparent", "smooth", "mask"},
                            [&](const Json& e, const std::string& at, CSprite& s) { ReadOneSprite(e, at, ctx, s); });
}

Json WriteSprites(const ResourceTable<CSprite>& table, ResourceWriteContext& ctx) {
  return WriteResourceList<CSprite>(table, [&](const CSprite& s, const std::string& name, Json& e) {
    e["origin"] = Json::array({s.XOrigin, s.YOrigin});
    // Frames of one size go into one strip, unless the strip would be larger
    // than a picture may be.
    bool uniform = !s.Images.empty() && !s.Images[0].Empty() &&
                   int64_t{s.Images[0].Width()} * s.Images[0].Height() * s.ImageCount() <= kMaxBitmapPixels &&
                   int64_t{s.Images[0].Width()} * s.ImageCount() <= INT32_MAX;
    // Without images the loop does not run and `uniform` is already false, so Images[0] is never
    // touched; the entry then gets an empty "images" list.
    for (const TBitmap32& image : s.Images)
      uniform = uniform && image.Width() == s.Images[0].Width() && image.Height() == s.Images[0].Height();
    if (uniform) {
      // This product is computed in 32 bits; the INT32_MAX test above, done in 64 bits, keeps it
      // from overflowing. Four frames of 32 x 32 give a strip of 128 x 32, with frame 2 starting
      // at column 64.
      TBitmap32 strip(s.Images[0].Width() * s.ImageCount(), s.Images[0].Height());
      int32_t w = s.Images[0].Width();
      for (int32_t i = 0; i < s.ImageCount(); ++i)
        for (int32_t y = 0; y < strip.Height(); ++y)
          std::copy_n(s.Images[size_t(i)].Row(y), w, strip.Row(y) + size_t(i) * size_t(w));
      std::string file = ctx.AllocateFile("sprites", name, "sprite", ".png");
      ctx.WritePng(file, strip);
      e["strip"] = file;
      e["frames"] = s.ImageCount();
    } else {
      Json images = Json::array();
      for (int32_t i = 0; i < s.ImageCount(); ++i) {
        const TBitmap32& image = s.Images[size_t(i)];
        // Written as null, which ReadOneSprite turns back into an image without pixels, so later
        // images keep their index.
        if (image.Empty()) {
          images.push_back(nullptr);
          continue;
        }
        std::string file = ctx.AllocateFile("sprites", name + "_" + std::to_string(i), "sprite", ".png");
        ctx.WritePng(file, image);
        images.push_back(file);
      }
      e["images"] = images;
    }
    Json mask = Json::object();
    mask["separate"] = s.SeparateMasks;
    // Either the three build settings or "stored" is written, never both, because ReadMask rejects
    // the mixture.
    if (std::optional<MaskParams> params = FindMaskParams(s)) {
      mask["bbox"] = params->BoxKind == kBoxManual ? BoxJson(params->ManualBox) : NamedJson(params->BoxKind, kBoxKinds);
      mask["shape"] = NamedJson(params->Shape, kShapes);
      mask["tolerance"] = params->Tolerance;
    } else {
      Json stored = Json::array();
      // As many as the record holds, missing ones empty, as the record has them.
      size_t count = s.Images.empty() ? 0 : s.SeparateMasks ? s.Images.size() : 1;
      // Declared outside the loop, since the reference `m` may be bound to it.
      const TMask none;
      for (size_t i = 0; i < count; ++i) {
        const TMask& m = i < s.Masks.size() ? s.Masks[i] : none;
        Json entry = Json::object();
        entry["size"] = Json::array({m.Width, m.Height});
        entry["box"] = BoxJson(m.Box());
        // An entry without pixels gets no "file" key, matching what ReadStoredMasks accepts.
        if (m.Width > 0 && m.Height > 0) {
          std::string file = ctx.AllocateFile("sprites", name + "_mask" + std::to_string(i), "sprite", ".png");
          ctx.WritePng(file, PictureFromMask(m));
          entry["file"] = file;
        }
        stored.push_back(std::move(entry));
      }
      mask["stored"] = stored;
    }
    e["mask"] = mask;
  });
}

}  // namespace vorlan::builder
