// Every test, and every player or builder a test starts, keeps its user
// data (the registry store, high scores) in the build's test area, so tests
// neither read the developer's own settings (secure mode would change what
// games may do) nor leave anything behind in them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class UserDataInTestArea : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string folder = std::string(VORLAN_TEST_TMP) + "/user-data";
    std::filesystem::create_directories(folder);
    setenv("VORLAN_DATA_HOME", folder.c_str(), 1);
  }
};

const ::testing::Environment* const kUserData = ::testing::AddGlobalTestEnvironment(new UserDataInTestArea);

}  // namespace
