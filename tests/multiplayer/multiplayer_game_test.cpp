// Copies of one game played together by real player processes on the
// loopback: finding and joining sessions, the player list, messages to one
// player, to all and by name, shared data, long strings, a full queue, a
// full session, and the host leaving with and without handing over.
#include <gtest/gtest.h>

#include "multiplayer/mplay_test_support.h"

namespace vorlan::test {
namespace {

// At 60 steps a second: half a minute at most, a few seconds when all goes
// well.
constexpr int kSteps = 1800;

// Lines end in CR LF because that is what file_text_writeln writes, and the output is read back as
// raw bytes.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Compares the whole output of a role, so a missing, extra or reordered line fails. A role stuck
// waiting for a condition until its steps run out shows up as output that breaks off early. Stderr
// is added to both failure messages because the process itself is gone by then.
void ExpectOut(const MplayRun& run, const std::string& role, const std::vector<std::string>& lines) {
  const ProcessResult& r = run.results.at(role);
  EXPECT_EQ(r.ExitStatus, 0) << role << ": " << r.Stderr;
  EXPECT_EQ(run.out.at(role), Lines(lines)) << role << ": " << r.Stderr;
}

// The host and two guests exchange messages and data; a fourth copy finds
// the session while there is room but is refused once it is full; the
// guest Gil leaves, then the host leaves and the session ends for Gus.
TEST(MultiplayerGame, ThreePlayersShareMessagesAndDataUntilTheHostLeaves) {
  // Each step event is a small state machine: it tests one condition per step and moves on when it
  // holds, so no copy blocks while it waits. Marker files fix the order between processes. Gus
  // joins and marks gus_in, Ivy finds the session with a place still free and marks ivy_found, Gil
  // takes the third and last place and marks gil_in, Ivy tries to join, and her ivy_done lets Gil
  // leave. Without these markers the player order and Ivy's refusal would depend on timing.
  const std::vector<MplayRole> roles = {
      {"host",
       "mplay_init_tcpip(\"127.0.0.1:\" + port);\n"
       "say(\"create \" + string(mplay_session_create(\"Room\", 3, \"Hana\")));\n"
       "say(\"status \" + string(mplay_session_status()));",
       "if (state == 0) { if (mplay_player_find() == 3) {\n"
       "  say(\"players \" + mplay_player_name(0) + \" \" + mplay_player_name(1) + \" \" + mplay_player_name(2));\n"
       "  gus = mplay_player_id(1); gil = mplay_player_id(2);\n"
       "  mplay_message_send_guaranteed(gus, 1, \"to gus\");\n"
       "  mplay_message_send_guaranteed(0, 2, 7);\n"
       "  mplay_data_write(5, \"shared\");\n"
       "  state = 1; } }\n"
       "else if (state == 1) { if (mplay_message_count(gus) > 0 && mplay_data_read(7) == 42) {\n"
       "  mplay_message_receive(gus);\n"
       "  say(\"long \" + string(mplay_message_id()) + \" \" + string(string_length(mplay_message_value())) + \" \" +"
       " mplay_message_name());\n"
       "  say(\"data7 \" + string(mplay_data_read(7)));\n"
       "  state = 2; } }\n"
       "else if (state == 2) { if (mplay_player_find() == 2 && mplay_message_count(0) > 0) {\n"
       "  mplay_message_receive(0);\n"
       "  say(\"departed \" + string(mplay_message_id()) + \" \" + mplay_message_name() + \" \" +"
       " string(mplay_message_player() == gil));\n"
       "  finish(); state = 3; } }"},
      {"gus", "mplay_init_tcpip(\"127.0.0.1:\" + port);",
       "if (state == 0) { if (mplay_session_find() > 0) {\n"
       "  say(\"found \" + mplay_session_name(0));\n"
       "  say(\"join \" + string(mplay_session_join(0, \"Gus\")));\n"
       "  say(\"status \" + string(mplay_session_status()));\n"
       "  mark(\"gus_in\"); state = 1; } }\n"
       "else if (state == 1) { if (mplay_message_count(0) == 3) {\n"
       "  mplay_message_receive(\"Gil\");\n"
       "  say(\"by name \" + string(mplay_message_id()) + \" \" + text_of(mplay_message_value()) + \" \" +"
       " mplay_message_name());\n"
       "  say(\"left \" + string(mplay_message_count(0)));\n"
       "  repeat (2) { mplay_message_receive(0);\n"
       "    say(\"next \" + string(mplay_message_id()) + \" \" + text_of(mplay_message_value()) + \" \" +"
       " mplay_message_name()); }\n"
       "  mplay_data_write(7, 42);\n"
       "  say(\"long sent \" + string(mplay_message_send_guaranteed(\"Hana\", 9, string_repeat(\"x\", 40000))));\n"
       "  state = 2; } }\n"
       "else if (state == 2) { v = mplay_data_read(5); if (is_string(v)) { say(\"data5 \" + v); state = 3; } }\n"
       "else if (state == 3) { if (mplay_session_status() == 0) {\n"
       "  say(\"session over \" + string(mplay_player_find()) + \" \" + string(mplay_connect_status()));\n"
       "  finish(); state = 4; } }"},
      {"gil", "mplay_init_tcpip(\"127.0.0.1:\" + port);",
       "if (state == 0) { if (file_exists(\"gus_in\") && file_exists(\"ivy_found\")) { if (mplay_session_find() > 0) {\n"
       "  say(\"join \" + string(mplay_session_join(0, \"Gil\")));\n"
       "  mark(\"gil_in\"); state = 1; } } }\n"
       "else if (state == 1) { if (mplay_message_count(0) > 0) {\n"
       "  say(\"players \" + string(mplay_player_find()) + \" \" + mplay_player_name(0) + \" \" + mplay_player_name(1) +"
       " \" \" + mplay_player_name(2));\n"
       "  mplay_message_receive(0);\n"
       "  say(\"got \" + string(mplay_message_id()) + \" \" + text_of(mplay_message_value()) + \" \" +"
       " mplay_message_name());\n"
       "  say(\"waiting \" + string(mplay_message_count(0)));\n"
       "  say(\"sent \" + string(mplay_message_send_guaranteed(\"Gus\", 3, \"from gil\")));\n"
       "  state = 2; } }\n"
       "else if (state == 2) { v = mplay_data_read(5); if (is_string(v)) { if (mplay_data_read(7) == 42) {\n"
       "  say(\"data \" + v + \" \" + string(mplay_data_read(7))); state = 3; } } }\n"
       "else if (state == 3) { if (file_exists(\"ivy_done\")) {\n"
       "  say(\"bye \" + string(mplay_message_send_guaranteed(\"Hana\", 10, \"bye\")));\n"
       "  finish(); state = 4; } }"},
      {"ivy", "mplay_init_tcpip(\"127.0.0.1:\" + port);",
       "if (state == 0) { if (file_exists(\"gus_in\")) { if (mplay_session_find() > 0) {\n"
       "  say(\"found \" + mplay_session_name(0)); mark(\"ivy_found\"); state = 1; } } }\n"
       "else if (state == 1) { if (file_exists(\"gil_in\")) {\n"
       "  say(\"join \" + string(mplay_session_join(0, \"Ivy\")));\n"
       "  say(\"status \" + string(mplay_session_status()));\n"
       "  say(\"full find \" + string(mplay_session_find()));\n"
       "  mark(\"ivy_done\"); finish(); state = 2; } }"},
  };
  const std::string game = BuildMplayGame(roles, "mplay_three");
  // A new port for each run keeps sessions of other tests out of the search.
  MplayRun run = PlayTogether("mplay_three_play", game, roles, FreeLoopbackPort(), kSteps);
  // The host lists itself first and then the guests in the order they joined. The string of 40000
  // characters arrives cut to 32000. Gil's message 10 is read after he has gone: his name can no
  // longer be found and becomes "(unknown)", but the message still carries his player id. The host
  // waits for both the shorter list and the message, so it cannot read too early.
  ExpectOut(run, "host",
            {"create 1", "status 1", "players Hana Gus Gil", "long 9 32000 Gus", "data7 42", "departed 10 (unknown) 1"});
  // Gus waits for all three messages before taking one. Asking for Gil by name picks his message
  // out, and the other two then come in the order they were sent, 1 before 2. Status 2 is that of
  // a player who joined, against 1 for the creator. The long send returns 1 although the text is
  // cut. When the host leaves, session status and player count fall to 0 while the connection
  // status stays 2.
  ExpectOut(run, "gus",
            {"found Room", "join 1", "status 2", "by name 3 from gil Gil", "left 2", "next 1 to gus Hana",
             "next 2 7 Hana", "long sent 1", "data5 shared", "session over 0 2"});
  // Each copy lists itself first, so Gil sees Gil, Hana, Gus. Message 1 went to Gus alone, so
  // after message 2 nothing waits here. Cell 5 was written by the host and cell 7 by Gus, which
  // shows that shared data from any player reaches the others.
  ExpectOut(run, "gil", {"join 1", "players 3 Gil Hana Gus", "got 2 7 Hana", "waiting 0", "sent 1", "data shared 42",
                         "bye 1"});
  // Ivy joins with the index from her earlier search, made while a place was free, so the attempt
  // is really made and then refused. A full session is also left out of a new search, hence "full
  // find 0".
  ExpectOut(run, "ivy", {"found Room", "join 0", "status 0", "full find 0"});
}

// With the migrate flag the two guests carry on when the host leaves: the
// first to have joined becomes host, and they still reach each other. The
// guests find the session on the local network (the broadcast kept on the
// loopback).
TEST(MultiplayerGame, GuestsCarryOnWhenTheHostLeavesAMigratingSession) {
  // The host leaves once both guests have marked that they see three players. If it left sooner, a
  // guest could miss the moment with three and wait in that state until its steps ran out. Gil
  // waits for gus_in, which makes Gus the first to have joined. Gus in turn stays until gil_done
  // exists, so his reply is not lost by an early exit.
  const std::vector<MplayRole> roles = {
      {"host",
       "mplay_init_tcpip(\"127.0.0.1:\" + port); mplay_session_mode(1);\n"
       "say(\"create \" + string(mplay_session_create(\"Mig\", 0, \"Hana\")));",
       "if (state == 0) { if (file_exists(\"gus_ready\") && file_exists(\"gil_ready\")) { finish(); state = 1; } }"},
      {"gus", "mplay_init_tcpip(\":\" + port);",
       "if (state == 0) { if (mplay_session_find() > 0) {\n"
       "  say(\"found \" + mplay_session_name(0));\n"
       "  say(\"join \" + string(mplay_session_join(0, \"Gus\"))); mark(\"gus_in\"); state = 1; } }\n"
       "else if (state == 1) { if (mplay_player_find() == 3) { mark(\"gus_ready\"); state = 2; } }\n"
       "else if (state == 2) { if (mplay_player_find() == 2) {\n"
       "  say(\"after \" + string(mplay_session_status()) + \" \" + mplay_player_name(0) + \" \" + mplay_player_name(1));\n"
       "  state = 3; } }\n"
       "else if (state == 3) { if (mplay_message_count(0) > 0) {\n"
       "  mplay_message_receive(0);\n"
       "  say(\"got \" + string(mplay_message_id()) + \" \" + text_of(mplay_message_value()) + \" \" +"
       " mplay_message_name());\n"
       "  say(\"reply \" + string(mplay_message_send_guaranteed(mplay_message_player(), 5, \"welcome back\")));\n"
       "  state = 4; } }\n"
       "else if (state == 4) { v = mplay_data_read(3); if (is_string(v)) { say(\"data \" + v); state = 5; } }\n"
       "else if (state == 5) { if (file_exists(\"gil_done\")) { finish(); state = 6; } }"},
      {"gil", "mplay_init_tcpip(\":\" + port);",
       "if (state == 0) { if (file_exists(\"gus_in\")) { if (mplay_session_find() > 0) {\n"
       "  say(\"join \" + string(mplay_session_join(0, \"Gil\"))); state = 1; } } }\n"
       "else if (state == 1) { if (mplay_player_find() == 3) { mark(\"gil_ready\"); state = 2; } }\n"
       "else if (state == 2) { if (mplay_player_find() == 2) {\n"
       "  say(\"after \" + string(mplay_session_status()) + \" \" + mplay_player_name(0) + \" \" + mplay_player_name(1));\n"
       "  state = 3; } }\n"
       "else if (state == 3) { if (mplay_message_send_guaranteed(\"Gus\", 4, \"after\")) {\n"
       "  mplay_data_write(3, \"new\"); state = 4; } }\n"
       "else if (state == 4) { if (mplay_message_count(0) > 0) {\n"
       "  mplay_message_receive(0);\n"
       "  say(\"got \" + string(mplay_message_id()) + \" \" + text_of(mplay_message_value()) + \" \" +"
       " mplay_message_name());\n"
       "  mark(\"gil_done\"); finish(); state = 5; } }"},
  };
  const std::string game = BuildMplayGame(roles, "mplay_migrate");
  // The setting goes to every process, the host included. The guests give an address with an empty
  // host part, ":" and the port, which is what makes them search by broadcast.
  MplayRun run = PlayTogether("mplay_migrate_play", game, roles, FreeLoopbackPort(), kSteps,
                              {"VORLAN_MPLAY_BROADCAST=127.0.0.1"});
  ExpectOut(run, "host", {"create 1"});
  // With two players left Gus still reads status 2, not the 1 that the creator of a session gets.
  // He answers by the player id taken from the message, so the reply also proves that ids stay
  // valid after the host has gone. The data cell shows that shared writes keep working too.
  ExpectOut(run, "gus", {"found Mig", "join 1", "after 2 Gus Gil", "got 4 after Gil", "reply 1", "data new"});
  // Gil repeats his send each step until it returns a nonzero result, and writes cell 3 after
  // that, so the message comes before the data.
  ExpectOut(run, "gil", {"join 1", "after 2 Gil Gus", "got 5 welcome back Gus"});
}

// 4,001 messages sent before the host takes any: the last is dropped;
// once one is taken the next arrival finds room. A copy of another game
// does not see the session.
TEST(MultiplayerGame, TheQueueHoldsFourThousandMessagesAndOtherGamesSeeNothing) {
  // The two copies signal each other through shared cells 1, 2 and 3, since a signal sent as a
  // message would itself take a place in the queue and change the counts. The guest writes its
  // cell after its sends, and the test counts on both arriving in that order: once the host sees
  // cell 1, all 4,001 messages have come in.
  const std::vector<MplayRole> roles = {
      {"host",
       "mplay_init_tcpip(\"127.0.0.1:\" + port);\n"
       "say(\"create \" + string(mplay_session_create(\"Q\", 0, \"Hana\")));",
       "if (state == 0) { v = mplay_data_read(1); if (is_string(v)) {\n"
       "  say(\"held \" + string(mplay_message_count(0)));\n"
       "  mplay_message_receive(0); say(\"took \" + string(mplay_message_id()));\n"
       "  mplay_data_write(2, \"took\"); state = 1; } }\n"
       "else if (state == 1) { v = mplay_data_read(3); if (is_string(v)) {\n"
       "  say(\"held \" + string(mplay_message_count(0)));\n"
       "  n = 0; last = 0; saw = 0;\n"
       "  while (mplay_message_receive(0)) { n += 1; last = mplay_message_id(); if (last == 4001) saw = 1; }\n"
       "  say(\"drained \" + string(n) + \" last \" + string(last) + \" saw \" + string(saw));\n"
       "  finish(); state = 2; } }"},
      {"guest", "mplay_init_tcpip(\"127.0.0.1:\" + port);",
       "if (state == 0) { if (mplay_session_find() > 0) {\n"
       "  say(\"join \" + string(mplay_session_join(0, \"Gus\"))); mark(\"guest_in\"); state = 1; } }\n"
       "else if (state == 1) { if (mplay_player_find() == 2) { h = mplay_player_id(1); ok = 0;\n"
       "  for (i = 1; i <= 4001; i += 1) ok += mplay_message_send_guaranteed(h, i, i);\n"
       "  say(\"sent \" + string(ok)); mplay_data_write(1, \"sent\"); state = 2; } }\n"
       "else if (state == 2) { v = mplay_data_read(2); if (is_string(v)) {\n"
       "  mplay_message_send_guaranteed(h, 4002, 4002); mplay_data_write(3, \"sent again\"); state = 3; } }\n"
       "else if (state == 3) { if (mplay_session_status() == 0) { finish(); state = 4; } }"},
  };
  // The stranger waits for guest_in, so the session certainly exists when it searches. Finding 0
  // then means that the session is hidden from it and not that it looked too early.
  const std::vector<MplayRole> strangerRole = {
      {"stranger", "mplay_init_tcpip(\"127.0.0.1:\" + port);",
       "if (state == 0) { if (file_exists(\"guest_in\")) {\n"
       "  say(\"found \" + string(mplay_session_find())); finish(); state = 1; } }"}};
  const std::string game = BuildMplayGame(roles, "mplay_queue");
  std::vector<MplayRole> all = roles;
  all.push_back(strangerRole[0]);
  // The stranger's code goes into a game file of its own with a different guid, and this entry
  // overrides the shared file for that role. Folder and port stay the same, so the game is what
  // sets it apart.
  all.back().gameFile = BuildMplayGame(strangerRole, "mplay_queue_other", "0102030405060708090a0b0c0d0e0f10");
  MplayRun run = PlayTogether("mplay_queue_play", game, all, FreeLoopbackPort(), kSteps);
  // Of 4,001 messages 4,000 are held and the last is lost. Taking message 1 leaves 3,999, and 4002
  // fills the queue again. Draining gives 2 to 4000, which is 3,999 messages, plus 4002, so 4,000
  // in all with 4001 never seen.
  ExpectOut(run, "host", {"create 1", "held 4000", "took 1", "held 4000", "drained 4000 last 4002 saw 0"});
  // All 4,001 sends return 1: the loss happens in the receiver's queue and the sender is not told.
  // The guest ends when its session status falls to 0, that is, after the host has finished.
  ExpectOut(run, "guest", {"join 1", "sent 4001"});
  ExpectOut(run, "stranger", {"found 0"});
}

}  // namespace
}  // namespace vorlan::test
