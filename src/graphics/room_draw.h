#pragma once
// Drawing the running room through its views: views follow their
// instances, instances and tiles are put in depth order, and each visible
// view draws the background colour, the background layers, the depth-sorted
// mixture of tiles and instances, the foregrounds and the cursor sprite.
// Also the window caption with score, lives and health, and fitting the
// region to the room.
#include <cstdint>

namespace vorlan {

class Runner;
class CInstance;

// Fits the region (and window and drawing area) to the room or its ports.
void SizeRegionToRoom(Runner& runner);
// Moves the views after the instances they follow and refreshes the view
// mouse table.
void FollowViews(Runner& runner);
// Everything the step's draw phase and screen_redraw do before presenting.
// Without a display device only the views follow and the caption is set.
void DrawRoom(Runner& runner);
// The caption from room_caption, score, lives and health.
void UpdateCaption(Runner& runner);

// The mouse in room coordinates through view v (window_view_mouse_get_*),
// or through the view under it (window_views_mouse_get_*, mouse_x/mouse_y).
void ViewMouse(Runner& runner, int32_t view, int32_t& x, int32_t& y);
void ViewsMouse(Runner& runner, int32_t& x, int32_t& y);
// window_view_mouse_set / window_views_mouse_set.
void SetViewMouse(Runner& runner, int32_t view, double x, double y);
void SetViewsMouse(Runner& runner, double x, double y);

// Default drawing of an instance without a draw event: its sprite, plain
// when untransformed.
void DrawInstanceSprite(Runner& runner, const CInstance& inst);

}  // namespace vorlan
