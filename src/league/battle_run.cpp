#include "league/battle_run.h"

#include "driver/startup.h"
#include "support/fatal.h"
#include "series/roster.h"
#include "series/run_failures.h"
#include "series/silent.h"

namespace vx {

int run_on_battle(const std::string& config_file, std::uint64_t seed, std::uint32_t max_ticks,
                  const BatchOutput& output, const std::function<int(const Game&)>& play) {
    print_banner(output.console);
    SilentServices services(seed);
    Game battle(services.services());
    return run_reporting_failures(output, [&] {
        if (config_file.empty()) fatal_error(output.console, FatalCode::no_config_file);
        battle.diagnostics = &output.errors;
        load_batch_battle(battle, config_file, 0);
        battle.max_ticks = max_ticks;
        const int status = play(battle);
        // A run that stopped or failed ends with what it said of it, as a batch does.
        if (status == 0) print_banner(output.console);
        output.console.flush();
        return status;
    });
}

}  // namespace vx
