#pragma once
// Rooms as the game defines them: settings, background layers, views, the
// instances placed in them and their tiles. The running room is a copy the
// runtime makes; it turns the placed instances into live ones.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamedata/resource_table.h"
#include "gamedata/stream.h"

namespace vorlan {

inline constexpr int32_t kRoomRecordVersion = 541;
inline constexpr int32_t kSavedRoomVersion = 540;
inline constexpr int32_t kRoomLayerCount = 8;
inline constexpr int32_t kRoomViewCount = 8;
inline constexpr int32_t kWhite = 16777215;

// A background layer.
struct CBack {
  bool Visible = false;
  bool Foreground = false;
  int32_t BackgroundIndex = -1;
  double X = 0, Y = 0;
  bool HTiled = true, VTiled = true;
  double HSpeed = 0, VSpeed = 0;
  double XScale = 1, YScale = 1;
  int32_t Blend = kWhite;
  double Alpha = 1;
  // The game file stores "stretch over the room" rather than scales; kept
  // so that the record is written back as it was.
  bool Stretch = false;
  bool operator==(const CBack&) const = default;
};

struct CView {
  bool Visible = false;
  int32_t XView = 0, YView = 0, WView = 640, HView = 480;
  int32_t XPort = 0, YPort = 0, WPort = 640, HPort = 480;
  double Angle = 0;
  int32_t HBorder = 32, VBorder = 32;
  int32_t HSpeed = -1, VSpeed = -1;
  int32_t Object = -1;
  bool operator==(const CView&) const = default;
};

struct RTile {
  double X = 0, Y = 0;
  int32_t Background = -1;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  double Depth = 0;
  int32_t Id = 0;
  double XScale = 1, YScale = 1;
  int32_t Blend = kWhite;
  double Alpha = 1;
  bool Visible = true;
  bool operator==(const RTile&) const = default;
};

// An instance placed in the room definition.
struct RRoomInstance {
  double X = 0, Y = 0;
  int32_t ObjectIndex = -1;
  int32_t Id = 0;
  std::string CreationCode;
  bool operator==(const RRoomInstance&) const = default;
};

class CRoom {
 public:
  std::string Caption;
  int32_t Speed = 30;
  int32_t Width = 640, Height = 480;
  bool Persistent = false;
  int32_t BackColor = 12632256;  // C0C0C0
  bool DrawBackColor = true;
  std::array<CBack, kRoomLayerCount> Backgrounds;
  bool ViewsEnabled = false;
  std::array<CView, kRoomViewCount> Views;
  std::string CreationCode;
  std::vector<RRoomInstance> Instances;
  std::vector<RTile> Tiles;
  // The tile last added or found: a cache for lookups by id.
  int32_t LastFoundTile = -1;

  // Back to a new room's values, without instances or tiles. Copying a room
  // is its deep copy (Assign).
  void Reset() { *this = CRoom(); }
  bool operator==(const CRoom&) const = default;

  // Places an instance with the next instance id (the counter is
  // advanced); returns the id.
  int32_t AddInstance(double x, double y, int32_t object, int32_t& last_instance_id);

  // Tiles. Positions are room pixels.
  // Appends the tile with the next tile id (the counter is advanced);
  // returns the id.
  int32_t AddTile(RTile tile, int32_t& last_tile_id);
  void ClearTiles();
  int32_t FindTileById(int32_t id);
  void DeleteTile(int32_t index);
  // The first tile whose area holds the point (right and bottom edges
  // excluded) among foreground tiles (depth below 0) or background ones
  // (depth at least 0); -1 if none.
  int32_t FindTileAt(double x, double y, bool foreground);
  // Removes every tile whose area holds the point, edges included, among
  // tiles of depth at most 0 (foreground) or at least 0 (background).
  void DeleteTilesAt(double x, double y, bool foreground);
  // Operations on the tiles whose depth equals `depth` exactly.
  void HideTileLayer(double depth);
  void ShowTileLayer(double depth);
  void DeleteTileLayer(double depth);
  void ShiftTileLayer(double depth, double dx, double dy);
  void SetTileLayerDepth(double depth, double new_depth);
  int32_t FindTileInLayerAt(double depth, double x, double y);
  void DeleteTilesInLayerAt(double depth, double x, double y);
  // Deepest first; tiles of equal depth keep their order. A NaN depth
  // counts as the least deep.
  void SortTilesByDepth();
};

using RoomTable = ResourceTable<CRoom>;

// What the room reader needs from the rest of the game data.
struct RoomReadContext {
  // False for an object index that names no object; unset accepts any.
  std::function<bool(int32_t index)> ObjectExists;
  // The image size of an existing background; false when the index names
  // none. Unset: no background is known.
  std::function<bool(int32_t index, int32_t& width, int32_t& height)> BackgroundSize;
};

// The game-file room record. False for a version other than 541, layer or
// view counts outside 0..8, instance or tile counts larger than the data
// could hold, or an instance of an object that does not exist.
bool ReadRoom(CStream& s, CRoom& room, const RoomReadContext& context);
void WriteRoom(CStream& s, const CRoom& room);

// The room record of saved games. The instances of the running room belong
// to the runtime: `write_instances` writes the active count and records,
// then the deactivated count and records; `read_instances` reads them back
// and is false on a fault.
void WriteSavedRoom(CStream& s, const CRoom& room, const std::function<void(CStream&)>& write_instances);
bool ReadSavedRoom(CStream& s, CRoom& room, const std::function<bool(CStream&)>& read_instances);

// Appends a copy of an existing room; its index, or -1 when the source does
// not exist.
int32_t DuplicateRoom(RoomTable& rooms, int32_t source);
// False when either index lies outside the table. Otherwise the destination
// (made when its slot is empty) becomes a copy of the source, or a new
// room's values when the source slot is empty.
bool AssignRoom(RoomTable& rooms, int32_t destination, int32_t source);

}  // namespace vorlan
