/*
 * Tests the settings store at three levels: UserStore, which keeps keys and typed values in a
 * database file, the registry functions that scripts call on top of it, and several processes
 * sharing one file. Keys are backslash paths below a root. The plain script functions use one key
 * made from the game id, while the _ext ones take a key below the root chosen with
 * registry_set_root. The process tests start this same program again with a gtest filter, so that
 * RegistryHelper becomes the child, steered by environment variables, and then read the store to
 * see that no write was lost or left half done.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "library/registry.h"
#include "library_test_support.h"
#include "platform/process.h"
#include "platform/user_store.h"

// POSIX leaves this declaration to the program. The killed-writer test copies the entries for its
// child.
extern char** environ;

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::S;

// Outer backslashes are dropped and runs of them shrink to one, so different spellings lead to the
// same key. A key of nothing but backslashes becomes the empty key.
TEST(UserStore, KeysAreNormalised) {
  struct Case {
    const char* key;
    const char* normal;
  };
  const Case cases[] = {
      {"\\Software\\Vorlan\\", "Software\\Vorlan"},
      {"Software\\\\Vorlan", "Software\\Vorlan"},
      {"", ""},
      {"\\\\", ""},
      {"a/b", "a/b"},  // only backslashes separate
  };
  for (const Case& c : cases) EXPECT_EQ(c.normal, UserStore::NormalizeKey(c.key)) << c.key;
}

class UserStoreTest : public ::testing::Test {
 protected:
  // The folder carries the running test's name, which keeps the stores of different tests apart.
  // The subfolder in path_ is not created here, so the store has to make it before its first write
  // can succeed.
  void SetUp() override {
    dir_ = test::MakeTestFolder(std::string("user_store_") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    path_ = dir_ + "/deeper/store.db";
  }
  std::string dir_, path_;
};

TEST_F(UserStoreTest, ValuesKeysAndKinds) {
  UserStore store(path_);
  EXPECT_FALSE(store.KeyExists(StoreRoot::CurrentUser, "A\\B"));
  // Written with outer backslashes and read back without them, so the store must normalise keys
  // itself. The lone byte e9 is not valid UTF-8 and still has to come back unchanged.
  ASSERT_TRUE(store.Write(StoreRoot::CurrentUser, "\\A\\B\\", "Text", StoreValue::Text("caf\xe9"))) << store.LastError();
  EXPECT_TRUE(store.KeyExists(StoreRoot::CurrentUser, "a\\b"));  // letter case does not matter
  EXPECT_TRUE(store.KeyExists(StoreRoot::CurrentUser, "A"));     // parents exist too
  EXPECT_FALSE(store.KeyExists(StoreRoot::LocalMachine, "A"));   // roots are apart
  EXPECT_EQ(StoreValue::Text("caf\xe9"), store.Read(StoreRoot::CurrentUser, "A\\B", "TEXT"));
  // The explicit length keeps the zero byte at the front; built from the literal alone, the string
  // would be empty.
  store.Write(StoreRoot::CurrentUser, "A\\B", "bin", StoreValue::Blob(std::string("\0\1\2", 3)));
  store.Write(StoreRoot::CurrentUser, "A\\B", "num", StoreValue::Number(-5));
  store.Write(StoreRoot::CurrentUser, "A\\B", "empty", StoreValue::Blob(""));
  // Value names ignore letter case too, so this replaces the value written as Text instead of
  // adding a fifth one.
  store.Write(StoreRoot::CurrentUser, "A\\B", "text", StoreValue::Text("replaced"));
  EXPECT_EQ(StoreValue::Blob(std::string("\0\1\2", 3)), store.Read(StoreRoot::CurrentUser, "A\\B", "bin"));
  EXPECT_EQ(StoreValue::Number(-5), store.Read(StoreRoot::CurrentUser, "A\\B", "num"));
  EXPECT_EQ(StoreValue::Blob(""), store.Read(StoreRoot::CurrentUser, "A\\B", "empty"));
  EXPECT_EQ(StoreValue::Text("replaced"), store.Read(StoreRoot::CurrentUser, "A\\B", "text"));
  // Names come in the order of their first writing. The replaced value keeps its place and its
  // first spelling, Text rather than text.
  EXPECT_EQ((std::vector<std::string>{"Text", "bin", "num", "empty"}),
            store.ValueNames(StoreRoot::CurrentUser, "A\\B"));
  EXPECT_TRUE(store.DeleteValue(StoreRoot::CurrentUser, "A\\B", "bin"));
  EXPECT_FALSE(store.Read(StoreRoot::CurrentUser, "A\\B", "bin").has_value());
  // A parent key exists but does not show its child's values. A missing value is an empty
  // optional, unlike the empty blob above, which is a value.
  EXPECT_FALSE(store.Read(StoreRoot::CurrentUser, "A", "text").has_value());
  EXPECT_TRUE(store.CreateKey(StoreRoot::Users, "X\\Y"));
  EXPECT_TRUE(store.KeyExists(StoreRoot::Users, "X\\Y"));
  EXPECT_TRUE(store.ValueNames(StoreRoot::Users, "X\\Y").empty());

  // Another connection (as another player would have) sees all of it.
  UserStore other(path_);
  EXPECT_EQ(StoreValue::Number(-5), other.Read(StoreRoot::CurrentUser, "a\\B", "NUM"));
}

TEST_F(UserStoreTest, UnusableStoreFailsQuietly) {
  // A plain file stands where the store's folder would have to be, so the database cannot be
  // created. Each call has to report this through its result, with the reason left in LastError.
  testing::WriteWholeFile(dir_ + "/file", "not a folder");
  UserStore store(dir_ + "/file/store.db");
  EXPECT_FALSE(store.Write(StoreRoot::CurrentUser, "K", "n", StoreValue::Text("v")));
  EXPECT_FALSE(store.Read(StoreRoot::CurrentUser, "K", "n").has_value());
  EXPECT_FALSE(store.LastError().empty());
  // SQLite reads the header only at the first real access, so opening such a file can seem to
  // work. The failure then has to surface in the write and the lookup.
  testing::WriteWholeFile(dir_ + "/garbage.db", std::string(4096, 'x'));
  UserStore garbage(dir_ + "/garbage.db");
  EXPECT_FALSE(garbage.Write(StoreRoot::CurrentUser, "K", "n", StoreValue::Text("v")));
  EXPECT_FALSE(garbage.KeyExists(StoreRoot::CurrentUser, "K"));
}

TEST_F(UserStoreTest, DefaultPathFollowsTheEnvironment) {
  const char* saved_own = std::getenv("VORLAN_DATA_HOME");
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  // Copied before the first setenv, which may invalidate the pointers. After that they are only
  // tested for null, to tell an absent variable from an empty one.
  std::string own = saved_own ? saved_own : "", xdg = saved_xdg ? saved_xdg : "";
  // With both set, VORLAN_DATA_HOME wins and is used as the folder itself. The XDG folder gets a
  // vorlan subfolder.
  setenv("VORLAN_DATA_HOME", "/x/own", 1);
  setenv("XDG_DATA_HOME", "/x/xdg", 1);
  EXPECT_EQ("/x/own/user_store.db", UserStore::DefaultPath());
  unsetenv("VORLAN_DATA_HOME");
  EXPECT_EQ("/x/xdg/vorlan/user_store.db", UserStore::DefaultPath());
  // This needs no else: the variable was already removed above, so an absent one stays absent.
  if (saved_own) setenv("VORLAN_DATA_HOME", own.c_str(), 1);
  if (saved_xdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

// Secure mode needs Warning to be a non-zero number: -7 counts, the text "1" does not.
// VorlanRunning can only switch it off: 0 beside Warning 1 gives false, while a missing one
// changes nothing and 1 on its own is not enough.
TEST_F(UserStoreTest, SecureModeFromThePreferences) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, StoreValue>> values;
    bool create_key;
    bool secure;
  };
  const std::vector<Case> cases = {
      {"no key", {}, false, false},
      {"empty key", {}, true, false},
      {"warning on", {{"Warning", StoreValue::Number(1)}}, true, true},
      {"warning any non-zero", {{"Warning", StoreValue::Number(-7)}}, true, true},
      {"warning off", {{"Warning", StoreValue::Number(0)}}, true, false},
      {"running off", {{"Warning", StoreValue::Number(1)}, {"VorlanRunning", StoreValue::Number(0)}}, true, false},
      {"both on", {{"Warning", StoreValue::Number(1)}, {"VorlanRunning", StoreValue::Number(1)}}, true, true},
      {"running alone", {{"VorlanRunning", StoreValue::Number(1)}}, true, false},
      {"warning as text", {{"Warning", StoreValue::Text("1")}}, true, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    // Each case has its own file, prefs0.db and onward, so no value reaches the next case.
    UserStore store(dir_ + "/prefs" + std::to_string(round++) + ".db");
    if (c.create_key) store.CreateKey(StoreRoot::CurrentUser, "\\Software\\Vorlan\\Version 8\\Preferences");
    for (const auto& [name, value] : c.values) store.Write(StoreRoot::CurrentUser, kPreferencesKey, name, value);
    EXPECT_EQ(c.secure, ReadSecureMode(store)) << c.name;
  }
}

class RegistryFunctions : public LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    // The id names the key of the plain functions, here Software\Vorlan\1234. The tests below
    // spell that path out, so both must change together.
    lib().Registry.SetGameId(1234);
  }
  // Reaches the store beneath the script functions, to plant or inspect values without going
  // through them.
  UserStore& store() { return lib().Registry.Store(); }
};

TEST_F(RegistryFunctions, GameValues) {
  Call("registry_write_string", {S("name"), S("Anna")});
  Call("registry_write_real", {S("score"), 2.5});
  Call("registry_write_real", {S("tiny"), 1e-300});
  EXPECT_EQ("Anna", Str("registry_read_string", {S("name")}));
  EXPECT_EQ(2.5, Real("registry_read_real", {S("score")}));
  EXPECT_EQ(1e-300, Real("registry_read_real", {S("tiny")}));
  // Values of the other kind read as the default.
  EXPECT_EQ("", Str("registry_read_string", {S("score")}));
  EXPECT_EQ(0.0, Real("registry_read_real", {S("name")}));
  EXPECT_EQ(1.0, Real("registry_exists", {S("NAME")}));
  EXPECT_EQ(0.0, Real("registry_exists", {S("other")}));
  // Where they are kept: the game's key below the current user, a real as
  // the 8 bytes of its double.
  std::optional<StoreValue> raw = store().Read(StoreRoot::CurrentUser, "Software\\Vorlan\\1234", "score");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(StoreKind::Binary, raw->Kind);
  // 2.5 is 4004000000000000 in hexadecimal, so with the lowest byte first come six zero bytes,
  // then 04 and 40.
  EXPECT_EQ(std::string("\0\0\0\0\0\0\x04\x40", 8), raw->Bytes);
  // Another size is no real.
  store().Write(StoreRoot::CurrentUser, "Software\\Vorlan\\1234", "short", StoreValue::Blob("1234"));
  // A number kind is neither a real nor a string to these functions. Both readers give their
  // default and queue no error.
  store().Write(StoreRoot::CurrentUser, "Software\\Vorlan\\1234", "int", StoreValue::Number(3));
  EXPECT_EQ(0.0, Real("registry_read_real", {S("short")}));
  EXPECT_EQ(0.0, Real("registry_read_real", {S("int")}));
  EXPECT_EQ("", Str("registry_read_string", {S("int")}));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(RegistryFunctions, ExistsCreatesTheKeyReadDoesNot) {
  // The order matters: both reads run while the key is still absent and must leave it so. Only
  // then does registry_exists answer 0 and create the key all the same.
  EXPECT_EQ("", Str("registry_read_string", {S("x")}));
  EXPECT_EQ(0.0, Real("registry_read_real", {S("x")}));
  EXPECT_FALSE(store().KeyExists(StoreRoot::CurrentUser, "Software\\Vorlan\\1234"));
  EXPECT_EQ(0.0, Real("registry_exists", {S("x")}));
  EXPECT_TRUE(store().KeyExists(StoreRoot::CurrentUser, "Software\\Vorlan\\1234"));
  EXPECT_EQ(0.0, Real("registry_exists_ext", {S("Software\\Made"), S("x")}));
  EXPECT_TRUE(store().KeyExists(StoreRoot::CurrentUser, "Software\\Made"));
  EXPECT_EQ("", Str("registry_read_string_ext", {S("Software\\NotMade"), S("x")}));
  EXPECT_FALSE(store().KeyExists(StoreRoot::CurrentUser, "Software\\NotMade"));
}

TEST_F(RegistryFunctions, RootsAndForeignKeys) {
  // Goes to the root in force at the start, the current user, as code 0 shows further down.
  Call("registry_write_string_ext", {S("Software\\Other"), S("v"), S("user")});
  Call("registry_set_root", {1.0});
  EXPECT_EQ("", Str("registry_read_string_ext", {S("Software\\Other"), S("v")}));
  Call("registry_write_string_ext", {S("Software\\Other"), S("v"), S("machine")});
  Call("registry_write_real_ext", {S("Software\\Other"), S("r"), -0.5});
  EXPECT_EQ("machine", Str("registry_read_string_ext", {S("software\\other"), S("v")}));
  EXPECT_EQ(-0.5, Real("registry_read_real_ext", {S("Software\\Other"), S("r")}));
  EXPECT_EQ(1.0, Real("registry_exists_ext", {S("Software\\Other"), S("r")}));
  // The plain functions always use the current user.
  Call("registry_write_string", {S("g"), S("game")});
  // The script root is still 1 here, so the root is named outright to show that the plain write
  // ignored it.
  EXPECT_EQ("game", lib().Registry.ReadString(StoreRoot::CurrentUser, "Software\\Vorlan\\1234", "g"));
  struct Case {
    double code;
    const char* seen;
  };
  // Codes are rounded, so 0.6 selects root 1. An unknown code selects the current user: 7 follows
  // 3, whose root is empty, so reading "user" proves a switch and not a root left as it was.
  const Case cases[] = {{0, "user"}, {1, "machine"}, {2, ""}, {3, ""}, {7, "user"}, {-1, "user"}, {0.6, "machine"}};
  for (const Case& c : cases) {
    Call("registry_set_root", {c.code});
    EXPECT_EQ(c.seen, Str("registry_read_string_ext", {S("Software\\Other"), S("v")})) << c.code;
  }
  Call("registry_set_root", {2.0});
  Call("registry_write_string_ext", {S("K"), S("v"), S("classes")});
  Call("registry_set_root", {3.0});
  EXPECT_EQ("", Str("registry_read_string_ext", {S("K"), S("v")}));
  EXPECT_TRUE(TakeErrors().empty());
}

// ---------------------------------------------------------- two processes

// Run by the tests below in child processes of this test program: writes
// `count` reals named tag + i into the game key of game 77 of the store
// given in the environment, and prints what the parent left for it.
TEST(RegistryHelper, WriteValues) {
  // Without this variable the test skips itself, so an ordinary run of the whole program writes
  // nothing here. The tag and count are read unchecked and must be set along with it, as HelperEnv
  // does.
  const char* path = std::getenv("VORLAN_REGISTRY_HELPER_STORE");
  if (!path) GTEST_SKIP() << "only run as a helper process";
  std::string tag = std::getenv("VORLAN_REGISTRY_HELPER_TAG");
  int count = std::atoi(std::getenv("VORLAN_REGISTRY_HELPER_COUNT"));
  CRegistry reg;
  reg.SetStorePath(path);
  reg.SetGameId(77);
  // The parent looks for this line in the child's output, so its wording must match there.
  std::printf("parent says %s\n", reg.ReadString(StoreRoot::CurrentUser, reg.GameKey(), "from_parent").c_str());
  for (int i = 0; i < count; ++i) reg.WriteReal(StoreRoot::CurrentUser, reg.GameKey(), tag + std::to_string(i), i);
  // With -1 the loop above does nothing and the writer runs until it is killed. A mix of two
  // writes would show as differing letters, a partial one as a wrong length.
  if (count < 0) {
    // Until killed: a value whose bytes are all one letter, changed each time.
    for (int i = 0;; ++i)
      reg.WriteString(StoreRoot::CurrentUser, reg.GameKey(), "blob", std::string(20000, static_cast<char>('a' + i % 26)));
  }
}

std::vector<std::string> HelperEnv(const std::string& store, const std::string& tag, int count) {
  return {"VORLAN_REGISTRY_HELPER_STORE=" + store, "VORLAN_REGISTRY_HELPER_TAG=" + tag,
          "VORLAN_REGISTRY_HELPER_COUNT=" + std::to_string(count)};
}

TEST(RegistryProcesses, TwoWritersAtOnce) {
  std::string dir = test::MakeTestFolder("registry_two_writers");
  std::string path = dir + "/user_store.db";
  CRegistry parent;
  parent.SetStorePath(path);
  parent.SetGameId(77);
  // Written before the children start, so that both can find it. It is also the extra name in the
  // final count.
  parent.WriteString(StoreRoot::CurrentUser, parent.GameKey(), "from_parent", "hello");

  const int count = 150;
  std::string self = OwnExecutablePath();
  test::ProcessResult a, b;
  // Each thread waits for one child and fills only its own result, so no lock is needed. The
  // results may be read only after both joins.
  std::thread ta([&] { a = test::RunProcess(self, {"--gtest_filter=RegistryHelper.*"}, HelperEnv(path, "a", count)); });
  std::thread tb([&] { b = test::RunProcess(self, {"--gtest_filter=RegistryHelper.*"}, HelperEnv(path, "b", count)); });
  ta.join();
  tb.join();
  EXPECT_EQ(0, a.ExitStatus) << a.Stdout << a.Stderr;
  EXPECT_EQ(0, b.ExitStatus) << b.Stdout << b.Stderr;
  // A skipped gtest also exits with 0, so this line of output is what proves that the helper
  // really ran.
  EXPECT_NE(std::string::npos, a.Stdout.find("parent says hello"));
  EXPECT_NE(std::string::npos, b.Stdout.find("parent says hello"));
  for (const char* tag : {"a", "b"})
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(i, parent.ReadReal(StoreRoot::CurrentUser, parent.GameKey(), tag + std::to_string(i))) << tag << i;
  // 150 names from each writer and from_parent make 301. This also catches a lost a0 or b0, whose
  // default of 0 equals the expected value.
  EXPECT_EQ(2u * count + 1, parent.Store().ValueNames(StoreRoot::CurrentUser, parent.GameKey()).size());
}

TEST(RegistryProcesses, KilledWriterLeavesAWholeStore) {
  std::string dir = test::MakeTestFolder("registry_killed_writer");
  std::string self = OwnExecutablePath();
  for (int round = 0; round < 3; ++round) {
    // A store per round, so that every kill lands on a writer at work.
    const std::string path = dir + "/user_store" + std::to_string(round) + ".db";
    // posix_spawn takes a complete environment, not additions, so the current entries are copied
    // and the helper's three are appended.
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
    for (const std::string& e : HelperEnv(path, "k", -1)) env_store.push_back(e);
    // The pointers are taken only once env_store is complete, since a growing vector may move its
    // strings. The list has to end with a null pointer.
    std::vector<char*> envp;
    for (std::string& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=RegistryHelper.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid;
    // The result is an error number. After a failure pid means nothing, so the test must stop
    // before it reaches kill.
    ASSERT_EQ(0, posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()));
    // Kill it only once it is rewriting: a start-up slowed by a busy machine
    // would otherwise be killed before its first write and prove nothing.
    for (int wait = 0; wait < 3000; ++wait) {
      // A new object for each look, gone again before the kill. If no value appears in 3000 turns
      // of 10 ms, the loop simply ends and the size check below fails.
      CRegistry probe;
      probe.SetStorePath(path);
      probe.SetGameId(77);
      if (!probe.ReadString(StoreRoot::CurrentUser, probe.GameKey(), "blob").empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // 20, 57 and 94 ms for the three rounds, so the kills fall at different moments of the
    // writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round));
    kill(pid, SIGKILL);
    int status = 0;
    // kill only sends the signal; waiting makes sure that the writer is gone before its file is
    // examined.
    waitpid(pid, &status, 0);

    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    sqlite3_stmt* check = nullptr;
    // A sound database answers with the single row "ok". The text belongs to the statement and has
    // to be compared before it is finalized.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(check));
    EXPECT_STREQ("ok", reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
    sqlite3_close(db);

    CRegistry reg;
    reg.SetStorePath(path);
    reg.SetGameId(77);
    std::string blob = reg.ReadString(StoreRoot::CurrentUser, reg.GameKey(), "blob");
    // The length is checked first, because the next line takes blob[0]. Equal letters throughout
    // then mean that one whole write survived, whichever it was.
    ASSERT_EQ(20000u, blob.size()) << "round " << round;
    EXPECT_EQ(std::string(blob.size(), blob[0]), blob) << "round " << round;
  }
}

}  // namespace
}  // namespace vorlan
