#include "league/battle_run.h"

#include <system_error>

#include "driver/options.h"
#include "driver/startup.h"
#include "league/pool.h"
#include "platform/run_end.h"
#include "platform/text_file.h"
#include "support/fatal.h"
#include "support/io_failure.h"
#include "tournament/roster.h"
#include "tournament/silent.h"

namespace vx {

namespace {

constexpr int write_failure_status = 1;

}  // namespace

int run_on_battle(const std::string& config_file, std::uint64_t seed, std::uint32_t max_ticks,
                  const BatchOutput& output, const std::function<int(const Game&)>& play) {
    print_banner(output.console);
    SilentServices services(seed);
    Game battle(services.services());
    try {
        if (config_file.empty()) fatal_error(output.console, FatalCode::no_config_file);
        battle.diagnostics = &output.errors;
        load_batch_battle(battle, config_file, 0);
        battle.max_ticks = max_ticks;
        const int status = play(battle);
        print_banner(output.console);
        output.console.flush();
        return status;
    } catch (const PoolError& error) {
        output.console.flush();
        report_usage_error(output.errors, error.what());
        return usage_error_status;
    } catch (const FatalError& error) {
        write_fatal_report(output.console, fatal_message(error.code(), error.text()));
        return error.status();
    } catch (const RunEnd& end) {
        output.console.flush();
        return end.status();
    } catch (const FileError& failure) {
        output.console.flush();
        return report_unreadable(output.errors, failure);
    } catch (const std::system_error& failure) {
        output.console.flush();
        output.errors << "varkonix: cannot write " << failure.what() << '\n';
        return write_failure_status;
    }
}

}  // namespace vx
