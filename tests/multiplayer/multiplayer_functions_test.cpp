// The mplay_* functions inside one runner: what they give without a
// provider or a session (never an error), and a session of one player
// that writes to itself.
#include <gtest/gtest.h>

#include "code/builtin_call_support.h"
#include "multiplayer/mplay_test_support.h"

namespace vorlan::testing {
namespace {

class MplayFunctions : public BuiltinCallFixture {};

TEST_F(MplayFunctions, WithoutASessionEverythingFailsQuietly) {
  // The rows run in order on one runner. The first mplay_init_tcpip succeeds, a second one while
  // it is active gives 0, and the connection status has then risen from 0 to 2.
  Check({
      {"mplay_connect_status()", 0.0},
      {"mplay_session_status()", 0.0},
      {"mplay_init_ipx()", 0.0},
      {"mplay_init_modem(\"ATZ\", \"555\")", 0.0},
      {"mplay_init_serial(1, 9600, 0, 0, 0)", 0.0},
      {"mplay_connect_status()", 0.0},
      {"mplay_session_create(\"s\", 2, \"p\")", 0.0},
      {"mplay_session_join(0, \"p\")", 0.0},
      {"mplay_session_name(0)", Str("")},
      {"mplay_player_find()", 0.0},
      {"mplay_player_name(0)", Str("")},
      {"mplay_player_id(0)", 0.0},
      {"mplay_message_send(0, 1, 2)", 0.0},
      {"mplay_message_send_guaranteed(\"p\", 1, 2)", 0.0},
      {"mplay_message_receive(0)", 0.0},
      {"mplay_message_count(0)", 0.0},
      {"mplay_message_name()", Str("(unknown)")},
      {"mplay_message_id()", 0.0},
      {"mplay_init_tcpip(\"127.0.0.1:1\")", 1.0},
      {"mplay_init_tcpip(\"127.0.0.1:2\")", 0.0},
      {"mplay_connect_status()", 2.0},
  });
  // A provider is active here but no session, so the write is dropped without an error and the
  // cell reads as the number 0.
  Outcome out = Run("mplay_data_write(3, 5); return mplay_data_read(3);");
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(Exact(out.result), "0");
  // Ending multiplayer gives up the provider as well, which brings the connection status back to
  // 0.
  Check({{"mplay_end()", 0.0}, {"mplay_connect_status()", 0.0}});
}

TEST_F(MplayFunctions, ASessionOfOnePlayerReachesItself) {
  const int port = test::FreeLoopbackPort();
  // Written before there is a session: not kept.
  EXPECT_TRUE(Run("mplay_data_write(9, 5);").ok);
  // The rows build on each other. A second session is refused while the first runs. A message to
  // player 0 leaves out the sender, so Ada's own queue stays empty until she names herself. An
  // unknown name or player number makes a send return 0.
  Check({
      {"mplay_init_tcpip(\"127.0.0.1:" + std::to_string(port) + "\")", 1.0},
      {"mplay_session_create(\"solo\", 0, \"Ada\")", 1.0},
      {"mplay_session_create(\"again\", 0, \"Ada\")", 0.0},
      {"mplay_session_status()", 1.0},
      {"mplay_player_find()", 1.0},
      {"mplay_player_name(0)", Str("Ada")},
      {"mplay_player_name(1)", Str("")},
      {"mplay_player_id(0) > 0", 1.0},
      // To everyone else: nobody, which is no failure.
      {"mplay_message_send(0, 1, 1)", 1.0},
      {"mplay_message_count(0)", 0.0},
      {"mplay_message_send_guaranteed(\"Ada\", 4, \"me\")", 1.0},
      {"mplay_message_send_guaranteed(\"Bob\", 4, \"me\")", 0.0},
      {"mplay_message_send_guaranteed(12345, 4, \"me\")", 0.0},
      {"mplay_message_count(\"Ada\")", 1.0},
      {"mplay_message_count(\"Bob\")", 0.0},
      {"mplay_message_receive(\"Ada\")", 1.0},
      {"mplay_message_value()", Str("me")},
      {"mplay_message_name()", Str("Ada")},
      {"mplay_message_player() == mplay_player_id(0)", 1.0},
      {"mplay_data_read(1000001)", 0.0},
      {"mplay_data_read(9)", 0.0},
  });
  // 1000000 is the last valid index; the write one past it is ignored without an error. The exact
  // form puts strings in quotes, so a string cannot be mistaken for a number.
  Outcome out = Run("mplay_data_write(1000000, \"far\"); mplay_data_write(1000001, 1); return mplay_data_read(1000000);");
  EXPECT_EQ(Exact(out.result), "\"far\"");
  // Ending the session clears the players and the shared data but keeps the provider, so the
  // connection status stays 2, unlike after mplay_end.
  Check({{"mplay_data_read(1000001)", 0.0}, {"mplay_session_end()", 0.0}, {"mplay_session_status()", 0.0},
         {"mplay_player_find()", 0.0}, {"mplay_data_read(1000000)", 0.0}, {"mplay_connect_status()", 2.0}});
}

TEST_F(MplayFunctions, TheMachineAddressIsDottedAndNotTheLoopback) {
  Outcome out = Eval("mplay_ipaddress()");
  ASSERT_TRUE(out.ok);
  ASSERT_TRUE(out.result.IsString());
  const std::string address = out.result.StdString();
  // Without an outside interface the address is empty, and there is nothing to check.
  if (address.empty()) GTEST_SKIP() << "no network interface besides the loopback";
  int a, b, c, d;
  char rest;
  // The trailing %c would match any character after the fourth number and make the count 5, so a
  // result of 4 also proves that nothing follows the address.
  EXPECT_EQ(std::sscanf(address.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &rest), 4) << address;
  EXPECT_NE(a, 127) << address;
}

}  // namespace
}  // namespace vorlan::testing
