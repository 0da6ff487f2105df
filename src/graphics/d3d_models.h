#pragma once
// Models: recorded lists of 3D drawing commands, replayed at a place and
// with a texture, and kept in a text file (version 100, CR LF lines, each
// command a kind and ten values with four decimals).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlan {

class CDraw3D;

struct RModelCommand {
  int32_t Kind = 0;
  std::array<double, 10> Values{};
};

struct C3DModel {
  std::vector<RModelCommand> Commands;
};

// The command kinds, in the order of the appending functions.
enum ModelCommandKind : int32_t {
  kModelBegin = 0,
  kModelEnd = 1,
  kModelVertex = 2,
  kModelVertexColor = 3,
  kModelVertexTexture = 4,
  kModelVertexTextureColor = 5,
  kModelVertexNormal = 6,
  kModelVertexNormalColor = 7,
  kModelVertexNormalTexture = 8,
  kModelVertexNormalTextureColor = 9,
  kModelBlock = 10,
  kModelCylinder = 11,
  kModelCone = 12,
  kModelEllipsoid = 13,
  kModelWall = 14,
  kModelFloor = 15,
};

// The file text of a model's commands.
std::string ModelFileText(const C3DModel& model);
// Reads a model file's text into `model` (emptied first), as far as it is
// valid; false when the version is not 100 or some line cannot be read.
bool ReadModelText(const std::string& text, C3DModel& model);

class CModels {
 public:
  // The first free index, or a new one at the end.
  int32_t Create();
  void Destroy(int32_t index);
  // Null for an index that names no model.
  C3DModel* Get(int32_t index);
  void Clear(int32_t index);
  // Appends a command with up to ten values (the rest 0); false without
  // that model.
  bool Append(int32_t index, int32_t kind, const double* values, int32_t count);
  // `path` is a host path.
  bool Save(int32_t index, const std::string& path);
  bool Load(int32_t index, const std::string& path);
  // Replays the commands moved by (x, y, z), textured with `texture`.
  void Draw(int32_t index, CDraw3D& draw, double x, double y, double z, int32_t texture);
  void DestroyAll() { models_.clear(); }

 private:
  std::vector<std::unique_ptr<C3DModel>> models_;
};

}  // namespace vorlan
