/*
 * Keeps models as lists of drawing commands under integer indices, replays them into a CDraw3D and
 * turns them into file text and back. CModels owns the models in slots: an index stays with its
 * model until Destroy, after which Create may hand it out again. Append adds at the end and Draw
 * replays in that order, so a primitive's begin, vertices and end must be appended in sequence.
 * Save and Load pass through ModelFileText and ReadModelText, so a saved model comes back with its
 * values rounded.
 */
#include "graphics/d3d_models.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "base/numbers.h"
#include "graphics/color.h"
#include "graphics/d3d_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kModelVersion = 100;

// Fixed notation with four decimals of the value rounded to ten
// significant digits, "." as the decimal point whatever the locale.
void AppendValue(std::string& out, double v) {
  // Large enough for any finite double in fixed notation: up to 309 digits before the point, plus
  // a sign, the point and four decimals.
  char buffer[400];
  if (std::isfinite(v)) {
    // Nine decimals in scientific form make ten significant digits, and reading them back yields
    // the rounded value: 12345678.1234 becomes 1.234567812e+07 and is written as 12345678.1200.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 9);
    std::from_chars(buffer, r.ptr, v);
    if (std::round(v * 10000) == 0) v = 0;  // no "-0.0000"
  }
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 4);
  out.push_back(' ');
  out.append(buffer, r.ptr);
}

// The next space-separated token of `line` from `pos`.
bool NextToken(const std::string& line, size_t& pos, const char*& begin, const char*& end) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size()) return false;
  const size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  begin = line.data() + start;
  end = line.data() + pos;
  return true;
}

// The whole token has to be a number: for "12.0" or "12abc" the parse stops before `e` and the
// read fails.
bool ReadInt(const std::string& line, size_t& pos, int64_t& out) {
  const char *b, *e;
  if (!NextToken(line, pos, b, e)) return false;
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

bool ReadReal(const std::string& line, size_t& pos, double& out) {
  const char *b, *e;
  if (!NextToken(line, pos, b, e)) return false;
  // std::from_chars takes no leading plus sign, so it is stepped over first.
  if (b < e && *b == '+') ++b;
  auto r = std::from_chars(b, e, out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == e;
}

// Splits at LF and drops one CR before it, so both line endings read alike. A last line without an
// ending is still returned, and an ending at the very end adds no empty line. It refers to the
// text without copying it, so the text must outlive the reader.
class LineReader {
 public:
  explicit LineReader(const std::string& text) : text_(text) {}
  bool Next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    line.assign(text_, pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // May end up one past the text's size, which the test at the top of Next covers.
    pos_ = end + 1;
    return true;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

// A model with a single kModelEnd gives three lines: 100, then 1, then 1 followed by ten times
// 0.0000.
std::string ModelFileText(const C3DModel& model) {
  std::string out = std::to_string(kModelVersion) + "\r\n" + std::to_string(model.Commands.size()) + "\r\n";
  for (const RModelCommand& c : model.Commands) {
    out += std::to_string(c.Kind);
    for (double v : c.Values) AppendValue(out, v);
    out += "\r\n";
  }
  return out;
}

bool ReadModelText(const std::string& text, C3DModel& model) {
  model.Commands.clear();
  LineReader reader(text);
  std::string line;
  size_t pos = 0;
  int64_t version = 0, count = 0;
  if (!reader.Next(line) || !ReadInt(line, pos, version) || version != kModelVersion) return false;
  // `pos` is an offset into the current line, so it starts over with each new one. Anything after
  // the tokens that are read is ignored.
  pos = 0;
  if (!reader.Next(line) || !ReadInt(line, pos, count)) return false;
  // The count only bounds the loop: a file that claims more than it holds
  // ends at its last whole line.
  for (int64_t i = 0; i < count; ++i) {
    if (!reader.Next(line)) return false;
    pos = 0;
    int64_t kind = 0;
    RModelCommand c;
    // The kind is read as 64 bits so that its range can be checked before it is narrowed.
    if (!ReadInt(line, pos, kind) || kind < INT32_MIN || kind > INT32_MAX) return false;
    c.Kind = static_cast<int32_t>(kind);
    for (double& v : c.Values)
      if (!ReadReal(line, pos, v)) return false;
    // Reached only when the kind and all ten values were read, so a broken line never leaves half
    // a command behind.
    model.Commands.push_back(c);
  }
  return true;
}

// The slots hold pointers, so growing the vector moves the pointers and not the models; what Get
// returned for other models stays valid.
int32_t CModels::Create() {
  size_t i = 0;
  while (i < models_.size() && models_[i]) ++i;
  if (i == models_.size()) models_.emplace_back();
  models_[i] = std::make_unique<C3DModel>();
  return static_cast<int32_t>(i);
}

// Null covers an index out of range as well as a destroyed slot, and the other methods rely on
// this one check.
C3DModel* CModels::Get(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(models_.size())) return nullptr;
  return models_[static_cast<size_t>(index)].get();
}

void CModels::Destroy(int32_t index) {
  if (Get(index) != nullptr) models_[static_cast<size_t>(index)].reset();
}

void CModels::Clear(int32_t index) {
  if (C3DModel* m = Get(index)) m->Commands.clear();
}

bool CModels::Append(int32_t index, int32_t kind, const double* values, int32_t count) {
  C3DModel* m = Get(index);
  if (m == nullptr) return false;
  RModelCommand c;
  c.Kind = kind;
  // Values past the tenth are dropped.
  for (int32_t i = 0; i < count && i < 10; ++i) c.Values[static_cast<size_t>(i)] = values[i];
  m->Commands.push_back(c);
  return true;
}

bool CModels::Save(int32_t index, const std::string& path) {
  const C3DModel* m = Get(index);
  if (m == nullptr) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const std::string text = ModelFileText(*m);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the last bytes, so the state is tested afterwards to catch a write that fails
  // only then.
  out.close();
  return static_cast<bool>(out);
}

bool CModels::Load(int32_t index, const std::string& path) {
  C3DModel* m = Get(index);
  if (m == nullptr) return false;
  // Emptied before the file is opened: a missing file leaves an empty model, not the old commands.
  m->Commands.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  return ReadModelText(text.str(), *m);
}

void CModels::Draw(int32_t index, CDraw3D& draw, double x, double y, double z, int32_t texture) {
  const C3DModel* m = Get(index);
  if (m == nullptr) return;
  for (const RModelCommand& c : m->Commands) {
    const auto& a = c.Values;
    // Read during the replay, so vertices without a colour of their own follow the current drawing
    // colour, not the one at recording time.
    const uint32_t drawColor = draw.DrawColor();
    // Takes two neighbouring values, so 8 is the last position it can be given;
    // kModelVertexNormalTextureColor uses 8 and 9.
    auto color = [&](size_t at) { return DeviceColor(RoundToInt(a[at]), a[at + 1]); };
    // Filled by position, so the order must match the fields of RShape: two corners, texture,
    // repeats, closed, steps. It is built for every kind, but only the shape cases use it.
    RShape s{a[0] + x, a[1] + y, a[2] + z, a[3] + x, a[4] + y, a[5] + z, texture, a[6], a[7], a[8] >= 0.5,
             RoundToInt(a[9])};
    switch (c.Kind) {
      case kModelBegin: draw.PrimitiveBegin(RoundToInt(a[0]), texture); break;
      case kModelEnd: draw.PrimitiveEnd(); break;
      case kModelVertex: draw.Vertex(a[0] + x, a[1] + y, a[2] + z, 0, 0, 0, drawColor, 0, 0); break;
      case kModelVertexColor: draw.Vertex(a[0] + x, a[1] + y, a[2] + z, 0, 0, 0, color(3), 0, 0); break;
      case kModelVertexTexture: draw.Vertex(a[0] + x, a[1] + y, a[2] + z, 0, 0, 0, drawColor, a[3], a[4]); break;
      case kModelVertexTextureColor:
        draw.Vertex(a[0] + x, a[1] + y, a[2] + z, 0, 0, 0, color(5), a[3], a[4]);
        break;
      case kModelVertexNormal: draw.Vertex(a[0] + x, a[1] + y, a[2] + z, a[3], a[4], a[5], drawColor, 0, 0); break;
      case kModelVertexNormalColor:
        draw.Vertex(a[0] + x, a[1] + y, a[2] + z, a[3], a[4], a[5], color(6), 0, 0);
        break;
      case kModelVertexNormalTexture:
        draw.Vertex(a[0] + x, a[1] + y, a[2] + z, a[3], a[4], a[5], drawColor, a[6], a[7]);
        break;
      case kModelVertexNormalTextureColor:
        draw.Vertex(a[0] + x, a[1] + y, a[2] + z, a[3], a[4], a[5], color(8), a[6], a[7]);
        break;
      case kModelBlock: draw.Block(s); break;
      case kModelCylinder: draw.Cylinder(s); break;
      case kModelCone: draw.Cone(s); break;
      case kModelEllipsoid:
        // An ellipsoid has no closed flag, so its step count is in value 8 where the other round
        // shapes have that flag.
        s.Steps = RoundToInt(a[8]);
        draw.Ellipsoid(s);
        break;
      case kModelWall: draw.Wall(s); break;
      case kModelFloor: draw.Floor(s); break;
      // ReadModelText accepts any 32-bit kind, so an unknown one can get here and is skipped.
      default: break;
    }
  }
}

}  // namespace vorlan
