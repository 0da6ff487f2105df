/*
 * Writes a small game data file byte by byte from the fields of HandGame, and joins and saves such
 * bytes with a player executable. Bytes puts the magic and the settings first, then has MainPart
 * lay out the sixteen sections and Scrambled store that stream behind a 256-byte table. Fields
 * follow each other by position alone, so adding, dropping or moving one write shifts whatever
 * comes after it. AppendAt and WriteFile work on plain byte vectors and know nothing of the
 * layout.
 */
#include "support/hand_game.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <numeric>

namespace vorlan::test {

namespace {

void Section(CStream& s, const HandGame& g, int index) { s.WriteInteger(g.SectionVersions[index]); }

CStream MainPart(const HandGame& g) {
  CStream s;
  s.WriteInteger(2);  // filler count
  s.WriteInteger(-1);
  s.WriteInteger(-1);
  s.WriteBoolean(true);  // reserved
  s.WriteInteger(g.GameId);
  for (int i = 0; i < 16; ++i) s.WriteBytes("\x11", 1);

  Section(s, g, 0);  // extension packages
  s.WriteInteger(g.ExtensionCount);
  for (int i = 0; i < g.ExtensionCount; ++i) {
    s.WriteInteger(g.ExtensionVersion);
    s.WriteString("pkg");
    s.WriteString("pkgdir");
    s.WriteInteger(0);  // files
    s.WriteInteger(0);  // an empty contents block
  }
  Section(s, g, 1);  // triggers
  s.WriteInteger(0);
  Section(s, g, 2);  // constants
  s.WriteInteger(g.ConstantCount != INT32_MIN ? g.ConstantCount : static_cast<int32_t>(g.Constants.size()));
  // An explicit ConstantCount goes out alone: a count of 5 promises five constants, but the next
  // bytes are already the version of section 3.
  if (g.ConstantCount == INT32_MIN)
    for (const auto& [name, value] : g.Constants) {
      s.WriteString(name);
      s.WriteString(value);
    }
  for (int k = 3; k <= 11; ++k) {  // sounds .. rooms
    Section(s, g, k);
    if (k == 7) {  // scripts
      s.WriteInteger(static_cast<int32_t>(g.Scripts.size()));
      for (const auto& [name, source] : g.Scripts) {
        CStream entry;
        entry.WriteBoolean(true);
        entry.WriteString(name);
        entry.WriteInteger(800);
        entry.WriteString(source);
        s.WriteCompressedBlock(entry);
      }
    } else if (k == 11) {  // rooms: one room without layers, views, instances or tiles
      s.WriteInteger(1);
      CStream entry;
      entry.WriteBoolean(true);
      entry.WriteString("room0");
      entry.WriteInteger(541);
      entry.WriteString("");  // caption
      for (int32_t v : {640, 480, 30, 0, 0, 1}) entry.WriteInteger(v);  // size, speed, flags, colour
      entry.WriteString("");  // creation code
      for (int32_t v : {0, 0, 0, 0, 0}) entry.WriteInteger(v);  // layers, views enabled, views, instances, tiles
      s.WriteCompressedBlock(entry);
      s.WriteInteger(100000);
      s.WriteInteger(10000000);
    } else {
      s.WriteInteger(0);
    }
  }
  Section(s, g, 12);  // included files
  s.WriteInteger(0);
  Section(s, g, 13);  // game information
  s.WriteCompressedBlock(CStream());
  Section(s, g, 14);  // library init code
  s.WriteInteger(1);
  s.WriteString("");
  Section(s, g, 15);  // room order
  s.WriteInteger(g.RoomOrderCount);
  // Every entry is 0, the index of the only room, so a count of 3 lists that room three times.
  for (int i = 0; i < g.RoomOrderCount; ++i) s.WriteInteger(0);
  return s;
}

// Stores the main part with the identity table (or a broken one): the
// chaining still applies, so each stored byte adds the previous one.
void Scrambled(CStream& out, const CStream& plain, bool bad_table) {
  out.WriteInteger(1);
  out.WriteInteger(0);
  out.WriteInteger(12345);
  std::array<uint8_t, 256> t;
  std::iota(t.begin(), t.end(), 0);
  // Now 8 occurs twice and 7 not at all, so the table has no inverse. The same broken table is
  // stored and used on the data below.
  if (bad_table) t[7] = 8;
  out.WriteBytes(t.data(), 256);
  std::vector<uint8_t> b = plain.Bytes();
  for (size_t i = 0; i < b.size(); ++i) {
    // With the identity table j is the start of the current 256-byte stretch: i = 300 gives 300 -
    // 44 = 256. The guard matters for the broken table, where i = 7 would give 7 - 8 and wrap
    // around.
    size_t j = i >= t[i % 256] ? i - t[i % 256] : 0;
    std::swap(b[i], b[j]);
  }
  // Runs upwards because b[i - 1] must already be in its stored form; byte 0 stays as it is.
  // Identity table: 5, 10, 250 become 5, then 10 + 5 + 1 = 16, then (250 + 16 + 2) & 255 = 12.
  for (size_t i = 1; i < b.size(); ++i) b[i] = t[(b[i] + b[i - 1] + i) & 255];
  out.WriteInteger(static_cast<int32_t>(b.size()));
  out.WriteBytes(b.data(), b.size());
}

}  // namespace

std::vector<uint8_t> HandGame::Bytes() const {
  CStream s;
  s.WriteInteger(1234321);
  s.WriteInteger(Version);
  s.WriteBoolean(false);
  s.WriteInteger(SettingsVersion);
  CStream settings;
  for (int i = 0; i < 23; ++i) {
    // FullScreen .. FreezeOnLoseFocus: booleans and integers alike are 4 bytes.
    int32_t v = (i == 4) ? 100 : (i == 3 ? 1 : 0);
    settings.WriteInteger(v);
  }
  settings.WriteBoolean(ShowProgressBar);
  if (ShowProgressBar) {
    settings.WriteBoolean(false);
    settings.WriteBoolean(false);
  }
  settings.WriteBoolean(false);  // no loading image
  settings.WriteBoolean(false);
  settings.WriteInteger(255);
  for (int i = 0; i < 5; ++i) settings.WriteBoolean(i == 1);
  if (BadSettingsZlib) {
    // The length matches the eight bytes that follow, so only the content of the block is wrong
    // and the fields after it keep their places.
    s.WriteInteger(8);
    s.WriteBytes("notzlib!", 8);
  } else {
    s.WriteCompressedBlock(settings);
  }
  s.WriteString("D3DX8.dll");
  s.WriteCompressedBlock(CStream(std::vector<uint8_t>(100, 0xCC)));
  Scrambled(s, MainPart(*this), BadTable);
  return s.Bytes();
}

// The probe must not lie below the player's size, since resize would then cut the player short. A
// player that cannot be read counts as empty and leaves only zeros before the data.
std::vector<uint8_t> AppendAt(const std::string& player, size_t probe, const std::vector<uint8_t>& data) {
  std::ifstream in(player, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(probe, 0);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // chmod ignores the umask, so the mode is exactly 0755.
  if (executable) chmod(path.c_str(), 0755);
}

}  // namespace vorlan::test
