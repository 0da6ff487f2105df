// The high-score entries as stored: the encoding against hand-worked texts,
// damaged texts, the insertion rules and separate tables per game id.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "dialogs/highscore_table.h"
#include "platform/user_store.h"
#include "support/run_process.h"

namespace vorlan {
namespace {

TEST(HighscoreEncoding, MatchesHandWorkedTexts) {
  struct Case {
    int32_t score;
    const char* name;
    int32_t gameId;
    const char* text;
  };
  // Game id 4711 shifts cell i by i + 103 (4711 mod 256): 100 + 104 = 204
  // = "MM"; the zero cells 2..16 give 105..119; "A" 65 + 120 = 185 = "LJ",
  // "l" 108 + 121 = 229 = "OF". Game id 0: 1000 = 232 + 3 x 256.
  const Case cases[] = {
      {100, "Al", 4711, "MMGJGKGLGMGNGOGPHAHBHCHDHEHFHGHHLJOF"},
      {1000, "", 0, "OJAFADAEAFAGAHAIAJAKALAMANAOAPBA"},
      {0, "", 255, "AAABACADAEAFAGAHAIAJAKALAMANAOAP"},
  };
  // The last case shows the wrap: with id 255, cell 1 holds 0 + 1 + 255 = 256, kept as 0 = "AA",
  // and cell 16 holds 271 - 256 = 15 = "AP".
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeHighscoreEntry(c.score, c.name, c.gameId), c.text) << c.text;
    // Neither start value occurs in a case, so decoding has to write both results, even a score of
    // 0 and an empty name.
    int32_t score = -5;
    std::string name = "x";
    ASSERT_TRUE(DecodeHighscoreEntry(c.text, c.gameId, score, name)) << c.text;
    EXPECT_EQ(score, c.score);
    EXPECT_EQ(name, c.name);
  }
}

TEST(HighscoreEncoding, RoundTripsEveryByteAndNegativeScores) {
  std::string all;
  // Starts at 1, so the names hold no zero byte.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  for (int32_t id : {0, 4711, -3, 2147483647}) {
    // The lowest int32_t is written as a difference because 2147483648 does not fit an int
    // literal.
    for (int32_t score : {0, 1, -1, -300, 2147483647, -2147483647 - 1}) {
      int32_t s = 0;
      std::string n;
      // 200 bytes stay under the 240 a name may have, so the name must come back whole.
      ASSERT_TRUE(DecodeHighscoreEntry(EncodeHighscoreEntry(score, all.substr(0, 200), id), id, s, n));
      EXPECT_EQ(s, score) << id;
      EXPECT_EQ(n, all.substr(0, 200));
    }
  }
}

TEST(HighscoreEncoding, LongNamesAreCutAndDamagedTextsRefused) {
  const std::string longName(300, 'z');
  const std::string text = EncodeHighscoreEntry(5, longName, 9);
  // Each cell takes two letters: 16 cells for the head and 240 for the cut name make 512.
  EXPECT_EQ(text.size(), (16 + 240) * 2u);
  int32_t s = 0;
  std::string n;
  ASSERT_TRUE(DecodeHighscoreEntry(text, 9, s, n));
  EXPECT_EQ(n, std::string(240, 'z'));
  const std::string good = EncodeHighscoreEntry(7, "ok", 9);
  // In turn: no text, too short, one letter short of the 16 head cells, an odd length, a
  // lower-case letter, a letter past P, and a zero byte in a text of the right length (hence the
  // explicit 2).
  for (const std::string& bad : {std::string(), std::string("AB"), good.substr(0, 31), good + "A",
                                 "a" + good.substr(1), "Q" + good.substr(1), good.substr(0, 30) + std::string("A\0", 2)}) {
    // Set anew for each text, since a refused text must leave both outputs as they were.
    s = 77;
    n = "kept";
    EXPECT_FALSE(DecodeHighscoreEntry(bad, 9, s, n)) << bad;
    EXPECT_EQ(s, 77);
    EXPECT_EQ(n, "kept");
  }
}

// Ranks count from 1 and the array from 0. The names p1 to p10 record the first rank, so a test
// can see which entry moved.
CHighscoreTable TableOf(const std::array<int32_t, 10>& scores) {
  CHighscoreTable t;
  t.Clear("<nobody>");
  for (int32_t r = 1; r <= 10; ++r) t.At(r) = {"p" + std::to_string(r), scores[static_cast<size_t>(r - 1)]};
  return t;
}

TEST(HighscoreTable, InsertionRules) {
  CHighscoreTable t = TableOf({500, 400, 100, 50, 40, 30, 20, 10, 5, 1});
  EXPECT_EQ(t.Insert("new", 100), 4);  // an equal score stays below
  EXPECT_EQ(t.At(3).Name, "p3");
  EXPECT_EQ(t.At(4).Name, "new");
  EXPECT_EQ(t.At(5).Name, "p4");
  EXPECT_EQ(t.At(10).Name, "p9");  // the last one dropped out
  EXPECT_EQ(t.Insert("top", 1000), 1);
  EXPECT_EQ(t.At(2).Score, 500);
  CHighscoreTable full = TableOf({9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  // Rank 0 means not entered: an equal score goes below its equals, and here that would be rank
  // 11.
  EXPECT_EQ(full.Insert("same", 9), 0);
  EXPECT_EQ(full.Insert("less", 3), 0);
  EXPECT_EQ(full.At(10).Name, "p10");
  t.Clear("none");
  EXPECT_EQ(t.At(7).Name, "none");
  EXPECT_EQ(t.At(7).Score, 0);
}

TEST(HighscoreTable, EachGameIdKeepsItsOwnTableInTheStore) {
  const std::string folder = test::MakeTestFolder("highscore_store");
  UserStore store(folder + "/store.db");
  CHighscoreTable a;
  a.Load(store, 11, "<nobody>");
  EXPECT_EQ(a.At(1).Name, "<nobody>");
  a.Insert("Ann", 70);
  a.SaveAll(store, 11);
  CHighscoreTable b;
  b.Load(store, 12, "-");
  b.Insert("Bob", 30);
  b.SaveAll(store, 12);
  // A damaged entry reads as the empty-name text and 0.
  ASSERT_TRUE(store.Write(StoreRoot::CurrentUser, "\\Software\\Vorlan\\Scores\\11", "Rank2", StoreValue::Text("XYZ")));
  // Loaded with another empty-name text, so that rank 2 (damaged, filled in now) can be told from
  // rank 3 (saved earlier).
  CHighscoreTable again;
  again.Load(store, 11, "nobody");
  EXPECT_EQ(again.At(1).Name, "Ann");
  EXPECT_EQ(again.At(1).Score, 70);
  EXPECT_EQ(again.At(2).Name, "nobody");
  EXPECT_EQ(again.At(3).Name, "<nobody>");  // stored as written: the text of its time
  // Read without the leading backslash used in the write above: both spellings reach the same key.
  std::optional<StoreValue> raw = store.Read(StoreRoot::CurrentUser, "Software\\Vorlan\\Scores\\11", "Rank1");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->Bytes, EncodeHighscoreEntry(70, "Ann", 11));
  CHighscoreTable other;
  other.Load(store, 12, "-");
  EXPECT_EQ(other.At(1).Name, "Bob");
  EXPECT_EQ(other.At(2).Name, "-");
}

}  // namespace
}  // namespace vorlan
