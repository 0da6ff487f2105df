#pragma once
// Gives the built-in variables of views, background layers, transitions
// and the score caption their getters and setters.
namespace vorlan {

class BuiltinVariableTable;

void InstallGraphicsVariables(BuiltinVariableTable& table);

}  // namespace vorlan
