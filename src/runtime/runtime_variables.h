#pragma once
// The built-in variables whose state the runtime keeps: every instance
// variable, the instance list, the event context, the game counters, the
// room being played and its settings.
namespace vorlan {

class BuiltinVariableTable;

// Gives the runtime's variables their getters and setters.
void InstallRuntimeVariables(BuiltinVariableTable& table);

}  // namespace vorlan
