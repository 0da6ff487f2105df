#pragma once
// The high-score form: the ten entries in a fixed 360 x 400 form over the
// game, the new entry's name typed in place.
#include <cstdint>
#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/modal_form.h"

namespace vorlan {

inline constexpr int32_t kScoreFormW = 360;
inline constexpr int32_t kScoreFormH = 400;

class CScoreForm : public CModalForm {
 public:
  // `newRank` 1 to 10 is the entry being named, 0 for none.
  CScoreForm(CDialogs& dialogs, const CHighscoreTable& table, int32_t newRank);
  ~CScoreForm() override;

  void Draw(CFormPainter& painter) override;
  void Handle(const RFormEvent& e) override;
  void Cancel() override { Closed = true; }
  std::string Describe() const override;

  const std::string& Typed() const { return typed_; }

 private:
  CDialogs& dialogs_;
  const CHighscoreTable& table_;
  int32_t newRank_;
  std::string typed_;
  int32_t background_ = -1;
  bool prepared_ = false;
};

}  // namespace vorlan
