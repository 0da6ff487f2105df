// Tile operations of a room: the room functions change the definitions,
// the tile functions the running room.
#include <algorithm>
#include <cmath>

#include "resources/room.h"

namespace vorlan {

namespace {

// The far edges are left out, so a tile at 0 with width 16 ends just before 16 and tiles laid side
// by side do not both claim the point there.
bool InsideHalfOpen(const RTile& t, double x, double y) {
  return t.X <= x && x < t.X + t.Width && t.Y <= y && y < t.Y + t.Height;
}

// The far edges count as well: x = 16 touches a tile at 0 of width 16 and also a neighbour that
// starts at 16.
bool InsideClosed(const RTile& t, double x, double y) {
  return t.X <= x && x <= t.X + t.Width && t.Y <= y && y <= t.Y + t.Height;
}

template <typename Pred>
void RemoveTiles(std::vector<RTile>& tiles, Pred pred) {
  tiles.erase(std::remove_if(tiles.begin(), tiles.end(), pred), tiles.end());
}

}  // namespace

int32_t CRoom::AddTile(RTile tile, int32_t& last_tile_id) {
  // The counter belongs to the caller and is raised before use, so it always holds the id given
  // out last.
  tile.Id = ++last_tile_id;
  Tiles.push_back(tile);
  LastFoundTile = static_cast<int32_t>(Tiles.size()) - 1;
  return tile.Id;
}

void CRoom::ClearTiles() {
  Tiles.clear();
  LastFoundTile = -1;
}

int32_t CRoom::FindTileById(int32_t id) {
  // The index found last is tried first. It is checked against the size and the id, so an outdated
  // one costs a scan and not a wrong answer.
  if (LastFoundTile >= 0 && static_cast<size_t>(LastFoundTile) < Tiles.size() &&
      Tiles[static_cast<size_t>(LastFoundTile)].Id == id)
    return LastFoundTile;
  for (size_t i = 0; i < Tiles.size(); ++i)
    if (Tiles[i].Id == id) return LastFoundTile = static_cast<int32_t>(i);
  return -1;
}

void CRoom::DeleteTile(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= Tiles.size()) return;
  Tiles.erase(Tiles.begin() + index);
  // Tiles behind the erased one move down a place, so the remembered index could now name a
  // different tile.
  LastFoundTile = -1;
}

int32_t CRoom::FindTileAt(double x, double y, bool foreground) {
  for (size_t i = 0; i < Tiles.size(); ++i) {
    const RTile& t = Tiles[i];
    bool layer_ok = foreground ? t.Depth < 0 : t.Depth >= 0;
    // The first match in list order wins, so sorting the tiles can change which one is found.
    if (layer_ok && InsideHalfOpen(t, x, y)) return LastFoundTile = static_cast<int32_t>(i);
  }
  return -1;
}

void CRoom::DeleteTilesAt(double x, double y, bool foreground) {
  RemoveTiles(Tiles, [&](const RTile& t) {
    // Depth 0 counts as foreground and as background here, while FindTileAt takes it as background
    // only.
    bool layer_ok = foreground ? t.Depth <= 0 : t.Depth >= 0;
    return layer_ok && InsideClosed(t, x, y);
  });
  LastFoundTile = -1;
}

void CRoom::HideTileLayer(double depth) {
  for (RTile& t : Tiles)
    if (t.Depth == depth) t.Visible = false;
}

void CRoom::ShowTileLayer(double depth) {
  for (RTile& t : Tiles)
    if (t.Depth == depth) t.Visible = true;
}

void CRoom::DeleteTileLayer(double depth) {
  RemoveTiles(Tiles, [&](const RTile& t) { return t.Depth == depth; });
  LastFoundTile = -1;
}

void CRoom::ShiftTileLayer(double depth, double dx, double dy) {
  for (RTile& t : Tiles)
    if (t.Depth == depth) {
      t.X += dx;
      t.Y += dy;
    }
}

// The tiles keep their places in the list, so indices stay valid, but the list may no longer be in
// depth order until SortTilesByDepth runs.
void CRoom::SetTileLayerDepth(double depth, double new_depth) {
  for (RTile& t : Tiles)
    if (t.Depth == depth) t.Depth = new_depth;
}

int32_t CRoom::FindTileInLayerAt(double depth, double x, double y) {
  for (size_t i = 0; i < Tiles.size(); ++i)
    if (Tiles[i].Depth == depth && InsideHalfOpen(Tiles[i], x, y)) return LastFoundTile = static_cast<int32_t>(i);
  return -1;
}

void CRoom::DeleteTilesInLayerAt(double depth, double x, double y) {
  RemoveTiles(Tiles, [&](const RTile& t) { return t.Depth == depth && InsideHalfOpen(t, x, y); });
  LastFoundTile = -1;
}

void CRoom::SortTilesByDepth() {
  // A total order even with NaN depths, which a set depth can be: NaN sorts
  // after every number.
  auto deeper = [](const RTile& a, const RTile& b) {
    if (std::isnan(a.Depth)) return false;
    if (std::isnan(b.Depth)) return true;
    return a.Depth > b.Depth;
  };
  // A list already in order is left alone, which keeps LastFoundTile usable.
  if (std::is_sorted(Tiles.begin(), Tiles.end(), deeper)) return;
  // Stable, so tiles of equal depth keep the order they had.
  std::stable_sort(Tiles.begin(), Tiles.end(), deeper);
  LastFoundTile = -1;
}

}  // namespace vorlan
