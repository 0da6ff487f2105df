#include "runtime/runner.h"

#include <cstdio>

#include "code/code_state.h"
#include "library/data_structures.h"
#include "library/library_state.h"
#include "runtime/instance.h"

namespace vorlan {

Runner::Runner()
    : code_(std::make_unique<CodeState>(*this)),
      instances_(std::make_unique<CInstanceDirectory>(*this)),
      library_(std::make_unique<CLibraryState>()),
      dataStructures_(std::make_unique<CDataStructures>()) {}

// Instances go first: their variables may hold values the code state's
// tables refer to.
Runner::~Runner() { instances_.reset(); }

void Runner::ShowRuntimeError(const std::string& message, bool fatal) {
  if (errorSink_) {
    errorSink_(message, fatal);
    return;
  }
  std::fprintf(stderr, "%s%s\n", fatal ? "FATAL " : "", message.c_str());
}

}  // namespace vorlan
