// Particles as games use them: the built-in functions with good and bad
// indices, the main loop advancing systems, the particle actions and the
// effects across a room change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "particles/particles.h"
#include "runtime/game_loop.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// Each trace call adds one group to the text that TakeTrace returns, with " | " between groups.
// Types, systems, emitters and attractors are numbered separately, each from 0, so the first t and
// ps are both 0. Creating an emitter in unknown system 99 gives -1. After destroy_all the next
// emitter is number 0 again, so a destroyed slot is reused.
TEST(ParticleGame, FunctionsWithGoodAndBadIndices) {
  GameDef def;
  def.objects = {{"obj", {{"create", 0, R"(
t = part_type_create();
trace(t, part_type_exists(t), part_type_exists(t + 1), part_type_exists(-1));
ps = part_system_create();
trace(ps, part_system_exists(ps), part_system_exists(7), part_system_exists(-3));
trace(part_emitter_create(99), part_attractor_create(ps), part_emitter_create(ps), part_emitter_create(ps));
part_emitter_destroy(ps, 0);
trace(part_emitter_exists(ps, 0), part_emitter_exists(ps, 1), part_emitter_exists(ps, 2), part_emitter_exists(99, 1));
trace(part_emitter_create(ps));
part_emitter_destroy_all(ps);
trace(part_emitter_create(ps), part_emitter_exists(ps, 1));
part_type_life(t, 2.5, 2.5);
part_particles_create(ps, 10, 10, t, 5);
part_particles_create(ps, 10, 10, t + 5, 5);
part_particles_create(99, 10, 10, t, 5);
part_particles_create(ps, 10, 10, t, -2);
trace(part_particles_count(ps), part_particles_count(99));
// Functions on things that do not exist do nothing.
part_type_size(55, 1, 2, 3, 4);
part_type_color_rgb(-1, 0, 0, 0, 0, 0, 0);
part_system_depth(55, 3);
part_emitter_region(ps, 42, 0, 1, 0, 1, 0, 0);
part_emitter_burst(ps, 42, t, 10);
part_changer_types(55, 0, t, t);
part_system_update(55);
part_system_drawit(55);
frozen = part_system_create();
part_system_automatic_update(frozen, false);
part_particles_create(frozen, 0, 0, t, 3);
)"},
                                 {"step", 0, "trace(part_particles_count(ps), part_particles_count(frozen));"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame g(def, "particle_functions");
  g.Start();
  // The last group is 5 0: of the four create calls before it, the ones with an unknown type, an
  // unknown system or a count of -2 add nothing.
  EXPECT_EQ(g.TakeTrace(), "0 1 0 0 | 0 1 0 0 | -1 0 0 1 | 0 1 0 0 | 0 | 0 0 | 5 0");
  // Life 2.5 is rounded to 2: the particles die in the second step (the
  // step event comes before the systems advance).
  g.Step(3);
  // The frozen system keeps its 3 particles because automatic update is off, so their age does not
  // advance although they share the type whose particles die in ps.
  EXPECT_EQ(g.TakeTrace(), "5 3 | 5 3 | 0 3");
  // A bad index is not a script error: calls on missing things must leave the error list empty.
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

TEST(ParticleGame, ParticleActionsBuildASystemThatTheLoopAdvances) {
  GameDef def;
  def.objects = {{"obj",
                  {{"create", 0, R"(
action_partsyst_create(5);
action_parttype_create(0, pt_shape_disk, -1, 1, 1, 0);
action_parttype_life(0, 3, 3);
action_parttype_speed(0, 2, 2, 0, 0, 0);
action_partemit_create(0, ps_shape_line, 0, 10, 0, 20);
action_partemit_burst(0, 0, 4);
trace(part_particles_count(0));
)"},
                   {"step", 0, "trace(part_particles_count(0));"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame g(def, "particle_actions");
  g.Start();
  EXPECT_EQ(g.TakeTrace(), "4");
  // Particles move 2 pixels a step along x from the emitter's diagonal.
  const RParticleSystem* ps = g.runner().Particles().Engine.System(0);
  // A fatal check, because ps is dereferenced right below.
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->Depth, 5);
  // The line region runs from (0, 0) to (10, 20), so wherever a particle lands on it, y is twice
  // x.
  for (const RParticle& p : ps->Particles) EXPECT_DOUBLE_EQ(p.Y, 2 * p.X);
  g.Step();
  // One step at speed 2 and direction 0 adds 2 to X and leaves Y alone; taking the 2 off again
  // must give a point on the emitter's line.
  for (const RParticle& p : ps->Particles) EXPECT_DOUBLE_EQ(p.Y, 2 * (p.X - 2));
  g.Step(3);
  // With life 3 the particles die at the end of the third step, after that step's trace, so the
  // fourth is the first to see 0.
  EXPECT_EQ(g.TakeTrace(), "4 | 4 | 4 | 0");
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

TEST(ParticleGame, EffectsLandInTheirSystemsAndGoWithTheRoom) {
  GameDef def;
  // This event runs in both rooms, but the effects are made in room0 alone, so what room1 traces
  // is what survived the change.
  def.objects = {{"obj", {{"other", 4, R"(
if (room == room0) {
  effect_create_below(ef_explosion, 50, 50, 1, c_red);
  effect_create_above(ef_ring, 50, 50, 5, c_red);
  effect_create_above(12, 50, 50, 1, c_red);
}
trace(part_system_exists(0), part_system_exists(1), part_particles_count(0), part_particles_count(1));
)"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}, {"room1", {{"obj", 0, 0}}}};
  PlayedGame g(def, "particle_effects");
  g.Start();
  // System 0 takes the effects from below and system 1 those from above. The ring and the unknown
  // kind 12 together leave one particle in system 1.
  EXPECT_EQ(g.TakeTrace(), "1 1 21 1");
  const CParticles& parts = g.runner().Particles();
  EXPECT_EQ(parts.Engine.TypeCount(), 35);
  // This is just a request; the room changes during the step that follows.
  g.runner().Loop().SetRoomRequest(1);
  g.Step();
  // Both systems still exist in the new room, but their particles are gone.
  EXPECT_EQ(g.TakeTrace(), "1 1 0 0");
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

}  // namespace
}  // namespace vorlan::test
