// The player from its start to its first step, run as a process the way a
// person starts a game: an empty game, and a generated game of about 100 MB
// of inflated sprite data. Peers measured in the same run: starting a
// process that does nothing (for the empty game), and inflating the large
// game's compressed blocks one after another on one core (for the load).
// Peak memory is the player's largest resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/game_data.h"
#include "gamedata/stream.h"
#include "resources/room.h"
#include "resources/sprite.h"

namespace vorlan {
namespace {

struct RunResult {
  double seconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

// Runs a program to its end: wall time and the child's peak resident size.
RunResult RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  RunResult r;
  if (pid < 0) return r;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

RunResult BestOf(int n, const std::vector<std::string>& args) {
  RunResult best;
  best.seconds = 1e100;
  for (int i = 0; i < n; ++i) {
    RunResult r = RunProgram(args);
    if (!r.ok) return r;
    if (r.seconds < best.seconds) best = r;
  }
  return best;
}

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vorlan_bench_" +
         std::to_string(getpid()) + "_" + name;
}

// A game of one empty room, plus the given sprites.
std::string WriteGame(const char* name, std::vector<std::unique_ptr<CSprite>> sprites) {
  GameData game;
  game.Sprites.Resize(static_cast<int32_t>(sprites.size()));
  for (size_t i = 0; i < sprites.size(); ++i)
    game.Sprites.Set(static_cast<int32_t>(i), "spr_" + std::to_string(i), std::move(sprites[i]));
  game.Rooms.Resize(1);
  game.Rooms.Set(0, "room0", std::make_unique<CRoom>());
  game.RoomOrder = {0};
  CStream out;
  WriteGameFile(out, game, 1);
  const std::string path = TempPath(name);
  out.SaveToFile(path);
  return path;
}

// Sprite pictures like drawn ones: flat patches with some noise, which
// inflate about three times larger than they are stored.
std::unique_ptr<CSprite> PictureSprite(int32_t size, uint32_t seed) {
  auto sprite = std::make_unique<CSprite>();
  TBitmap32 image(size, size);
  uint32_t x = seed * 2654435761u + 1;
  for (int32_t py = 0; py < size; ++py)
    for (int32_t px = 0; px < size; ++px) {
      x = x * 1103515245u + 12345u;
      const uint32_t patch = static_cast<uint32_t>((px / 32) * 7 + (py / 32) * 13) * 0x00103050u;
      image.Pixels()[py * size + px] = 0xFF000000u | ((patch + ((x >> 16) & 0x070707u)) & 0xFFFFFFu);
    }
  sprite->Images.push_back(std::move(image));
  return sprite;
}

void BM_EmptyGameStartup(benchmark::State& state) {
  const std::string game = WriteGame("empty.game", {});
  const std::vector<std::string> player = {VORLAN_PLAYER_PATH, "--headless", "--steps", "1", game};
  const std::vector<std::string> peer = {"/bin/true"};
  RunResult ours, other;
  for (auto _ : state) {
    ours = BestOf(5, player);
    other = BestOf(5, peer);
  }
  std::remove(game.c_str());
  if (!ours.ok || !other.ok) {
    state.SkipWithError("the player or the peer failed");
    return;
  }
  state.counters["ms"] = ours.seconds * 1e3;
  state.counters["peer_ms"] = other.seconds * 1e3;
  state.counters["ratio"] = ours.seconds / other.seconds;
  state.counters["peak_mb"] = ours.peakMegabytes;
}
BENCHMARK(BM_EmptyGameStartup)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LargeGameLoad(benchmark::State& state) {
  // 100 sprites of 512 x 512: 100 MB of pixels.
  constexpr int kSprites = 100;
  constexpr int32_t kSize = 512;
  std::vector<std::unique_ptr<CSprite>> sprites;
  std::vector<std::vector<uint8_t>> blocks;
  double inflatedBytes = 0;
  for (int i = 0; i < kSprites; ++i) {
    sprites.push_back(PictureSprite(kSize, static_cast<uint32_t>(i)));
    // The resource's block as the game file stores it.
    CStream record;
    record.WriteBoolean(true);
    record.WriteString("spr_" + std::to_string(i));
    WriteSprite(record, *sprites.back());
    inflatedBytes += static_cast<double>(record.Size());
    blocks.push_back(Deflate(record.Data(), record.Size()));
  }
  const std::string game = WriteGame("large.game", std::move(sprites));
  const std::vector<std::string> player = {VORLAN_PLAYER_PATH, "--headless", "--steps", "1", game};
  RunResult ours;
  double peerSeconds = 1e100;
  for (auto _ : state) {
    ours = BestOf(3, player);
    for (int round = 0; round < 3; ++round) {
      const auto start = std::chrono::steady_clock::now();
      for (const auto& b : blocks) benchmark::DoNotOptimize(Inflate(b.data(), b.size()));
      peerSeconds = std::min(
          peerSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::remove(game.c_str());
  if (!ours.ok) {
    state.SkipWithError("the player failed");
    return;
  }
  state.counters["ms"] = ours.seconds * 1e3;
  state.counters["inflate_one_core_ms"] = peerSeconds * 1e3;
  state.counters["ratio"] = ours.seconds / peerSeconds;
  state.counters["inflated_mb"] = inflatedBytes / (1024.0 * 1024.0);
  state.counters["peak_mb"] = ours.peakMegabytes;
  state.counters["peak_ratio"] = ours.peakMegabytes / (inflatedBytes / (1024.0 * 1024.0));
}
BENCHMARK(BM_LargeGameLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
