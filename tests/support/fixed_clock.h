#pragma once

#include <ctime>

#include "platform/clock.h"
#include "records/state_file.h"
#include "workspace/command_context.h"
#include "workspace/figures.h"

namespace hv::test {

// Seconds since the epoch of a UTC calendar moment.
std::time_t utc_seconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A clock that always tells the same moment.
Clock fixed_clock(std::time_t now);

// The figures' month of a moment given in seconds since the epoch.
FigureMonth month_at(std::time_t now);

// The context of a command body called straight from a test: a state file
// with nothing to keep aside, a moment that the test may move and the answer
// form.
class CallAt {
 public:
  explicit CallAt(std::time_t now, AnswerForm form = AnswerForm::tree)
      : now_(now), clock_([this] { return now_; }), context_{file_, utc_time(now), form, clock_} {}
  CallAt(const CallAt&) = delete;
  CallAt& operator=(const CallAt&) = delete;

  operator const CommandContext&() const { return context_; }
  FigureMonth month() const { return figure_month(context_.now); }
  void set(std::time_t now) {
    now_ = now;
    context_.now = utc_time(now);
  }

 private:
  std::time_t now_;
  Clock clock_;  // tells now_, for a body that reads the time again
  StateFile file_;
  CommandContext context_;
};

}  // namespace hv::test
