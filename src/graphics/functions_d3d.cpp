// Built-ins of 3D mode: states, primitives, shapes, projections, the world
// transform and its stack, lights, fog and models.
#include "graphics/color.h"
#include "graphics/d3d_draw.h"
#include "graphics/d3d_models.h"
#include "graphics/functions_common.h"
#include "platform/paths.h"

namespace vorlan::gfxfn {

namespace {

// Declares g and d inside the body that uses it, so a body must have a parameter called self and
// must not reuse either name. The cast to void stops an unused-variable warning in bodies that
// need g alone.
#define D3D_OR_RETURN       \
  CGraphics* g = Gfx(self); \
  if (g == nullptr) return; \
  CDraw3D& d = g->Draw3D;   \
  (void)d

// --- mode and states

VORLAN_GFX_BUILTIN(d3d_start) {
  D3D_OR_RETURN;
  g->Screen.Set3DMode(true);
}
VORLAN_GFX_BUILTIN(d3d_end) {
  D3D_OR_RETURN;
  g->Screen.Set3DMode(false);
}
// The states are kept by the display and re-applied after every reset.
template <bool RDeviceStates::*Field>
void SetState(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  D3D_OR_RETURN;
  // Field is a member pointer fixed by the table row, so one body serves Perspective, Hidden,
  // Lighting, Shading and Culling. The flag must be stored before ApplyDeviceStates, which gets no
  // argument telling it what changed.
  g->Screen.States.*Field = Bool(args, 0);
  g->Screen.ApplyDeviceStates();
}
VORLAN_GFX_BUILTIN(d3d_set_depth) {
  D3D_OR_RETURN;
  // The depth is set on g->Draw, the object behind the draw_ functions, and not on the 3D object
  // d.
  g->Draw.SetDrawDepth(Real(args, 0));
}
VORLAN_GFX_BUILTIN(d3d_set_fog) {
  D3D_OR_RETURN;
  // The second argument is rounded to an integer, while the last two keep their fractions.
  d.SetFog(Bool(args, 0), Int(args, 1), Real(args, 2), Real(args, 3));
}

// --- primitives

VORLAN_GFX_BUILTIN(d3d_primitive_begin) {
  D3D_OR_RETURN;
  // The -1 stands where d3d_primitive_begin_texture passes its texture number, and so means no
  // texture.
  d.PrimitiveBegin(Int(args, 0), -1);
}
VORLAN_GFX_BUILTIN(d3d_primitive_begin_texture) {
  D3D_OR_RETURN;
  d.PrimitiveBegin(Int(args, 0), Int(args, 1));
}
VORLAN_GFX_BUILTIN(d3d_primitive_end) {
  D3D_OR_RETURN;
  d.PrimitiveEnd();
}

// Where a vertex function finds its parts among its arguments (-1: not
// given): normal, texture coordinates, colour and alpha.
template <int Normal, int Tex, int Color>
void AddVertex(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  D3D_OR_RETURN;
  // A template value is the index of the first argument of its part. For AddVertex<3, 6, 8> the
  // position is in 0 to 2, the normal in 3 to 5, the texture coordinates in 6 and 7, the colour in
  // 8 and its alpha in 9. A vertex without a normal gets the vector (0, 0, 0).
  const double nx = Normal >= 0 ? Real(args, Normal) : 0, ny = Normal >= 0 ? Real(args, Normal + 1) : 0,
               nz = Normal >= 0 ? Real(args, Normal + 2) : 0;
  const double u = Tex >= 0 ? Real(args, Tex) : 0, v = Tex >= 0 ? Real(args, Tex + 1) : 0;
  // A given colour brings its own alpha in the next argument, so the drawing alpha plays no part.
  // Without one the current drawing colour is used as it is, already in the form DeviceColor
  // produces.
  const uint32_t c = Color >= 0 ? DeviceColor(Int(args, Color), Real(args, Color + 1)) : g->Draw.DrawColor;
  // Vertex takes the colour before the texture coordinates, while the script functions take it
  // after them.
  d.Vertex(Real(args, 0), Real(args, 1), Real(args, 2), nx, ny, nz, c, u, v);
}

// --- shapes

RShape ShapeArgs(const RValue* args, bool closedAndSteps, bool steps) {
  // The first nine arguments have the same layout for all six shapes: six reals, a rounded integer
  // and two reals. Closed and Steps keep the values RShape starts with unless one of the flags
  // asks for them.
  RShape s{Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
           Int(args, 6),  Real(args, 7), Real(args, 8)};
  // Cylinders and cones have the closed flag at 9, which moves the step count to 10. An ellipsoid
  // has no such flag, so its steps are at 9. If both parameters were true, this branch would win.
  if (closedAndSteps) {
    s.Closed = Bool(args, 9);
    s.Steps = Int(args, 10);
  } else if (steps) {
    s.Steps = Int(args, 9);
  }
  return s;
}
VORLAN_GFX_BUILTIN(d3d_draw_block) {
  D3D_OR_RETURN;
  // With both flags false nothing beyond index 8 is read, which fits the 9 arguments in the table;
  // walls and floors do the same.
  d.Block(ShapeArgs(args, false, false));
}
VORLAN_GFX_BUILTIN(d3d_draw_cylinder) {
  D3D_OR_RETURN;
  // Reads up to index 10, so the table row must ask for 11 arguments, as it does for the cone.
  d.Cylinder(ShapeArgs(args, true, false));
}
VORLAN_GFX_BUILTIN(d3d_draw_cone) {
  D3D_OR_RETURN;
  d.Cone(ShapeArgs(args, true, false));
}
VORLAN_GFX_BUILTIN(d3d_draw_ellipsoid) {
  D3D_OR_RETURN;
  // The third parameter selects the layout without a closed flag, whose last index is 9.
  d.Ellipsoid(ShapeArgs(args, false, true));
}
VORLAN_GFX_BUILTIN(d3d_draw_wall) {
  D3D_OR_RETURN;
  d.Wall(ShapeArgs(args, false, false));
}
VORLAN_GFX_BUILTIN(d3d_draw_floor) {
  D3D_OR_RETURN;
  d.Floor(ShapeArgs(args, false, false));
}

// --- projections

RMatrix4 LookAt(const RValue* args) {
  // Three triples in the usual order of a left-handed look-at matrix: the viewpoint, the point
  // looked at and the up direction.
  return MatrixLookAtLH(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                        Real(args, 6), Real(args, 7), Real(args, 8));
}
VORLAN_GFX_BUILTIN(d3d_set_projection) {
  D3D_OR_RETURN;
  // Replaces the view matrix alone; the projection matrix stays as an earlier call left it.
  g->Device.SetViewMatrix(LookAt(args));
}
VORLAN_GFX_BUILTIN(d3d_set_projection_ext) {
  D3D_OR_RETURN;
  g->Device.SetViewMatrix(LookAt(args));
  // The field of view comes in degrees and is turned to radians here, so 45 becomes about 0.785.
  // The three values after it are passed on unchanged.
  g->Device.SetProjectionMatrix(MatrixPerspectiveFovLH(Radians(Real(args, 9)), Real(args, 10), Real(args, 11),
                                                       Real(args, 12)));
}
VORLAN_GFX_BUILTIN(d3d_set_projection_ortho) {
  D3D_OR_RETURN;
  // Takes the same five numbers as d3d_set_projection_perspective; the final false is what makes
  // it orthographic.
  g->Device.SetViewProjection(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), false);
}
VORLAN_GFX_BUILTIN(d3d_set_projection_perspective) {
  D3D_OR_RETURN;
  g->Device.SetViewProjection(Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), true);
}

// --- the world transform

// Rotations turn by minus the angle: counter-clockwise on the screen, as
// every angle of the game.
RMatrix4 Rotation(int axis, const RValue* args, int at) {
  // The parameter at is the index of the angle among the arguments. An angle of 90 gives about
  // -1.571 radians.
  const double a = -Radians(Real(args, at));
  switch (axis) {
    // Axis 0 is X and 1 is Y; every other value falls to Z, for which the table uses 2.
    case 0: return MatrixRotationX(a);
    case 1: return MatrixRotationY(a);
    default: return MatrixRotationZ(a);
  }
}
// Add is fixed by the table row: the d3d_transform_set_ functions replace the world matrix and the
// d3d_transform_add_ functions combine the new one with what is there. The world functions below
// build a matrix and leave that choice to this helper.
template <bool Add>
void Apply(CDraw3D& d, const RMatrix4& m) {
  if (Add)
    d.AddWorld(m);
  else
    d.SetWorld(m);
}
VORLAN_GFX_BUILTIN(d3d_transform_set_identity) {
  D3D_OR_RETURN;
  // Drops whatever transforms were added so far, so a script calls it to get back to untransformed
  // drawing.
  d.SetWorld(MatrixIdentity());
}
template <bool Add>
void Translation(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  D3D_OR_RETURN;
  Apply<Add>(d, MatrixTranslation(Real(args, 0), Real(args, 1), Real(args, 2)));
}
template <bool Add>
void Scaling(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  D3D_OR_RETURN;
  Apply<Add>(d, MatrixScaling(Real(args, 0), Real(args, 1), Real(args, 2)));
}
template <bool Add, int Axis>
void RotationAbout(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  D3D_OR_RETURN;
  // The angle is the sole argument of these functions, hence index 0.
  Apply<Add>(d, Rotation(Axis, args, 0));
}
template <bool Add>
void RotationAxis(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  D3D_OR_RETURN;
  // The axis is in arguments 0 to 2 and the angle in 3. This path does not go through Rotation, so
  // the sign has to be turned here as well, or the axis form would turn the other way from the x,
  // y and z forms.
  Apply<Add>(d, MatrixRotationAxis(Real(args, 0), Real(args, 1), Real(args, 2), -Radians(Real(args, 3))));
}
VORLAN_GFX_BUILTIN(d3d_transform_stack_clear) {
  D3D_OR_RETURN;
  d.StackClear();
}
VORLAN_GFX_BUILTIN(d3d_transform_stack_empty) {
  D3D_OR_RETURN;
  // Scripts get truth values as the numbers 1 and 0.
  result = d.StackEmpty() ? 1.0 : 0.0;
}
VORLAN_GFX_BUILTIN(d3d_transform_stack_push) {
  D3D_OR_RETURN;
  // The outcome is handed to the script as 1 or 0 and no error is raised here, so a script that
  // cares must look at the result. Pop, top and discard follow the same rule.
  result = d.StackPush() ? 1.0 : 0.0;
}
VORLAN_GFX_BUILTIN(d3d_transform_stack_pop) {
  D3D_OR_RETURN;
  result = d.StackPop() ? 1.0 : 0.0;
}
VORLAN_GFX_BUILTIN(d3d_transform_stack_top) {
  D3D_OR_RETURN;
  result = d.StackTop() ? 1.0 : 0.0;
}
VORLAN_GFX_BUILTIN(d3d_transform_stack_discard) {
  D3D_OR_RETURN;
  result = d.StackDiscard() ? 1.0 : 0.0;
}

// --- lights

VORLAN_GFX_BUILTIN(d3d_light_define_direction) {
  D3D_OR_RETURN;
  // The light's index comes first, then three reals, then the colour as a rounded integer.
  d.DefineDirectionalLight(Int(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Int(args, 4));
}
VORLAN_GFX_BUILTIN(d3d_light_define_point) {
  D3D_OR_RETURN;
  // A point light has one more real than a directional one, at index 4, which moves its colour to
  // 5.
  d.DefinePointLight(Int(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Int(args, 5));
}
VORLAN_GFX_BUILTIN(d3d_light_enable) {
  D3D_OR_RETURN;
  // Switching a light on is a separate call from defining it. The flag counts as true from 0.5
  // upwards.
  d.EnableLight(Int(args, 0), Bool(args, 1));
}

// --- models

VORLAN_GFX_BUILTIN(d3d_model_create) {
  D3D_OR_RETURN;
  // The returned number is what the other model functions expect as their first argument.
  result = g->Models.Create();
}
VORLAN_GFX_BUILTIN(d3d_model_destroy) {
  D3D_OR_RETURN;
  g->Models.Destroy(Int(args, 0));
}
VORLAN_GFX_BUILTIN(d3d_model_clear) {
  D3D_OR_RETURN;
  g->Models.Clear(Int(args, 0));
}
VORLAN_GFX_BUILTIN(d3d_model_load) {
  D3D_OR_RETURN;
  // A load that fails gives 0 and shows no error from here.
  result = g->Models.Load(Int(args, 0), HostPath(Str(args, 1))) ? 1.0 : 0.0;
}
VORLAN_GFX_BUILTIN(d3d_model_save) {
  D3D_OR_RETURN;
  // The name is kept as the script wrote it, because the test below looks for separators before
  // HostPath converts the name.
  const std::string name = Str(args, 1);
  // In secure mode games write only beside themselves.
  if (g->SecureMode && name.find_first_of("\\/") != std::string::npos) {
    // Both kinds of slash are refused: in secure mode "a.d3d" goes on to Save, while "sub/a.d3d"
    // ends here with 0 and no call to Save.
    result = 0.0;
    return;
  }
  result = g->Models.Save(Int(args, 0), HostPath(name)) ? 1.0 : 0.0;
}
VORLAN_GFX_BUILTIN(d3d_model_draw) {
  D3D_OR_RETURN;
  // The model is given d, so it is drawn through the same object as the shapes and primitives
  // above.
  g->Models.Draw(Int(args, 0), d, Real(args, 1), Real(args, 2), Real(args, 3), Int(args, 4));
}
// Appends a command of that kind with the arguments after the index.
template <int32_t Kind>
void ModelAppend(CInstance& self, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  D3D_OR_RETURN;
  // Ten slots fit the longest kinds, which have 11 arguments including the model index. Slots that
  // are not filled stay 0.
  double values[10] = {};
  // argc counts the model index, which is not part of the command. A d3d_model_wall call with 9
  // arguments stores 8 values, and d3d_model_primitive_end with 1 stores none.
  const int32_t n = std::min<int32_t>(argc - 1, 10);
  for (int32_t i = 0; i < n; ++i) values[i] = Real(args, i + 1);
  // The result is written on failure alone; after a success it keeps whatever the caller put
  // there.
  if (!g->Models.Append(Int(args, 0), Kind, values, n)) result = 0.0;
}

}  // namespace

// Each row gives the script name, the function and its argument count. The count must cover the
// highest index the function reads, since the readers in functions_common.h index args without a
// check. A changed template argument therefore needs a look at the count beside it.
extern const FunctionTableEntry kD3DFunctions[] = {
    {"d3d_start", d3d_start, 0},
    {"d3d_end", d3d_end, 0},
    {"d3d_set_perspective", SetState<&RDeviceStates::Perspective>, 1},
    {"d3d_set_hidden", SetState<&RDeviceStates::Hidden>, 1},
    {"d3d_set_depth", d3d_set_depth, 1},
    {"d3d_set_lighting", SetState<&RDeviceStates::Lighting>, 1},
    {"d3d_set_shading", SetState<&RDeviceStates::Shading>, 1},
    {"d3d_set_fog", d3d_set_fog, 4},
    {"d3d_set_culling", SetState<&RDeviceStates::Culling>, 1},
    {"d3d_primitive_begin", d3d_primitive_begin, 1},
    {"d3d_primitive_begin_texture", d3d_primitive_begin_texture, 2},
    {"d3d_primitive_end", d3d_primitive_end, 0},
    {"d3d_vertex", AddVertex<-1, -1, -1>, 3},
    {"d3d_vertex_color", AddVertex<-1, -1, 3>, 5},
    {"d3d_vertex_texture", AddVertex<-1, 3, -1>, 5},
    {"d3d_vertex_texture_color", AddVertex<-1, 3, 5>, 7},
    {"d3d_vertex_normal", AddVertex<3, -1, -1>, 6},
    {"d3d_vertex_normal_color", AddVertex<3, -1, 6>, 8},
    {"d3d_vertex_normal_texture", AddVertex<3, 6, -1>, 8},
    {"d3d_vertex_normal_texture_color", AddVertex<3, 6, 8>, 10},
    {"d3d_draw_block", d3d_draw_block, 9},
    {"d3d_draw_cylinder", d3d_draw_cylinder, 11},
    {"d3d_draw_cone", d3d_draw_cone, 11},
    {"d3d_draw_ellipsoid", d3d_draw_ellipsoid, 10},
    {"d3d_draw_wall", d3d_draw_wall, 9},
    {"d3d_draw_floor", d3d_draw_floor, 9},
    {"d3d_set_projection", d3d_set_projection, 9},
    {"d3d_set_projection_ext", d3d_set_projection_ext, 13},
    {"d3d_set_projection_ortho", d3d_set_projection_ortho, 5},
    {"d3d_set_projection_perspective", d3d_set_projection_perspective, 5},
    {"d3d_transform_set_identity", d3d_transform_set_identity, 0},
    {"d3d_transform_set_translation", Translation<false>, 3},
    {"d3d_transform_set_scaling", Scaling<false>, 3},
    {"d3d_transform_set_rotation_x", RotationAbout<false, 0>, 1},
    {"d3d_transform_set_rotation_y", RotationAbout<false, 1>, 1},
    {"d3d_transform_set_rotation_z", RotationAbout<false, 2>, 1},
    {"d3d_transform_set_rotation_axis", RotationAxis<false>, 4},
    {"d3d_transform_add_translation", Translation<true>, 3},
    {"d3d_transform_add_scaling", Scaling<true>, 3},
    {"d3d_transform_add_rotation_x", RotationAbout<true, 0>, 1},
    {"d3d_transform_add_rotation_y", RotationAbout<true, 1>, 1},
    {"d3d_transform_add_rotation_z", RotationAbout<true, 2>, 1},
    {"d3d_transform_add_rotation_axis", RotationAxis<true>, 4},
    {"d3d_transform_stack_clear", d3d_transform_stack_clear, 0},
    {"d3d_transform_stack_empty", d3d_transform_stack_empty, 0},
    {"d3d_transform_stack_push", d3d_transform_stack_push, 0},
    {"d3d_transform_stack_pop", d3d_transform_stack_pop, 0},
    {"d3d_transform_stack_top", d3d_transform_stack_top, 0},
    {"d3d_transform_stack_discard", d3d_transform_stack_discard, 0},
    {"d3d_light_define_direction", d3d_light_define_direction, 5},
    {"d3d_light_define_point", d3d_light_define_point, 6},
    {"d3d_light_enable", d3d_light_enable, 2},
    {"d3d_model_create", d3d_model_create, 0},
    {"d3d_model_destroy", d3d_model_destroy, 1},
    {"d3d_model_clear", d3d_model_clear, 1},
    {"d3d_model_load", d3d_model_load, 2},
    {"d3d_model_save", d3d_model_save, 2},
    {"d3d_model_draw", d3d_model_draw, 5},
    {"d3d_model_primitive_begin", ModelAppend<kModelBegin>, 2},
    {"d3d_model_primitive_end", ModelAppend<kModelEnd>, 1},
    {"d3d_model_vertex", ModelAppend<kModelVertex>, 4},
    {"d3d_model_vertex_color", ModelAppend<kModelVertexColor>, 6},
    {"d3d_model_vertex_texture", ModelAppend<kModelVertexTexture>, 6},
    {"d3d_model_vertex_texture_color", ModelAppend<kModelVertexTextureColor>, 8},
    {"d3d_model_vertex_normal", ModelAppend<kModelVertexNormal>, 7},
    {"d3d_model_vertex_normal_color", ModelAppend<kModelVertexNormalColor>, 9},
    {"d3d_model_vertex_normal_texture", ModelAppend<kModelVertexNormalTexture>, 9},
    {"d3d_model_vertex_normal_texture_color", ModelAppend<kModelVertexNormalTextureColor>, 11},
    {"d3d_model_block", ModelAppend<kModelBlock>, 9},
    {"d3d_model_cylinder", ModelAppend<kModelCylinder>, 11},
    {"d3d_model_cone", ModelAppend<kModelCone>, 11},
    {"d3d_model_ellipsoid", ModelAppend<kModelEllipsoid>, 10},
    {"d3d_model_wall", ModelAppend<kModelWall>, 9},
    {"d3d_model_floor", ModelAppend<kModelFloor>, 9},
};
// Must stand after the array, because the header declares it without a size. Taking the count from
// the array keeps it right when rows are added.
extern const size_t kD3DFunctionCount = std::size(kD3DFunctions);

}  // namespace vorlan::gfxfn
