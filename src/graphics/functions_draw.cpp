// Built-ins of the drawing state, colours, shapes and primitives.
#include "graphics/color.h"
#include "graphics/functions_common.h"

namespace vorlan::gfxfn {

namespace {

// Here d is the CDraw of the graphics object, which also holds the drawing colour and alpha that
// many bodies read.
#define DRAW_OR_RETURN           \
  CGraphics* g = Gfx(self);      \
  if (g == nullptr) return;      \
  CDraw& d = g->Draw;            \
  (void)d

// --- state and colours (these need no device)

VORLAN_GFX_BUILTIN(draw_set_color) {
  DRAW_OR_RETURN;
  // The colour and alpha set here last until the next change: the shapes below read them on each
  // call and do not reset them.
  d.SetColor(Int(args, 0));
}
VORLAN_GFX_BUILTIN(draw_set_alpha) {
  DRAW_OR_RETURN;
  d.SetAlpha(Real(args, 0));
}
VORLAN_GFX_BUILTIN(draw_get_color) {
  DRAW_OR_RETURN;
  // Asks GetColor instead of reading DrawColor, since DrawColor is the value handed to the drawing
  // calls and not the plain script colour.
  result = d.GetColor();
}
VORLAN_GFX_BUILTIN(draw_get_alpha) {
  DRAW_OR_RETURN;
  result = d.DrawAlpha;
}
// Works on its arguments alone, like the other colour functions down to merge_color, so none of
// them uses the macro. The table binds it under two names, make_color and make_color_rgb.
VORLAN_GFX_BUILTIN(make_color_rgb) {
  // The parts are rounded to 64 bits, so a value beyond the 32-bit range still reaches
  // MakeColorRgb whole. The cast gives result the number type that scripts use.
  result = static_cast<double>(MakeColorRgb(Int64(args, 0), Int64(args, 1), Int64(args, 2)));
}
VORLAN_GFX_BUILTIN(make_color_hsv) { result = MakeColorHsv(Int64(args, 0), Int64(args, 1), Int64(args, 2)); }
VORLAN_GFX_BUILTIN(color_get_red) { result = static_cast<double>(ColorRed(Int64(args, 0))); }
VORLAN_GFX_BUILTIN(color_get_green) { result = static_cast<double>(ColorGreen(Int64(args, 0))); }
VORLAN_GFX_BUILTIN(color_get_blue) { result = static_cast<double>(ColorBlue(Int64(args, 0))); }
VORLAN_GFX_BUILTIN(color_get_hue) {
  int32_t h, s, v;
  // ColorToHsv delivers all three parts together; this function and the next two each keep one and
  // drop the others.
  ColorToHsv(Int64(args, 0), h, s, v);
  result = h;
}
VORLAN_GFX_BUILTIN(color_get_saturation) {
  int32_t h, s, v;
  ColorToHsv(Int64(args, 0), h, s, v);
  result = s;
}
VORLAN_GFX_BUILTIN(color_get_value) {
  int32_t h, s, v;
  ColorToHsv(Int64(args, 0), h, s, v);
  result = v;
}
VORLAN_GFX_BUILTIN(merge_color) {
  // The third argument stays a real, so that a fraction such as 0.5 reaches MergeColors.
  result = static_cast<double>(MergeColors(Int64(args, 0), Int64(args, 1), Real(args, 2)));
}
VORLAN_GFX_BUILTIN(draw_set_blend_mode) {
  DRAW_OR_RETURN;
  // One number picks the mode here; draw_set_blend_mode_ext passes two numbers on instead.
  d.SetBlendMode(Int(args, 0));
}
VORLAN_GFX_BUILTIN(draw_set_blend_mode_ext) {
  DRAW_OR_RETURN;
  d.SetBlendModeExt(Int(args, 0), Int(args, 1));
}
VORLAN_GFX_BUILTIN(draw_clear) {
  DRAW_OR_RETURN;
  // Clears with full alpha whatever the drawing alpha is, so draw_clear(c) does the same as
  // draw_clear_alpha(c, 1).
  d.Clear(Int(args, 0), 1.0);
}
VORLAN_GFX_BUILTIN(draw_clear_alpha) {
  DRAW_OR_RETURN;
  d.Clear(Int(args, 0), Real(args, 1));
}

// --- shapes in the drawing colour

VORLAN_GFX_BUILTIN(draw_point) {
  DRAW_OR_RETURN;
  d.Point(Real(args, 0), Real(args, 1), d.DrawColor);
}
VORLAN_GFX_BUILTIN(draw_line) {
  DRAW_OR_RETURN;
  // Line takes a colour for each end; giving it the same one twice makes a plain line. The other
  // plain shapes repeat the drawing colour in the same way.
  d.Line(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), d.DrawColor, d.DrawColor);
}
VORLAN_GFX_BUILTIN(draw_line_width) {
  DRAW_OR_RETURN;
  d.LineWidth(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), d.DrawColor, d.DrawColor);
}
VORLAN_GFX_BUILTIN(draw_rectangle) {
  DRAW_OR_RETURN;
  const uint32_t c = d.DrawColor;
  // The four equal colours belong to the four corners, and the flag after them comes from argument
  // 4.
  d.Rectangle(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), c, c, c, c, Bool(args, 4));
}
VORLAN_GFX_BUILTIN(draw_roundrect) {
  DRAW_OR_RETURN;
  // This call takes two colours, not four as Rectangle does; circles and ellipses take two as
  // well.
  d.RoundRect(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), d.DrawColor, d.DrawColor, Bool(args, 4));
}
VORLAN_GFX_BUILTIN(draw_triangle) {
  DRAW_OR_RETURN;
  const uint32_t c = d.DrawColor;
  d.Triangle(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5), c, c, c,
             Bool(args, 6));
}
VORLAN_GFX_BUILTIN(draw_circle) {
  DRAW_OR_RETURN;
  d.Circle(Real(args, 0), Real(args, 1), Real(args, 2), d.DrawColor, d.DrawColor, Bool(args, 3));
}
VORLAN_GFX_BUILTIN(draw_ellipse) {
  DRAW_OR_RETURN;
  d.Ellipse(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), d.DrawColor, d.DrawColor, Bool(args, 4));
}
VORLAN_GFX_BUILTIN(draw_arrow) {
  DRAW_OR_RETURN;
  // No colour is passed, so Arrow has to find it by itself, as Button does.
  d.Arrow(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4));
}
VORLAN_GFX_BUILTIN(draw_button) {
  DRAW_OR_RETURN;
  d.Button(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Bool(args, 4));
}
VORLAN_GFX_BUILTIN(draw_healthbar) {
  DRAW_OR_RETURN;
  // Five reals come first, then the rounded integers 5 to 8 and two flags. The integers go over
  // without WithAlpha, unlike those of the _color functions, so alpha is left to Healthbar.
  d.Healthbar(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Int(args, 5), Int(args, 6),
              Int(args, 7), Int(args, 8), Bool(args, 9), Bool(args, 10));
}

// --- shapes with colours (at the drawing alpha)

VORLAN_GFX_BUILTIN(draw_point_color) {
  DRAW_OR_RETURN;
  // WithAlpha joins the script's colour with the drawing alpha. Passing the bare integer would
  // lose that alpha, because Point expects the same form as DrawColor.
  d.Point(Real(args, 0), Real(args, 1), d.WithAlpha(Int(args, 2)));
}
VORLAN_GFX_BUILTIN(draw_line_color) {
  DRAW_OR_RETURN;
  // Arguments 4 and 5 colour the two ends separately.
  d.Line(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), d.WithAlpha(Int(args, 4)),
         d.WithAlpha(Int(args, 5)));
}
VORLAN_GFX_BUILTIN(draw_line_width_color) {
  DRAW_OR_RETURN;
  d.LineWidth(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), d.WithAlpha(Int(args, 5)),
              d.WithAlpha(Int(args, 6)));
}
VORLAN_GFX_BUILTIN(draw_rectangle_color) {
  DRAW_OR_RETURN;
  // Each corner has its own colour in arguments 4 to 7, which moves the flag from index 4 in
  // draw_rectangle to 8 here.
  d.Rectangle(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), d.WithAlpha(Int(args, 4)),
              d.WithAlpha(Int(args, 5)), d.WithAlpha(Int(args, 6)), d.WithAlpha(Int(args, 7)), Bool(args, 8));
}
VORLAN_GFX_BUILTIN(draw_roundrect_color) {
  DRAW_OR_RETURN;
  d.RoundRect(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), d.WithAlpha(Int(args, 4)),
              d.WithAlpha(Int(args, 5)), Bool(args, 6));
}
VORLAN_GFX_BUILTIN(draw_triangle_color) {
  DRAW_OR_RETURN;
  // One colour for each of the three corners, in the order of the corners, with the flag last at
  // 9.
  d.Triangle(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
             d.WithAlpha(Int(args, 6)), d.WithAlpha(Int(args, 7)), d.WithAlpha(Int(args, 8)), Bool(args, 9));
}
VORLAN_GFX_BUILTIN(draw_circle_color) {
  DRAW_OR_RETURN;
  // The two colours sit at 3 and 4, since a circle needs three numbers for its place and size
  // where an ellipse needs four.
  d.Circle(Real(args, 0), Real(args, 1), Real(args, 2), d.WithAlpha(Int(args, 3)), d.WithAlpha(Int(args, 4)),
           Bool(args, 5));
}
VORLAN_GFX_BUILTIN(draw_ellipse_color) {
  DRAW_OR_RETURN;
  d.Ellipse(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), d.WithAlpha(Int(args, 4)),
            d.WithAlpha(Int(args, 5)), Bool(args, 6));
}
VORLAN_GFX_BUILTIN(draw_set_circle_precision) {
  DRAW_OR_RETURN;
  // The setting is kept by the CDraw object, so it stays in force for later calls and is not tied
  // to one shape.
  d.SetCirclePrecision(Int(args, 0));
}

// --- primitives

VORLAN_GFX_BUILTIN(draw_primitive_begin) {
  DRAW_OR_RETURN;
  // The -1 takes the place of a texture number and means none. Vertices belong between this call
  // and draw_primitive_end.
  d.PrimitiveBegin(Int(args, 0), -1);
}
VORLAN_GFX_BUILTIN(draw_primitive_begin_texture) {
  DRAW_OR_RETURN;
  d.PrimitiveBegin(Int(args, 0), Int(args, 1));
}
VORLAN_GFX_BUILTIN(draw_primitive_end) {
  DRAW_OR_RETURN;
  d.PrimitiveEnd();
}
VORLAN_GFX_BUILTIN(draw_vertex) {
  DRAW_OR_RETURN;
  // Texture coordinates are given as 0, 0 when the script supplies none.
  d.Vertex(Real(args, 0), Real(args, 1), d.DrawColor, 0, 0);
}
VORLAN_GFX_BUILTIN(draw_vertex_color) {
  DRAW_OR_RETURN;
  // The alpha comes from argument 3 through DeviceColor and not from the drawing alpha, so
  // draw_set_alpha has no effect on this vertex, unlike on the _color shapes above.
  d.Vertex(Real(args, 0), Real(args, 1), DeviceColor(Int(args, 2), Real(args, 3)), 0, 0);
}
VORLAN_GFX_BUILTIN(draw_vertex_texture) {
  DRAW_OR_RETURN;
  d.Vertex(Real(args, 0), Real(args, 1), d.DrawColor, Real(args, 2), Real(args, 3));
}
VORLAN_GFX_BUILTIN(draw_vertex_texture_color) {
  DRAW_OR_RETURN;
  // The script gives texture coordinates at 2 and 3 and the colour with its alpha at 4 and 5, but
  // Vertex wants the colour first, so the two pairs change places here.
  d.Vertex(Real(args, 0), Real(args, 1), DeviceColor(Int(args, 4), Real(args, 5)), Real(args, 2), Real(args, 3));
}

}  // namespace

// draw_path needs the path positions; it is bound with the path resources.
const FunctionTableEntry kDrawFunctions[] = {
    {"draw_set_color", draw_set_color, 1},
    {"draw_set_alpha", draw_set_alpha, 1},
    {"draw_get_color", draw_get_color, 0},
    {"draw_get_alpha", draw_get_alpha, 0},
    {"make_color", make_color_rgb, 3},
    {"make_color_rgb", make_color_rgb, 3},
    {"make_color_hsv", make_color_hsv, 3},
    {"color_get_red", color_get_red, 1},
    {"color_get_green", color_get_green, 1},
    {"color_get_blue", color_get_blue, 1},
    {"color_get_hue", color_get_hue, 1},
    {"color_get_saturation", color_get_saturation, 1},
    {"color_get_value", color_get_value, 1},
    {"merge_color", merge_color, 3},
    {"draw_set_blend_mode", draw_set_blend_mode, 1},
    {"draw_set_blend_mode_ext", draw_set_blend_mode_ext, 2},
    {"draw_clear", draw_clear, 1},
    {"draw_clear_alpha", draw_clear_alpha, 2},
    {"draw_point", draw_point, 2},
    {"draw_line", draw_line, 4},
    {"draw_line_width", draw_line_width, 5},
    {"draw_rectangle", draw_rectangle, 5},
    {"draw_roundrect", draw_roundrect, 5},
    {"draw_triangle", draw_triangle, 7},
    {"draw_circle", draw_circle, 4},
    {"draw_ellipse", draw_ellipse, 5},
    {"draw_arrow", draw_arrow, 5},
    {"draw_button", draw_button, 5},
    {"draw_healthbar", draw_healthbar, 11},
    {"draw_path", nullptr, 4},
    {"draw_point_color", draw_point_color, 3},
    {"draw_line_color", draw_line_color, 6},
    {"draw_line_width_color", draw_line_width_color, 7},
    {"draw_rectangle_color", draw_rectangle_color, 9},
    {"draw_roundrect_color", draw_roundrect_color, 7},
    {"draw_triangle_color", draw_triangle_color, 10},
    {"draw_circle_color", draw_circle_color, 6},
    {"draw_ellipse_color", draw_ellipse_color, 7},
    {"draw_set_circle_precision", draw_set_circle_precision, 1},
    {"draw_primitive_begin", draw_primitive_begin, 1},
    {"draw_primitive_begin_texture", draw_primitive_begin_texture, 2},
    {"draw_primitive_end", draw_primitive_end, 0},
    {"draw_vertex", draw_vertex, 2},
    {"draw_vertex_color", draw_vertex_color, 4},
    {"draw_vertex_texture", draw_vertex_texture, 4},
    {"draw_vertex_texture_color", draw_vertex_texture_color, 6},
};
// The count includes the draw_path row, whose function is null, so code that walks the table by
// this count must be ready for an entry without a function.
const size_t kDrawFunctionCount = std::size(kDrawFunctions);

}  // namespace vorlan::gfxfn
