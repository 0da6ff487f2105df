/*
 * Exercises two ways of scrambling stream bytes: one stores a whole part behind skipped integers,
 * a byte table and a length, the other changes a range where it lies. Round trips pair each
 * scrambler with its inverse, while parts assembled by hand pin down the stored layout and the
 * faults that damaged input raises.
 */
#include "gamedata/scramble.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vorlan {
namespace {

// The factor 37 is odd, so the first 256 bytes hold each value once; the second term shifts the
// next run, making byte 256 equal 11 instead of 0 again.
CStream Pattern(size_t size) {
  CStream s;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = static_cast<uint8_t>(i * 37 + (i >> 8) * 11);
    s.WriteBytes(&b, 1);
  }
  return s;
}

TEST(GameDataScramble, RoundTripsAllSizes) {
  for (size_t size : {0u, 1u, 2u, 255u, 256u, 257u, 5000u}) {
    for (uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
      CStream plain = Pattern(size);
      CStream stored;
      ScrambleGameData(stored, plain, MakeScrambleTable(seed), seed);
      stored.WriteInteger(99);  // what follows must stay in step
      stored.SetPosition(0);
      auto back = DescrambleGameData(stored);
      EXPECT_EQ(back->Bytes(), plain.Bytes()) << size << " " << seed;
      EXPECT_EQ(back->Position(), 0u);
      EXPECT_EQ(stored.ReadInteger(), 99);
    }
  }
}

// In place, after a header of other bytes: the stream is left as the plain
// part alone.
TEST(GameDataScramble, DescramblesInPlace) {
  for (size_t size : {0u, 1u, 257u, 5000u}) {
    CStream plain = Pattern(size);
    CStream stored;
    stored.WriteInteger(1234);
    ScrambleGameData(stored, plain, MakeScrambleTable(7), 7);
    stored.WriteInteger(99);
    // Position 4 is just past the header integer. The call drops that header and the trailing 99
    // as well as unscrambling the body.
    stored.SetPosition(4);
    DescrambleGameDataInPlace(stored);
    EXPECT_EQ(stored.Bytes(), plain.Bytes()) << size;
    EXPECT_EQ(stored.Position(), 0u);
  }
}

// A stored part built by hand, the way a reader sees it.
CStream Stored(int32_t p, int32_t q, const std::array<uint8_t, 256>& table, std::vector<uint8_t> body) {
  // The body length follows both runs of filler: with p = 1 and q = 2 it sits at 8 + 4 + 256 + 8 =
  // 276, and the body starts at 280. A negative count writes no filler.
  CStream s;
  s.WriteInteger(p);
  s.WriteInteger(q);
  for (int32_t i = 0; i < p; ++i) s.WriteInteger(-1);
  s.WriteBytes(table.data(), 256);
  for (int32_t i = 0; i < q; ++i) s.WriteInteger(-1);
  s.WriteInteger(static_cast<int32_t>(body.size()));
  s.WriteBytes(body.data(), body.size());
  s.SetPosition(0);
  return s;
}

std::array<uint8_t, 256> Identity() {
  std::array<uint8_t, 256> t;
  std::iota(t.begin(), t.end(), 0);
  return t;
}

TEST(GameDataScramble, ChainsAndSwapsAsStored) {
  // With the identity table, step 6 subtracts the previous stored byte and
  // the index; step 7 then swaps each byte with the one T[i] places back.
  auto t = Identity();
  // The swaps run from the last index down: {10, 9, 13} becomes {13, 9, 10}, then {9, 13, 10}.
  CStream s = Stored(1, 2, t, {10, 20, 35});
  auto b = DescrambleGameData(s);
  // After step 6: {10, 20-10-1=9, 35-20-2=13}; step 7 with T[i]=i swaps
  // B[2]<->B[0], B[1]<->B[0], B[0]<->B[0].
  EXPECT_EQ(b->Bytes(), (std::vector<uint8_t>{9, 13, 10}));

  CStream one = Stored(0, 0, t, {77});
  EXPECT_EQ(DescrambleGameData(one)->Bytes(), (std::vector<uint8_t>{77}));
}

TEST(GameDataScramble, RejectsBrokenParts) {
  auto not_permutation = Identity();
  // Now 4 occurs twice and 5 not at all, so the table has no inverse.
  not_permutation[5] = 4;
  struct Case {
    const char* what;
    CStream stream;
  } cases[] = {
      {"negative skip", Stored(-1, 0, Identity(), {1})},
      {"table not a permutation", Stored(0, 0, not_permutation, {1})},
      {"skip past end", [] {
         CStream s;
         s.WriteInteger(1000000);
         s.WriteInteger(0);
         s.SetPosition(0);
         return s;
       }()},
      {"length past end", [] {
         CStream s = Stored(0, 0, Identity(), {1, 2});
         // The stored length still says 2, but one body byte is left.
         s.MutableBytes().resize(s.Size() - 1);
         return s;
       }()},
  };
  for (auto& c : cases) EXPECT_THROW(DescrambleGameData(c.stream), StreamReadError) << c.what;
}

TEST(RangeScramble, RoundTripsAndLeavesOutsideBytes) {
  for (int32_t seed : {0, 1, 12345, -7, INT32_MAX, INT32_MIN}) {
    CStream s = Pattern(600);
    CStream original = s;
    // The range covers bytes 10 to 509, so 9 and 510 are its nearest neighbours outside.
    ScrambleRange(s, seed, 10, 500);
    EXPECT_NE(s.Bytes(), original.Bytes()) << seed;
    for (size_t i : {0u, 9u, 510u, 599u}) EXPECT_EQ(s.Bytes()[i], original.Bytes()[i]) << seed;
    DescrambleRange(s, seed, 10, 500);
    EXPECT_EQ(s.Bytes(), original.Bytes()) << seed;
  }
}

TEST(RangeScramble, CountBelowOneRunsToTheEndAndZeroStaysZero) {
  CStream s = Pattern(300);
  CStream original = s;
  DescrambleRange(s, 999, 100, 0);
  EXPECT_EQ(std::vector<uint8_t>(s.Bytes().begin(), s.Bytes().begin() + 100),
            std::vector<uint8_t>(original.Bytes().begin(), original.Bytes().begin() + 100));
  // Descrambling came first here, so the two must undo each other in either order, and -5 must
  // select the same 200 bytes as 0.
  ScrambleRange(s, 999, 100, -5);
  EXPECT_EQ(s.Bytes(), original.Bytes());
  CStream zeros(std::vector<uint8_t>(64, 0));
  DescrambleRange(zeros, 4242, 0, 0);
  EXPECT_EQ(zeros.Bytes(), std::vector<uint8_t>(64, 0));
}

}  // namespace
}  // namespace vorlan
