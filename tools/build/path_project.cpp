/*
 * Converts paths between game.json and CPath. Reading gathers the settings and points first and
 * hands them over in one SetStored call; writing states every setting, so its output does not
 * depend on the reader's defaults.
 */
#include "build/path_project.h"

namespace vorlan::builder {

namespace {
// The position in this list is the kind number in the game data, so new names may only be added at
// the end.
const std::vector<const char*> kKinds = {"straight", "smooth"};
}  // namespace

void ReadPaths(const Json& value, ResourceReadContext& ctx, ResourceTable<CPath>& table) {
  ReadResourceList<CPath>(
      value, "paths", ctx, table, {"name", "kind", "closed", "precision", "points"},
      [&](const Json& e, const std::string& at, CPath& p) {
        // An entry with just a name becomes a straight, closed path with precision 4 and no
        // points.
        int32_t kind = kPathStraight, precision = 4;
        bool closed = true;
        // The game data allows any kind and precision; a number keeps one the
        // names do not cover.
        if (const Json* v = Member(e, "kind")) kind = AsNamed(*v, FieldPath(at, "kind"), kKinds, true);
        if (const Json* v = Member(e, "closed")) closed = AsBool(*v, FieldPath(at, "closed"));
        if (const Json* v = Member(e, "precision")) precision = AsInt32(*v, FieldPath(at, "precision"));
        std::vector<TPathPoint> points;
        if (const Json* v = Member(e, "points")) {
          std::string where = FieldPath(at, "points");
          const Json& list = ExpectArray(*v, where);
          for (size_t i = 0; i < list.size(); ++i) {
            std::string pa = ElementPath(where, i);
            const Json& point = ExpectArray(list[i], pa);
            if (point.size() != 2 && point.size() != 3)
              ManifestError(pa, "expected [x, y] or [x, y, speed]");
            // Speed defaults to 100: [10, 20] gives the point 10, 20 at speed 100, and [10, 20,
            // 50] the same point at speed 50. Within this loop p is the point and hides the path
            // of the same name.
            TPathPoint p{AsReal(point[0], ElementPath(pa, 0)), AsReal(point[1], ElementPath(pa, 1)), 100};
            if (point.size() == 3) p.Speed = AsReal(point[2], ElementPath(pa, 2));
            points.push_back(p);
          }
        }
        // Here p is the path again. The call comes last because it takes the points by move.
        p.SetStored(kind, closed, precision, std::move(points));
      });
}

Json WritePaths(const ResourceTable<CPath>& table) {
  return WriteResourceList<CPath>(table, [&](const CPath& p, const std::string&, Json& e) {
    // A kind outside the two names is written as its number, which the reader accepts.
    e["kind"] = NamedJson(p.PathKind(), kKinds);
    e["closed"] = p.Closed();
    e["precision"] = p.Precision();
    Json points = Json::array();
    // The speed is written even when it is 100. RealJson keeps infinities and NaN, which plain
    // JSON numbers would lose.
    for (const TPathPoint& point : p.Points())
      points.push_back(Json::array({RealJson(point.X), RealJson(point.Y), RealJson(point.Speed)}));
    e["points"] = points;
  });
}

}  // namespace vorlan::builder
