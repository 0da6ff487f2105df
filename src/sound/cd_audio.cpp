/*
 * Turns each CD request into a short exchange of command strings and reads numbers or states out
 * of the textual answers. The script functions at the end build a CCdAudio for each call around
 * the sound system's command sender, so what lasts between calls lives in the device. The part of
 * that state that matters most is its time format: methods that switch to milliseconds switch back
 * to tracks, minutes, seconds and frames before they return. Most queries open the device and ask
 * for a disc first, and give zero or false without one.
 */
#include "sound/cd_audio.h"

#include <algorithm>
#include <iterator>

#include "base/numbers.h"
#include "code/function_registry.h"
#include "runtime/instance.h"
#include "runtime/runner.h"
#include "sound/sound_functions.h"
#include "sound/sound_system.h"

namespace vorlan {

namespace {
constexpr size_t kCdAnswer = 19;
constexpr size_t kCommandAnswer = 254;
}  // namespace

// Without a sender the answer is empty, which matches no expected word and holds no digits, so the
// callers end up with false or 0.
std::string CCdAudio::Send(const std::string& command) {
  std::string answer = send_ ? send_(command) : std::string();
  if (answer.size() > kCdAnswer) answer.resize(kCdAnswer);
  return answer;
}

// Differs from Send only in the longer cut, because the text goes back to the script instead of
// being parsed here.
std::string CCdAudio::Command(const std::string& command) {
  std::string answer = send_ ? send_(command) : std::string();
  if (answer.size() > kCommandAnswer) answer.resize(kCommandAnswer);
  return answer;
}

// Characters other than digits are skipped, not treated as an end: "01:02" gives 102. Callers that
// want one field of a time must cut it out first.
double CCdAudio::NumberOf(const std::string& answer) {
  double value = 0;
  for (char c : answer)
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  return value;
}

// Opens the device before asking, since a status query needs an open device. Anything but the
// exact word "true" counts as no disc.
bool CCdAudio::MediaPresent() {
  Send("open cdaudio");
  return Send("status cdaudio media present") == "true";
}

// Closing first makes the open start afresh even if the device was already open.
void CCdAudio::Init() {
  Send("close cdaudio");
  Send("open cdaudio");
}

bool CCdAudio::Present() { return MediaPresent(); }

int64_t CCdAudio::Number() {
  Send("open cdaudio");
  if (!MediaPresent()) return 0;
  return static_cast<int64_t>(NumberOf(Send("status cdaudio number of tracks")));
}

bool CCdAudio::Playing() {
  Send("open cdaudio");
  if (!MediaPresent()) return false;
  return Send("status cdaudio mode") == "playing";
}

// A stopped disc counts as paused too. The mode is asked again for the second comparison.
bool CCdAudio::Paused() {
  Send("open cdaudio");
  if (!MediaPresent()) return false;
  if (Send("status cdaudio mode") == "paused") return true;
  return Send("status cdaudio mode") == "stopped";
}

int64_t CCdAudio::Track() {
  Send("open cdaudio");
  Send("set cdaudio time format tmsf wait");
  if (!MediaPresent()) return 0;
  // In this format the position begins with a two-digit track: "03:01:20:00" is cut to "03" and
  // gives 3. An empty answer gives 0.
  return static_cast<int64_t>(NumberOf(Send("status cdaudio position").substr(0, 2)));
}

double CCdAudio::Length() {
  Send("open cdaudio");
  Send("set cdaudio time format ms wait");
  double length = 0;
  if (MediaPresent()) length = NumberOf(Send("status cdaudio length wait"));
  // Put back whether or not a disc was found, because the format was changed before the check.
  Send("set cdaudio time format tmsf wait");
  return length;
}

double CCdAudio::TrackLength(int64_t track) {
  Send("open cdaudio");
  // Number gives 0 without a disc, so every track is refused then. The test precedes the format
  // change, so this return has nothing to restore.
  if (track < 1 || track > Number()) return 0;
  Send("set cdaudio time format milliseconds wait");
  double length = 0;
  if (MediaPresent()) length = NumberOf(Send("status cdaudio length track " + std::to_string(track)));
  Send("set cdaudio time format tmsf wait");
  return length;
}

double CCdAudio::Position() {
  Send("open cdaudio");
  Send("set cdaudio time format milliseconds wait");
  double position = 0;
  if (MediaPresent()) position = NumberOf(Send("status cdaudio position"));
  Send("set cdaudio time format tmsf wait");
  return position;
}

int64_t CCdAudio::TrackPosition() {
  Send("open cdaudio");
  Send("set cdaudio time format tmsf wait");
  if (!MediaPresent()) return 0;
  // track:minutes:seconds:frames
  const std::string answer = Send("status cdaudio position");
  // Fields start every three characters; one that the answer is too short for counts as 0.
  // "02:03:15:40" gives 3 * 60000 + 15 * 1000 = 195000 milliseconds, the frames being ignored.
  auto part = [&](size_t at) { return answer.size() > at ? NumberOf(answer.substr(at, 2)) : 0.0; };
  return static_cast<int64_t>(part(3) * 60000 + part(6) * 1000);
}

void CCdAudio::Play(int64_t first, int64_t last) {
  if (!MediaPresent()) return;
  Send("set cdaudio time format tmsf wait");
  if (last < first) return;
  first = std::max<int64_t>(first, 1);
  // The end given to the device is where playing stops, so it has to be the start of the following
  // track. On a disc of 10, tracks 2 to 4 become "from 2 to 5", while 9 to 10 has no following
  // track and simply plays to the end.
  if (last < Number())
    Send("play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1));
  else
    Send("play cdaudio from " + std::to_string(first));
}

void CCdAudio::Stop() {
  if (MediaPresent()) Send("stop cdaudio");
}
void CCdAudio::Pause() {
  if (MediaPresent()) Send("pause cdaudio");
}
void CCdAudio::Resume() {
  // A play command without a start continues from the current position.
  if (MediaPresent()) Send("play cdaudio");
}

void CCdAudio::SetPosition(int64_t position) {
  if (!MediaPresent()) return;
  Send("set cdaudio time format milliseconds wait");
  const std::string at = std::to_string(position);
  // A playing disc goes on playing from the new place; otherwise the position just moves. Playing
  // leaves the time format alone, so the number is still read as milliseconds.
  if (Playing())
    Send("play cdaudio from " + at);
  else
    Send("seek cdaudio to " + at);
  Send("set cdaudio time format tmsf");
}

void CCdAudio::SetTrackPosition(int64_t position) {
  if (!MediaPresent()) return;
  const int64_t track = Track();
  if (track < 1) return;
  // Position 125000 on track 3 becomes "3:2:5": two minutes, five seconds. Parts of a second are
  // dropped.
  const std::string at = std::to_string(track) + ":" + std::to_string(position / 60000) + ":" +
                         std::to_string((position % 60000) / 1000);
  Send("set cdaudio time format tmsf wait");
  if (Playing())
    Send("play cdaudio from " + at);
  else
    Send("seek cdaudio to " + at);
  Send("set cdaudio time format tmsf");
}

// Does not ask for a disc, as the door must also work with an empty drive.
void CCdAudio::OpenDoor() {
  Send("open cdaudio");
  Send("set cdaudio door open");
}
void CCdAudio::CloseDoor() {
  Send("open cdaudio");
  Send("set cdaudio door closed");
}

namespace {

using Args = const RValue*;

CCdAudio Cd(CInstance& self) { return CCdAudio(self.runner().Sound().Mci); }
int64_t Whole(const RValue& v) { return RoundToInt64(v.Real()); }

void F_cd_init(CInstance& self, CInstance&, int32_t, RValue&, Args) { Cd(self).Init(); }
void F_cd_present(CInstance& self, CInstance&, int32_t, RValue& r, Args) { r.SetReal(Cd(self).Present() ? 1 : 0); }
void F_cd_number(CInstance& self, CInstance&, int32_t, RValue& r, Args) {
  r.SetReal(static_cast<double>(Cd(self).Number()));
}
void F_cd_playing(CInstance& self, CInstance&, int32_t, RValue& r, Args) { r.SetReal(Cd(self).Playing() ? 1 : 0); }
void F_cd_paused(CInstance& self, CInstance&, int32_t, RValue& r, Args) { r.SetReal(Cd(self).Paused() ? 1 : 0); }
void F_cd_track(CInstance& self, CInstance&, int32_t, RValue& r, Args) {
  r.SetReal(static_cast<double>(Cd(self).Track()));
}
void F_cd_length(CInstance& self, CInstance&, int32_t, RValue& r, Args) { r.SetReal(Cd(self).Length()); }
void F_cd_track_length(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  r.SetReal(Cd(self).TrackLength(Whole(a[0])));
}
void F_cd_position(CInstance& self, CInstance&, int32_t, RValue& r, Args) { r.SetReal(Cd(self).Position()); }
void F_cd_track_position(CInstance& self, CInstance&, int32_t, RValue& r, Args) {
  r.SetReal(static_cast<double>(Cd(self).TrackPosition()));
}
void F_cd_play(CInstance& self, CInstance&, int32_t, RValue&, Args a) { Cd(self).Play(Whole(a[0]), Whole(a[1])); }
void F_cd_stop(CInstance& self, CInstance&, int32_t, RValue&, Args) { Cd(self).Stop(); }
void F_cd_pause(CInstance& self, CInstance&, int32_t, RValue&, Args) { Cd(self).Pause(); }
void F_cd_resume(CInstance& self, CInstance&, int32_t, RValue&, Args) { Cd(self).Resume(); }
void F_cd_set_position(CInstance& self, CInstance&, int32_t, RValue&, Args a) { Cd(self).SetPosition(Whole(a[0])); }
void F_cd_set_track_position(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  Cd(self).SetTrackPosition(Whole(a[0]));
}
void F_cd_open_door(CInstance& self, CInstance&, int32_t, RValue&, Args) { Cd(self).OpenDoor(); }
void F_cd_close_door(CInstance& self, CInstance&, int32_t, RValue&, Args) { Cd(self).CloseDoor(); }
void F_MCI_command(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  r.SetString(Cd(self).Command(a[0].StdString()));
}

// The functions index their arguments without a check, so the number in each row must cover the
// highest index its function reads.
const FunctionTableEntry kTable[] = {
    {"cd_init", F_cd_init, 0},
    {"cd_present", F_cd_present, 0},
    {"cd_number", F_cd_number, 0},
    {"cd_playing", F_cd_playing, 0},
    {"cd_paused", F_cd_paused, 0},
    {"cd_track", F_cd_track, 0},
    {"cd_length", F_cd_length, 0},
    {"cd_track_length", F_cd_track_length, 1},
    {"cd_position", F_cd_position, 0},
    {"cd_track_position", F_cd_track_position, 0},
    {"cd_play", F_cd_play, 2},
    {"cd_stop", F_cd_stop, 0},
    {"cd_pause", F_cd_pause, 0},
    {"cd_resume", F_cd_resume, 0},
    {"cd_set_position", F_cd_set_position, 1},
    {"cd_set_track_position", F_cd_set_track_position, 1},
    {"cd_open_door", F_cd_open_door, 0},
    {"cd_close_door", F_cd_close_door, 0},
    {"MCI_command", F_MCI_command, 1},
};

}  // namespace

const FunctionTableEntry* CdFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan
