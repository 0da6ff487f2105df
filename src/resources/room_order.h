#pragma once
// The room order: the rooms in the order the game moves through them; the
// first is where the game starts.
#include <cstdint>
#include <vector>

#include "resources/room.h"

namespace vorlan {

// -1 for an empty order.
int32_t FirstRoom(const std::vector<int32_t>& order);
int32_t LastRoom(const std::vector<int32_t>& order);
// The room before the first place `room` holds after the start of the
// order; -1 when `room` is the first room or not in the order.
int32_t PreviousRoom(const std::vector<int32_t>& order, int32_t room);
// The room after the last place `room` holds before the end of the order;
// -1 when `room` is the last room or not in the order.
int32_t NextRoom(const std::vector<int32_t>& order, int32_t room);
// True when the order is not empty and every entry names an existing room.
bool ValidRoomOrder(const std::vector<int32_t>& order, const RoomTable& rooms);

}  // namespace vorlan
