#pragma once
// Where graphics takes part in the main loop: drawing the room, presenting
// frames, fitting the region to a new room and the room transitions; also
// the built-in variables graphics keeps and the textures of the game's
// pictures.
namespace vorlan {

class Runner;

// Fills the runner's drawing hooks and installs the graphics variables.
// The hooks use whatever graphics the runner has when they run.
void AttachGraphicsHooks(Runner& runner);

// Makes the textures of every sprite, background and font of the game.
void MakeGameTextures(Runner& runner);

}  // namespace vorlan
