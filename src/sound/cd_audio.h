#pragma once
// Audio CDs, driven by multimedia command strings sent to the "cdaudio"
// device. The command layer itself is outside: this system has none, so by
// default every command fails and answers with an empty text, which every
// CD function reads as "no disc".
#include <cstdint>
#include <functional>
#include <string>

namespace vorlan {

// Sends one command; gives the device's answer, empty when it failed.
using MciSender = std::function<std::string(const std::string& command)>;

class CCdAudio {
 public:
  explicit CCdAudio(MciSender send) : send_(std::move(send)) {}

  void Init();
  bool Present();
  int64_t Number();
  bool Playing();
  bool Paused();
  int64_t Track();
  double Length();
  double TrackLength(int64_t track);
  double Position();
  int64_t TrackPosition();
  void Play(int64_t first, int64_t last);
  void Stop();
  void Pause();
  void Resume();
  void SetPosition(int64_t position);
  void SetTrackPosition(int64_t position);
  void OpenDoor();
  void CloseDoor();
  // Any command; the answer as the game sees it.
  std::string Command(const std::string& command);

  // The value of the decimal digits of an answer taken together; 0 when it
  // has none.
  static double NumberOf(const std::string& answer);

 private:
  // An answer as the CD functions read it: at most 19 characters.
  std::string Send(const std::string& command);
  bool MediaPresent();

  MciSender send_;
};

}  // namespace vorlan
