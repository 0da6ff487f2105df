/*
 * Finds where the game goes from a plain list of room numbers, in which a room may stand more than
 * once.
 */
#include "resources/room_order.h"

namespace vorlan {

int32_t FirstRoom(const std::vector<int32_t>& order) { return order.empty() ? -1 : order.front(); }

int32_t LastRoom(const std::vector<int32_t>& order) { return order.empty() ? -1 : order.back(); }

int32_t PreviousRoom(const std::vector<int32_t>& order, int32_t room) {
  for (size_t i = 1; i < order.size(); ++i)
    if (order[i] == room) return order[i - 1];
  return -1;
}

int32_t NextRoom(const std::vector<int32_t>& order, int32_t room) {
  // Searching from the back makes the last place count: in {1, 2, 1, 3} the room after 1 is 3.
  for (size_t i = order.size(); i-- > 1;)
    if (order[i - 1] == room) return order[i];
  return -1;
}

bool ValidRoomOrder(const std::vector<int32_t>& order, const RoomTable& rooms) {
  if (order.empty()) return false;
  for (int32_t room : order)
    if (!rooms.Exists(room)) return false;
  return true;
}

}  // namespace vorlan
