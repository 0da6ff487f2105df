// vorlan-build: project folders to game files and back.
#include <iostream>

#include "build/builder_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vorlan::builder::RunBuilder(args, std::cout, std::cerr);
}
