#pragma once
// The two protections laid over stored data: the permutation-and-chaining
// scramble of the game data's main part, and the seeded byte substitution of
// extension packages. The builder uses the inverses, from the same constants.
#include <array>
#include <cstdint>
#include <memory>

#include "gamedata/stream.h"

namespace vorlan {

// Fixed constants of the seeded substitution. Packages scrambled with other
// values do not descramble: change them only together with every package.
struct RangeScrambleConstants {
  static constexpr int32_t kModulus = 250;
  static constexpr int32_t kAddend = 6;
  static constexpr int32_t kSecondModulus = 254;  // keeps j + 1 within 255
  static constexpr int32_t kRounds = 10000;
};

// Reads the scrambled main part from the stream's position and returns it
// plain. Throws StreamReadError on a cut-short part or a table that is not a
// permutation of 0..255.
std::unique_ptr<CStream> DescrambleGameData(CStream& stream);
// The same without a copy: the stream is left holding only the plain main
// part, at position 0.
void DescrambleGameDataInPlace(CStream& stream);

// Writes `plain` scrambled so that DescrambleGameData gives it back. The skip
// counts and filler come from `seed`; `table` must be a permutation.
void ScrambleGameData(CStream& out, const CStream& plain, const std::array<uint8_t, 256>& table,
                      uint32_t seed);

// A permutation of 0..255 derived from the seed, for the builder.
std::array<uint8_t, 256> MakeScrambleTable(uint32_t seed);

// Substitutes bytes start .. start+count-1 in place (count < 1: to the end).
void DescrambleRange(CStream& stream, int32_t seed, int64_t start, int64_t count);
// The inverse of DescrambleRange with the same seed and range.
void ScrambleRange(CStream& stream, int32_t seed, int64_t start, int64_t count);

}  // namespace vorlan
