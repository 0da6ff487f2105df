// Steps per second of a room full of instances that each run a short step
// event (move and wrap at the room edge), headless and without drawing:
// the cost of dispatching events and walking the instance lists.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "allocation_counter.h"
#include "gamedata/game_data.h"
#include "runtime/game_loop.h"
#include "runtime/game_setup.h"
#include "runtime/runner.h"

namespace vorlan {
namespace {

struct Room {
  GameData game;
  std::unique_ptr<Runner> runner;
};

std::unique_ptr<Room> MakeRoom(int32_t count, const std::string& stepCode) {
  auto room = std::make_unique<Room>();
  GameData& game = room->game;
  game.Objects.Resize(1);
  auto object = std::make_unique<CObject>();
  AddCodeAction(*object->GetEvent(event_kind::kStep, 0), stepCode);
  game.Objects.Set(0, "obj_mover", std::move(object));
  game.Rooms.Resize(1);
  auto r = std::make_unique<CRoom>();
  for (int32_t i = 0; i < count; ++i) r->Instances.push_back({double(i % 640), double(i / 640 * 2), 0, 100001 + i, ""});
  game.LastInstanceId = 100000 + count;
  game.Rooms.Set(0, "room0", std::move(r));
  game.RoomOrder = {0};
  room->runner = std::make_unique<Runner>();
  if (!PrepareGameCode(*room->runner, game, nullptr) || !room->runner->Loop().GameStart()) return nullptr;
  return room;
}

// Steps a room of state.range(0) instances whose step event runs stepCode.
void StepRoom(benchmark::State& state, const char* stepCode) {
  auto room = MakeRoom(static_cast<int32_t>(state.range(0)), stepCode);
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
  state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
}

void BM_StepEvents(benchmark::State& state) { StepRoom(state, "x += 1; if (x >= room_width) x -= room_width;"); }
BENCHMARK(BM_StepEvents)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same room with an empty step event: the cost of dispatching alone.
void BM_EmptyStep(benchmark::State& state) { StepRoom(state, ""); }
BENCHMARK(BM_EmptyStep)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
