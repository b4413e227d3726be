#include "driver/run.h"

#include <cstring>

#include "driver/match_loop.h"
#include "driver/results.h"
#include "driver/startup.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

namespace vx {

int run_program(Game& game, const std::vector<std::string>& args, std::ostream& errors) {
    try {
        start_up(game, args);
        play_matches(game);
        report_final(game);
        return 0;
    } catch (const WindowClosed&) {
        report_window_closed(game);
        return 0;
    } catch (const RunEnd& end) {
        game.console.flush();
        return end.status();
    } catch (const FileError& failure) {
        game.console.flush();
        errors << "varkonix: cannot read " << failure.path() << ": "
               << std::strerror(failure.error()) << '\n';
        return failure.error();
    }
}

}  // namespace vx
