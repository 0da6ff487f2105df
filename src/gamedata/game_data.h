#pragma once
// Everything a game file holds, as loaded: the header, the settings and the
// sixteen sections. Resource kinds whose reader is not built yet keep each
// record as raw bytes, so that loading stays in step and nothing is lost.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/extension_record.h"
#include "gamedata/game_settings.h"
#include "gamedata/included_file_record.h"
#include "gamedata/resource_table.h"
#include "gamedata/stream.h"
#include "resources/background.h"
#include "resources/font.h"
#include "resources/object.h"
#include "resources/path.h"
#include "resources/room.h"
#include "resources/sprite.h"
#include "resources/time_line.h"
#include "sound/sound_resource.h"

namespace vorlan {

constexpr int32_t kGameMagic = 1234321;
constexpr int32_t kGameVersion = 800;

// A record kept as stored: the bytes of a resource entry after its name.
struct RawResource {
  std::vector<uint8_t> Record;
};

struct ScriptRecord {
  std::string Source;
};

struct TriggerRecord {
  std::string Name;
  std::string Condition;
  int32_t Moment = 1;
  std::string ConstantName;
};

struct ConstantDefinition {
  std::string Name;
  std::string ValueText;
};

struct GameData {
  bool DebugMode = false;
  GameSettings Settings;
  std::string D3dxName = "D3DX8.dll";
  int32_t GameId = 0;
  std::array<uint8_t, 16> Guid{};

  std::vector<CExtensionPackage> ExtensionPackages;
  std::vector<std::unique_ptr<TriggerRecord>> Triggers;  // null: an empty slot
  std::vector<ConstantDefinition> Constants;
  ResourceTable<CSound> Sounds{"sound"};
  ResourceTable<CSprite> Sprites{"sprite"};
  ResourceTable<CBackground> Backgrounds{"background"};
  ResourceTable<CPath> Paths{"path"};
  ResourceTable<ScriptRecord> Scripts{""};
  ResourceTable<CFont> Fonts{"font"};
  ResourceTable<CTimeLine> TimeLines{"timeline"};
  ResourceTable<CObject> Objects{"object"};
  ResourceTable<CRoom> Rooms{"room"};
  int32_t LastInstanceId = 100000;
  int32_t LastTileId = 10000000;
  std::vector<CDataFile> IncludedFiles;
  std::vector<uint8_t> GameInformation;               // inflated record
  std::vector<std::string> LibraryInitCode;
  std::vector<int32_t> RoomOrder;
};

// What loading tells the start-up while it runs. Messages are the exact
// texts to show the player.
struct LoadObserver {
  std::function<void(int percent, const std::string& text)> Progress;
  std::function<void(const GameData&)> SettingsRead;
  std::function<void(const std::string& message)> Message;
};

// Reads from just after the magic number to the end of the last section.
// Returns false after reporting a message through the observer; stream
// faults (data that ends early, bad zlib) propagate as exceptions, which the
// caller reports as a corrupted file. The stream is used up: the main part
// is descrambled in its bytes.
bool ReadGameHeader(CStream& stream, GameData& game, const LoadObserver& observer);
// Reads the scrambled main part and its sections. The main part is
// descrambled where it lies, so the stream is left holding it plain.
bool ReadGameData(CStream& stream, GameData& game, const LoadObserver& observer);
// Reads the game identity and the sections from the descrambled main part.
bool ReadGameSections(CStream& plain, GameData& game, const LoadObserver& observer);

// Writes the whole game data, magic first. `scramble_seed` picks the
// scrambling table and filler, so equal input gives equal bytes.
void WriteGameFile(CStream& out, const GameData& game, uint32_t scramble_seed);

}  // namespace vorlan
