#pragma once
// --strict: a game maker's own checks run the game and want its first
// run-time error to end it, with a status a script can test.
#include <memory>

#include "code/error_reporting.h"

namespace vorlan {

// Prints each error to standard error, sets *stopped and refuses to go
// on (the game then ends).
std::unique_ptr<CErrorWindow> MakeStrictErrorWindow(std::shared_ptr<bool> stopped);

}  // namespace vorlan
