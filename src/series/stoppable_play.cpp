#include "series/stoppable_play.h"

#include <stop_token>

#include "platform/stop_signals.h"
#include "series/progress.h"

namespace vx {

int play_until_signal(const Game& prototype, std::uint64_t seed, RunPlan plan, std::uint64_t total,
                      std::ostream* progress, const PrepareRecord& prepare,
                      const TakePrepared& take) {
    std::stop_source stopping;
    const StopSignals signals([&stopping](int) { stopping.request_stop(); });
    ProgressLine line(progress, total, ProgressLine::steady_clock(), plan.done);
    plan.stop = stopping.get_token();
    std::uint64_t done = plan.done;
    bool wanted = true;
    play_until(prototype, seed, plan, prepare,
               [&](const MatchRecord& record, const std::string& text) {
                   wanted = take(record, text);
                   line.update(++done);
                   return wanted;
               });
    // A signal that came once the run was over stops nothing.
    return wanted && done < total ? signals.received() : 0;
}

}  // namespace vx
