// Steps per second of a room of moving instances of two objects with round
// precise masks, where one object has a collision event with the other:
// the cost of finding candidates, testing masks and performing the events.
// Rooms grow with the number of instances so that the density stays that
// of 2,000 instances in 1280x960: the cost per instance should stay flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "allocation_counter.h"
#include "code/random_generator.h"
#include "gamedata/game_data.h"
#include "runtime/collision.h"
#include "runtime/game_loop.h"
#include "runtime/game_setup.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {
namespace {

struct Room {
  GameData game;
  std::unique_ptr<Runner> runner;
};

// A disk of the given size: opaque inside the circle, clear outside.
std::unique_ptr<CSprite> DiskSprite(int32_t size) {
  auto sprite = std::make_unique<CSprite>();
  TBitmap32 image(size, size);
  const double r = size / 2.0;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const double dx = x + 0.5 - r, dy = y + 0.5 - r;
      image.Pixels()[y * size + x] = dx * dx + dy * dy <= r * r ? 0xFF3366CCu : 0x00000000u;
    }
  sprite->Images.push_back(std::move(image));
  sprite->XOrigin = sprite->YOrigin = size / 2;
  sprite->CreateMasks(false, MaskParams{});
  return sprite;
}

std::unique_ptr<Room> MakeRoom(int32_t count) {
  auto room = std::make_unique<Room>();
  GameData& game = room->game;
  game.Sprites.Resize(1);
  game.Sprites.Set(0, "spr_disk", DiskSprite(16));
  game.Objects.Resize(2);
  for (int32_t o = 0; o < 2; ++o) {
    auto object = std::make_unique<CObject>();
    object->SpriteIndex = 0;
    AddCodeAction(*object->GetEvent(event_kind::kCreate, 0), "hits = 0;");
    AddCodeAction(*object->GetEvent(event_kind::kStep, 2), "move_wrap(true, true, 0);");
    if (o == 0) AddCodeAction(*object->GetEvent(event_kind::kCollision, 1), "hits += 1;");
    game.Objects.Set(o, o == 0 ? "obj_a" : "obj_b", std::move(object));
  }
  game.Rooms.Resize(1);
  auto r = std::make_unique<CRoom>();
  const double scale = std::sqrt(count / 2000.0);
  r->Width = static_cast<int32_t>(1280 * scale);
  r->Height = static_cast<int32_t>(960 * scale);
  CRandomGenerator random;
  random.SetRandomSeed(3);
  for (int32_t i = 0; i < count; ++i) {
    const std::string motion = "direction = " + std::to_string(random.RandomBelow(360)) + "; speed = 2;";
    r->Instances.push_back({double(random.RandomBelow(r->Width)), double(random.RandomBelow(r->Height)), i % 2,
                            100001 + i, motion});
  }
  game.LastInstanceId = 100000 + count;
  game.Rooms.Set(0, "room0", std::move(r));
  game.RoomOrder = {0};
  room->runner = std::make_unique<Runner>();
  if (!PrepareGameCode(*room->runner, game, nullptr) || !room->runner->Loop().GameStart()) return nullptr;
  return room;
}

void BM_CollisionEvents(benchmark::State& state) {
  auto room = MakeRoom(static_cast<int32_t>(state.range(0)));
  if (!room) {
    state.SkipWithError("the game did not start");
    return;
  }
  CGameLoop& loop = room->runner->Loop();
  loop.Step();  // lists and buffers reach their size
  const uint64_t before = AllocationCount();
  for (auto _ : state) loop.Step();
  state.counters["allocations_per_step"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  // How many pairs of the two objects touch now: the events have work.
  CInstanceDirectory& instances = room->runner->Instances();
  int64_t touching = 0;
  for (CInstance* a : instances.ObjectInstances(0))
    for (CInstance* b : instances.ObjectInstances(1)) touching += InstancesCollide(*a, *b) ? 1 : 0;
  state.counters["touching_pairs"] = static_cast<double>(touching);
  state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
  // Microseconds of a step per instance.
  state.counters["us_per_instance"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)) * 1e-6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CollisionEvents)->Arg(1000)->Arg(2000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
