#pragma once
// What the player asks of its own process.
#include <string>

namespace vorlan {

// The full path of the running executable; empty when it cannot be found.
std::string OwnExecutablePath();

// 0 normal, 1 above normal, 2 high. Raising priority may need privileges
// the player does not have; then the priority stays as it was.
void ApplyProcessPriority(int code);

}  // namespace vorlan
