/*
 * Moves the background list of a project between its JSON entries and the resource table, leaving
 * the walk over the list to the shared helpers and supplying a callback for one entry. Reading
 * fetches the PNG first, then applies the transparency options to its pixels.
 */
#include "build/background_project.h"

#include "graphics/transparency.h"

namespace vorlan::builder {

void ReadBackgrounds(const Json& value, ResourceReadContext& ctx, ResourceTable<CBackground>& table) {
  ReadResourceList<CBackground>(
      value, "backgrounds", ctx, table, {"name", "image", "transparent", "smooth"},
      [&](const Json& e, const std::string& at, CBackground& b) {
        // null (or no image at all) is a background without pixels.
        if (const Json* v = Member(e, "image"); v && !v->is_null()) b.Image = ctx.Png(*v, FieldPath(at, "image"));
        // Either option counts as false when its key is absent.
        bool transparent = false, smooth = false;
        if (const Json* v = Member(e, "transparent")) transparent = AsBool(*v, FieldPath(at, "transparent"));
        if (const Json* v = Member(e, "smooth")) smooth = AsBool(*v, FieldPath(at, "smooth"));
        PrepareTransparency(b.Image, transparent, smooth);
      });
}

Json WriteBackgrounds(const ResourceTable<CBackground>& table, ResourceWriteContext& ctx) {
  return WriteResourceList<CBackground>(table, [&](const CBackground& b, const std::string& name, Json& e) {
    // A background without pixels gets an explicit null and no file, which the reader accepts
    // again.
    if (b.Image.Empty()) {
      e["image"] = nullptr;
      return;
    }
    std::string file = ctx.AllocateFile("backgrounds", name, "background", ".png");
    ctx.WritePng(file, b.Image);
    e["image"] = file;
  });
}

}  // namespace vorlan::builder
