/*
 * Maps a 32-bit draw to 0..n-1 through the high half of a 64-bit product, with a simple fallback
 * generator.
 */
#include "library/data_structures.h"

namespace vorlan {

CDataStructures::CDataStructures() {
  nextRandom_ = [this] {
    fallbackSeed_ = fallbackSeed_ * 134775813u + 1u;
    return fallbackSeed_;
  };
}

int32_t CDataStructures::RandomBelow(int32_t n) {
  uint64_t product = uint64_t{static_cast<uint32_t>(n)} * nextRandom_();
  return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

}  // namespace vorlan
