#pragma once
// The runner's one source of random numbers. Every random draw of a game
// (built-in functions, motion, actions, particles, shuffles, temporary
// names) comes from this generator, so a fixed seed repeats a whole game.
#include <cstdint>

namespace vorlan {

class CRandomGenerator {
 public:
  // Starts seeded from the clock.
  CRandomGenerator();

  uint32_t RandomSeed() const { return seed_; }
  void SetRandomSeed(uint32_t seed) { seed_ = seed; }
  // Seeds from a fast-running clock (its low 32 bits).
  void SeedFromClock();

  // Advances the state and returns it.
  uint32_t NextRandom() {
    seed_ = seed_ * 134775813u + 1u;
    return seed_;
  }
  // A real in [0, 1).
  double RandomFraction() { return static_cast<double>(NextRandom()) * (1.0 / 4294967296.0); }
  // For n >= 1 a whole number from 0 to n - 1. n is taken as unsigned and the
  // upper half of the product read as signed, so other n give values without
  // a useful meaning, always the same for the same state.
  int32_t RandomBelow(int32_t n) { return static_cast<int32_t>(RandomBelowUnsigned(static_cast<uint32_t>(n))); }
  // A whole number from 0 to n - 1 for any n >= 1 up to 2^32 - 1.
  uint32_t RandomBelowUnsigned(uint32_t n) {
    return static_cast<uint32_t>((static_cast<uint64_t>(n) * NextRandom()) >> 32);
  }

 private:
  uint32_t seed_ = 0;
};

}  // namespace vorlan
