#pragma once
// The built-in functions that move the calling instance: motion, moving
// towards a point, snapping, random places, wrapping, moving into contact
// with or out of other instances, bouncing, distances, and following paths.
#include <cstddef>
#include <cstdint>

namespace vorlan {

class CInstance;
struct FunctionTableEntry;

const FunctionTableEntry* MotionFunctionTable(size_t& count);

// The operations behind the functions and the actions that do the same.
// solidOnly: only solid instances block; otherwise every instance does.
// A maximum of 0 or less means 1000 steps.
void MoveContact(CInstance& self, double direction, double maximum, bool solidOnly);
void MoveOutside(CInstance& self, double direction, double maximum, bool solidOnly);
void MoveBounce(CInstance& self, bool advanced, bool solidOnly);
void MoveRandom(CInstance& self, double hsnap, double vsnap);
void MoveSnap(CInstance& self, double hsnap, double vsnap);
void MoveWrap(CInstance& self, bool horizontal, bool vertical, double margin);
void MoveTowardsPoint(CInstance& self, double x, double y, double speed);

}  // namespace vorlan
