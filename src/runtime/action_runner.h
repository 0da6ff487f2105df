#pragma once
// Running action lists (an object's event or a time-line moment): normal
// actions, questions with not and else, blocks, repeat and exit, the
// instances an action applies to, the relative flag, functions and code.
//
// Action lists can be cleared or freed by the actions they hold (an event
// cleared from inside itself, a time line deleted by its own moment). Code
// that does so hands the actions over with Retire first: the lists that run
// them stop at once, and the actions live on until no action list runs.
#include <cstdint>
#include <memory>
#include <vector>

namespace vorlan {

class CAction;
class CInstance;
class CTimeLine;
class Runner;
struct CEvent;

class CActionRunner {
 public:
  explicit CActionRunner(Runner& runner) : runner_(runner) {}
  ~CActionRunner();
  CActionRunner(const CActionRunner&) = delete;
  CActionRunner& operator=(const CActionRunner&) = delete;

  // Runs the list from its first action to its end, an exit action, a
  // room request or its retirement.
  void ExecuteActions(const CEvent& event, CInstance& self, CInstance& other);

  // The relative flag of the action being executed (argument_relative).
  bool ArgumentRelative() const { return argumentRelative_; }

  // Takes the event's actions (the event is left empty) and stops every
  // running list of that event. Call before clearing or removing an event.
  void Retire(CEvent& event);
  // The same for every moment of a time line, before it is cleared or
  // deleted.
  void Retire(CTimeLine& timeLine);

  // How deeply action lists are running now.
  int32_t Depth() const { return depth_; }

 private:
  struct Frame;
  static constexpr int32_t kEnd = 10000000;

  int32_t ExecuteAt(Frame& f, int32_t i);
  int32_t SkipAt(Frame& f, int32_t i);
  int32_t ExecuteNormal(Frame& f, int32_t i);
  int32_t ExecuteQuestion(Frame& f, int32_t i);
  int32_t ExecuteBlock(Frame& f, int32_t i);
  int32_t ExecuteRepeat(Frame& f, int32_t i);
  // Runs one action for (self, other); the truth of its result.
  bool RunAction(const CAction& action, CInstance& self, CInstance& other);
  bool Stopped(const Frame& f) const;
  void FreeRetired();

  Runner& runner_;
  bool argumentRelative_ = false;
  int32_t depth_ = 0;
  Frame* top_ = nullptr;
  std::vector<std::unique_ptr<CAction>> retired_;
};

}  // namespace vorlan
