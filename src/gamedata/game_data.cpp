/*
 * Loads a whole game from its stream into GameData and writes it back. The header and settings
 * come first, then the main part is descrambled and a table of section readers runs over it in
 * stored order, each filling its own part of GameData. Later sections look things up in earlier
 * ones, so the order matters for more than the stream position. A reader that returns false ends
 * the load with a message, while broken stream data travels up as an exception. The writer lays
 * out the same sequence by hand, so a change to a section's layout has to be made on both sides.
 */
#include "gamedata/game_data.h"

#include "gamedata/scramble.h"
#include "resources/room_order.h"

namespace vorlan {

namespace {

const char kResourceError[] = "Error: Error in resource data.";

// A count read before that many items are allocated. Every item takes at
// least `min_item_size` bytes, so a larger count cannot be genuine.
size_t ReadCount(CStream& s, size_t min_item_size) {
  int32_t n = s.ReadInteger();
  if (n < 0) throw StreamReadError("negative count");
  // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 40 bytes
  // left and items of at least 8, a count of 5 passes and 6 throws.
  if (static_cast<size_t>(n) > s.Remaining() / min_item_size) throw StreamReadError("count past the end");
  return static_cast<size_t>(n);
}

bool ReadExtensionPackages(CStream& s, GameData& g, const LoadObserver& obs) {
  g.ExtensionPackages.clear();
  if (s.ReadInteger() != 700) return false;
  size_t n = ReadCount(s, 4);
  for (size_t i = 0; i < n; ++i) {
    CExtensionPackage p;
    if (!ReadExtensionPackage(s, p)) {
      // The player gets two messages in this case: this one, then the general resource error that
      // ReadGameSections reports for any section returning false.
      if (obs.Message) obs.Message("Error in loading extension packages.");
      return false;
    }
    g.ExtensionPackages.push_back(std::move(p));
  }
  return true;
}

bool ReadTriggers(CStream& s, GameData& g) {
  g.Triggers.clear();
  if (s.ReadInteger() != 800) return false;
  size_t n = ReadCount(s, 4);
  for (size_t i = 0; i < n; ++i) {
    auto block = s.ReadCompressedBlock();
    // The slot is added before the flag is read, so a missing trigger leaves a null entry and
    // those after it keep their indexes.
    g.Triggers.emplace_back();
    if (!block->ReadBoolean()) continue;
    // A wrong version inside a block fails the whole section, unlike a cleared flag, which only
    // leaves the slot empty.
    if (block->ReadInteger() != 800) return false;
    auto t = std::make_unique<TriggerRecord>();
    t->Name = block->ReadString();
    t->Condition = block->ReadString();
    t->Moment = block->ReadInteger();
    t->ConstantName = block->ReadString();
    g.Triggers.back() = std::move(t);
  }
  return true;
}

bool ReadConstants(CStream& s, GameData& g) {
  g.Constants.clear();
  if (s.ReadInteger() != 800) return false;
  // A constant is two strings with no version word or block around them; the 8 allows four bytes
  // for each string.
  size_t n = ReadCount(s, 8);
  for (size_t i = 0; i < n; ++i) {
    ConstantDefinition c;
    c.Name = s.ReadString();
    c.ValueText = s.ReadString();
    g.Constants.push_back(std::move(c));
  }
  return true;
}

// The framing shared by every resource kind: a count, then one compressed
// block per index holding "exists", the name and the record.
template <typename T, typename RecordReader>
bool ReadResourceTable(CStream& s, ResourceTable<T>& table, RecordReader read_record) {
  table.Clear();
  if (s.ReadInteger() != 800) return false;
  size_t n = ReadCount(s, 4);
  // Slots are added as entries are read, so a false count cannot make the
  // table allocate more than the data really holds. Blocks are inflated a
  // batch at a time on all cores and read in order, with the faults in the
  // order reading them one by one would meet them.
  CompressedBlockBatch batch;
  // The inner loop advances i, one step per block, so the outer header has no increment. With n =
  // 10 and batches of 4, 4 and 2, the calls to Read ask for 10, 6 and 2 blocks. A batch that
  // delivers no block has to raise its fault below, or this loop would not end.
  for (size_t i = 0; i < n;) {
    batch.Read(s, n - i);
    for (size_t k = 0; k < batch.Count(); ++k, ++i) {
      auto block = batch.Take(k);
      // Growing comes before the flag test so that an empty slot still takes up its index, and
      // before Set, which writes into an existing slot without growing the table.
      table.Resize(i + 1);
      if (!block->ReadBoolean()) continue;
      std::string name = block->ReadString();
      auto resource = std::make_unique<T>();
      // The record is built outside the table, so one that is refused leaves its slot empty.
      if (!read_record(*block, *resource)) return false;
      table.Set(i, std::move(name), std::move(resource));
    }
    // This comes after the blocks already taken, so a bad record in an earlier block is met before
    // a fault in reading a later one.
    batch.RaiseReadFault();
  }
  return true;
}

bool ReadScriptRecord(CStream& s, ScriptRecord& r) {
  if (s.ReadInteger() != 800) return false;
  r.Source = s.ReadString();
  return true;
}

// Parents are followed in loops everywhere; a cycle can only be a damaged
// file, and is refused here once rather than guarded against in each loop.
bool ReadObjects(CStream& s, GameData& g) {
  // The cycle search needs the finished table, since a parent may have a higher index than its
  // child; && skips it when the read has failed.
  return ReadResourceTable(s, g.Objects, ReadObject) && FindParentCycle(g.Objects) < 0;
}

// Room records are checked against objects and backgrounds through these two callbacks, so both
// tables must be filled before this section is read. The callbacks hold g by reference and live
// only as long as this call.
bool ReadRooms(CStream& s, GameData& g) {
  RoomReadContext context;
  context.ObjectExists = [&g](int32_t index) { return g.Objects.Exists(index); };
  context.BackgroundSize = [&g](int32_t index, int32_t& width, int32_t& height) {
    const CBackground* b = g.Backgrounds.Get(index);
    if (!b) return false;
    width = b->Width();
    height = b->Height();
    return true;
  };
  if (!ReadResourceTable(s, g.Rooms, [&](CStream& b, CRoom& r) { return ReadRoom(b, r, context); })) return false;
  // The two id counters follow the room table directly, with no version word of their own.
  g.LastInstanceId = s.ReadInteger();
  g.LastTileId = s.ReadInteger();
  return true;
}

bool ReadIncludedFiles(CStream& s, GameData& g) {
  g.IncludedFiles.clear();
  if (s.ReadInteger() != 800) return false;
  size_t n = ReadCount(s, 4);
  for (size_t i = 0; i < n; ++i) {
    CDataFile file;
    if (!ReadIncludedFile(*s.ReadCompressedBlock(), file)) return false;
    g.IncludedFiles.push_back(std::move(file));
  }
  return true;
}

bool ReadGameInformation(CStream& s, GameData& g) {
  g.GameInformation.clear();
  // A record of another version is passed over: the game simply has no
  // information to show.
  if (s.ReadInteger() != 800) {
    // The block is passed by its stored length without being inflated, which leaves the stream at
    // the next section.
    s.Skip(s.ReadLength());
    return true;
  }
  g.GameInformation = s.ReadCompressedBlock()->Bytes();
  return true;
}

bool ReadLibraryInitCode(CStream& s, GameData& g) {
  g.LibraryInitCode.clear();
  // The version is judged only after the strings are consumed, so another version still fills
  // LibraryInitCode before the load is refused.
  int32_t version = s.ReadInteger();
  size_t n = ReadCount(s, 4);
  for (size_t i = 0; i < n; ++i) g.LibraryInitCode.push_back(s.ReadString());
  return version == 500;
}

bool ReadRoomOrder(CStream& s, GameData& g) {
  g.RoomOrder.clear();
  if (s.ReadInteger() != 700) return false;
  int32_t n = s.ReadInteger();
  // An order needs at least one room. Zero and negative counts return false and so give the
  // resource message, where the other sections throw on a negative count.
  if (n < 1) return false;
  if (static_cast<size_t>(n) > s.Remaining() / 4) throw StreamReadError("count past the end");
  g.RoomOrder.resize(static_cast<size_t>(n));
  for (auto& room : g.RoomOrder) room = s.ReadInteger();
  // The order is checked against the room table, so the rooms must have been loaded by now.
  return ValidRoomOrder(g.RoomOrder, g.Rooms);
}

struct Section {
  int percent;
  const char* text;
  std::function<bool(CStream&, GameData&, const LoadObserver&)> read;
};

// Builds the list once, on first use. Its order is the order of the data, and no tag tells one
// section from another, so moving an entry makes the readers take the wrong bytes. It also keeps
// backgrounds and objects ahead of rooms, and rooms ahead of the room order. The percentages stop
// at 49 because they are fixed marks, not measured progress.
const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      {0, "Loading extension packages", ReadExtensionPackages},
      {5, "Loading triggers", [](CStream& s, GameData& g, auto&) { return ReadTriggers(s, g); }},
      {6, "Loading constants", [](CStream& s, GameData& g, auto&) { return ReadConstants(s, g); }},
      {7, "Loading sounds", [](CStream& s, GameData& g, auto&) { return ReadResourceTable(s, g.Sounds, ReadSound); }},
      {10, "Loading sprites",
       [](CStream& s, GameData& g, auto&) { return ReadResourceTable(s, g.Sprites, ReadSprite); }},
      {23, "Loading backgrounds",
       [](CStream& s, GameData& g, auto&) { return ReadResourceTable(s, g.Backgrounds, ReadBackground); }},
      {30, "Loading paths", [](CStream& s, GameData& g, auto&) { return ReadResourceTable(s, g.Paths, ReadPath); }},
      {32, "Loading scripts",
       [](CStream& s, GameData& g, auto&) { return ReadResourceTable(s, g.Scripts, ReadScriptRecord); }},
      {34, "Loading fonts", [](CStream& s, GameData& g, auto&) { return ReadResourceTable(s, g.Fonts, ReadFont); }},
      {36, "Loading time lines",
       [](CStream& s, GameData& g, auto&) { return ReadResourceTable(s, g.TimeLines, ReadTimeLine); }},
      {38, "Loading objects", [](CStream& s, GameData& g, auto&) { return ReadObjects(s, g); }},
      {40, "Loading rooms", [](CStream& s, GameData& g, auto&) { return ReadRooms(s, g); }},
      {43, "Loading included files",
       [](CStream& s, GameData& g, auto&) { return ReadIncludedFiles(s, g); }},
      {45, "Loading help", [](CStream& s, GameData& g, auto&) { return ReadGameInformation(s, g); }},
      {47, "Loading library init code",
       [](CStream& s, GameData& g, auto&) { return ReadLibraryInitCode(s, g); }},
      {49, "Loading room order", [](CStream& s, GameData& g, auto&) { return ReadRoomOrder(s, g); }},
  };
  return sections;
}

void Report(const LoadObserver& obs, const std::string& message) {
  // An observer may leave Message unset, and calling an empty std::function would throw.
  if (obs.Message) obs.Message(message);
}

}  // namespace

bool ReadGameHeader(CStream& s, GameData& g, const LoadObserver& obs) {
  if (s.ReadInteger() != kGameVersion) {
    Report(obs, "Error: Wrong version number.");
    return false;
  }
  g.DebugMode = s.ReadBoolean();
  // The version is stored twice, on either side of the debug flag. A mismatch here gives the
  // resource message, not the version one.
  if (s.ReadInteger() != kGameVersion) {
    Report(obs, kResourceError);
    return false;
  }
  ReadGameSettingsFields(*s.ReadCompressedBlock(), g.Settings);
  if (obs.Progress) obs.Progress(1, "Reading data");
  // The observer sees DebugMode and Settings filled in, but the resource sections have not been
  // read yet.
  if (obs.SettingsRead) obs.SettingsRead(g);
  // The graphics helper library of the original platform travels in the
  // data. Nothing here uses it: read it to stay in step, never write it out.
  g.D3dxName = s.ReadString();
  s.ReadCompressedBlock();
  return ReadGameData(s, g, obs);
}

bool ReadGameData(CStream& stream, GameData& g, const LoadObserver& obs) {
  DescrambleGameDataInPlace(stream);
  return ReadGameSections(stream, g, obs);
}

bool ReadGameSections(CStream& s, GameData& g, const LoadObserver& obs) {
  int32_t filler = s.ReadInteger();
  if (filler < 0) throw StreamReadError("negative filler count");
  // The filler is counted in integers, so a count of 3 skips 12 bytes. The sign test above matters
  // because a negative count would become a huge size_t.
  s.Skip(static_cast<size_t>(filler) * 4);
  s.ReadBoolean();
  g.GameId = s.ReadInteger();
  s.ReadBytes(g.Guid.data(), g.Guid.size());
  for (const Section& section : Sections()) {
    if (obs.Progress) obs.Progress(section.percent, section.text);
    // The first section that fails stops the load; g keeps what was read up to then, and the later
    // sections are not touched.
    if (!section.read(s, g, obs)) {
      Report(obs, kResourceError);
      return false;
    }
  }
  return true;
}

namespace {

void WriteTriggers(CStream& s, const GameData& g) {
  s.WriteInteger(800);
  s.WriteInteger(static_cast<int32_t>(g.Triggers.size()));
  for (const auto& t : g.Triggers) {
    CStream block;
    // An empty slot is written as a block holding just the flag, so trigger indexes survive a save
    // and load.
    block.WriteBoolean(t != nullptr);
    if (t) {
      block.WriteInteger(800);
      block.WriteString(t->Name);
      block.WriteString(t->Condition);
      block.WriteInteger(t->Moment);
      block.WriteString(t->ConstantName);
    }
    s.WriteCompressedBlock(block);
  }
}

template <typename T, typename RecordWriter>
void WriteResourceTable(CStream& s, const ResourceTable<T>& table, RecordWriter write_record) {
  s.WriteInteger(800);
  s.WriteInteger(table.Count());
  for (int32_t i = 0; i < table.Count(); ++i) {
    CStream block;
    const T* resource = table.Get(i);
    block.WriteBoolean(resource != nullptr);
    if (resource) {
      block.WriteString(table.RawName(static_cast<size_t>(i)));
      write_record(block, *resource);
    }
    s.WriteCompressedBlock(block);
  }
}

// Must follow the order of Sections() and the field order of each reader, including the version
// words: 700 for extension packages and room order, 500 for library code, 800 for the rest.
void WriteMainPart(CStream& s, const GameData& g) {
  s.WriteInteger(0);  // no filler
  s.WriteBoolean(false);
  s.WriteInteger(g.GameId);
  s.WriteBytes(g.Guid.data(), g.Guid.size());

  s.WriteInteger(700);
  s.WriteInteger(static_cast<int32_t>(g.ExtensionPackages.size()));
  for (const auto& p : g.ExtensionPackages) WriteExtensionPackage(s, p);
  WriteTriggers(s, g);
  s.WriteInteger(800);
  s.WriteInteger(static_cast<int32_t>(g.Constants.size()));
  for (const auto& c : g.Constants) {
    s.WriteString(c.Name);
    s.WriteString(c.ValueText);
  }
  WriteResourceTable(s, g.Sounds, WriteSound);
  WriteResourceTable(s, g.Sprites, WriteSprite);
  WriteResourceTable(s, g.Backgrounds, WriteBackground);
  WriteResourceTable(s, g.Paths, WritePath);
  WriteResourceTable(s, g.Scripts, [](CStream& b, const ScriptRecord& r) {
    b.WriteInteger(800);
    b.WriteString(r.Source);
  });
  WriteResourceTable(s, g.Fonts, WriteFont);
  WriteResourceTable(s, g.TimeLines, WriteTimeLine);
  WriteResourceTable(s, g.Objects, WriteObject);
  WriteResourceTable(s, g.Rooms, WriteRoom);
  s.WriteInteger(g.LastInstanceId);
  s.WriteInteger(g.LastTileId);
  s.WriteInteger(800);
  s.WriteInteger(static_cast<int32_t>(g.IncludedFiles.size()));
  for (const CDataFile& f : g.IncludedFiles) {
    CStream record;
    WriteIncludedFile(record, f);
    s.WriteCompressedBlock(record);
  }
  s.WriteInteger(800);
  s.WriteCompressedBlock(CStream(g.GameInformation));
  s.WriteInteger(500);
  s.WriteInteger(static_cast<int32_t>(g.LibraryInitCode.size()));
  for (const auto& code : g.LibraryInitCode) s.WriteString(code);
  s.WriteInteger(700);
  // ReadRoomOrder refuses a count below 1, so a game that is to load again needs a non-empty
  // RoomOrder.
  s.WriteInteger(static_cast<int32_t>(g.RoomOrder.size()));
  for (int32_t room : g.RoomOrder) s.WriteInteger(room);
}

}  // namespace

void WriteGameFile(CStream& out, const GameData& g, uint32_t scramble_seed) {
  out.WriteInteger(kGameMagic);
  out.WriteInteger(kGameVersion);
  out.WriteBoolean(g.DebugMode);
  out.WriteInteger(kGameVersion);
  CStream settings;
  WriteGameSettingsFields(settings, g.Settings);
  out.WriteCompressedBlock(settings);
  out.WriteString(g.D3dxName);
  // An empty block fills the place of the library that ReadGameHeader reads and drops; without it
  // the reader would be out of step.
  out.WriteCompressedBlock(CStream());
  // The main part is finished in its own stream first, because scrambling works on the complete
  // bytes.
  CStream main;
  WriteMainPart(main, g);
  ScrambleGameData(out, main, MakeScrambleTable(scramble_seed), scramble_seed);
}

}  // namespace vorlan
