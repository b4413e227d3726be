#include "tournament/stoppable_play.h"

#include <stop_token>

#include "platform/stop_signals.h"
#include "tournament/progress.h"

namespace vx {

int play_until_signal(const Game& prototype, std::uint64_t seed, RunPlan plan, std::uint64_t total,
                      std::ostream* progress, const PrepareRecord& prepare,
                      const DeliverPrepared& deliver) {
    std::stop_source stopping;
    const StopSignals signals([&stopping](int) { stopping.request_stop(); });
    ProgressLine line(progress, total, ProgressLine::steady_clock(), plan.done);
    plan.stop = stopping.get_token();
    std::uint64_t done = plan.done;
    play_in_parallel(prototype, seed, plan, prepare,
                     [&](const MatchRecord& record, const std::string& text) {
                         deliver(record, text);
                         line.update(++done);
                     });
    // A signal that came once every match was played stops nothing.
    return done < total ? signals.received() : 0;
}

}  // namespace vx
