/*
 * Joins the entry arrays of the separate action modules into one contiguous table, built on the
 * first call and shared by later ones.
 */
#include "actions/action_functions.h"

#include <vector>

#include "actions/action_support.h"

namespace vorlan {

const FunctionTableEntry* ActionFunctionTable(size_t& count) {
  // Static and const, so the returned pointer stays valid after the call.
  static const std::vector<FunctionTableEntry> table = [] {
    using Part = const FunctionTableEntry* (*)(size_t&);
    const Part parts[] = {actions::MoveActionEntries,    actions::ObjectActionEntries,
                          actions::GameActionEntries,    actions::ControlActionEntries,
                          actions::ScoreActionEntries,   actions::ParticleActionEntries,
                          actions::DrawActionEntries};
    std::vector<FunctionTableEntry> all;
    for (Part part : parts) {
      size_t n = 0;
      const FunctionTableEntry* entries = part(n);
      // Appends in the order of parts; a name occurring twice would stay twice.
      all.insert(all.end(), entries, entries + n);
    }
    return all;
  }();
  count = table.size();
  return table.data();
}

}  // namespace vorlan
