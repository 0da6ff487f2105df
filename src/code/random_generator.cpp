/*
 * Seeds the generator from the steady clock, so games usually differ unless a caller sets a seed
 * afterwards.
 */
#include "code/random_generator.h"

#include <chrono>

namespace vorlan {

CRandomGenerator::CRandomGenerator() { SeedFromClock(); }

void CRandomGenerator::SeedFromClock() {
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  seed_ = static_cast<uint32_t>(static_cast<uint64_t>(ticks));
}

}  // namespace vorlan
