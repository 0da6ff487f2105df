/*
 * Supplies the current date-time for the library state: a set Clock decides, otherwise the local
 * time fields are encoded into one real.
 */
#include "library/library_state.h"

#include "library/date_time.h"
#include "platform/local_time.h"

namespace vorlan {

CLibraryState::CLibraryState() = default;
CLibraryState::~CLibraryState() = default;

double CLibraryState::Now() const {
  if (Clock) return Clock();
  LocalTimeFields t = LocalTimeNow();
  return EncodeDateTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond);
}

}  // namespace vorlan
