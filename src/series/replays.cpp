#include "series/replays.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>
#include <string>

#include "driver/run_files.h"
#include "driver/startup.h"
#include "game/game.h"
#include "platform/aside_file.h"
#include "platform/console.h"
#include "replay/gzip.h"
#include "replay/replay_recorder.h"
#include "series/play.h"
#include "series/silent.h"

namespace vx {

std::optional<ReplayChoice> parse_replay_choice(const std::string& text) {
    if (text.starts_with("lost:") && text.size() > 5) return ReplayChoice{0, text.substr(5)};
    if (!text.starts_with("every:")) return std::nullopt;
    std::uint64_t k = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 6, end, k);
    if (error != std::errc{} || stop != end || k == 0) return std::nullopt;
    return ReplayChoice{k, ""};
}

namespace {

// The usage error of a replay at `path` that would overwrite the configuration, a robot file of
// the match `game` holds, or another output of the run.
std::optional<std::string> clash_of(const SeriesOptions& options, const Game& game,
                                    const std::string& path) {
    std::vector<NamedOutput> outputs{{"--replays", path}};
    if (options.results) outputs.push_back({"--results", *options.results, true});
    if (options.report_html) outputs.push_back({"--report-html", *options.report_html});
    std::vector<std::string> seated;
    for (int s = 1; s <= game.robot_count; ++s)
        seated.push_back(game.robot(s).file_name);
    return output_clash(game, outputs, seated);
}

}  // namespace

std::string SeriesKind::seat_name(const MatchRecord&, int seat) const {
    return header().robots.at(static_cast<std::size_t>(seat - 1)).name;
}

bool ReplayPicks::picks(const MatchRecord& played) const {
    const ReplayChoice& which = replays_->which;
    if (which.every > 0) return played.number % which.every == 0;
    for (int s = 1; s <= played.robot_count; ++s) {
        if (kind_.seat_name(played, s) == which.lost_by) return played.winner != s;
    }
    return false;
}

void ReplayPicks::look(const MatchRecord& played) {
    if (!replays_ || cut_ || !picks(played)) return;
    if (picked_.size() == most_replays) {
        cut_ = true;
        return;
    }
    picked_.push_back(played.number);
}

bool ReplayPicks::write(const SeriesOptions& options, const Game& battle,
                        std::ostream& errors) const {
    if (!replays_) return true;
    const std::string& folder = replays_->folder;
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        errors << "varkonix: cannot write " << caret_form(folder) << ": " << std::strerror(errno)
               << '\n';
        return false;
    }
    SilentServices services(options.seed);
    Game game(services.services());
    copy_battle(battle, game);
    // Named in each replay's header, as a run's replay names them.
    game.seed = options.seed;
    game.config_file_name = options.config_file;
    const auto arrange = kind_.arrangement();
    for (const std::uint64_t number : picked_) {
        // A match is a function of its robots, settings and stream: played again, it is the one
        // the series played, now watched.
        ReplayRecorder recorder(std::string(product_name) + " " + product_version);
        game.observer = &recorder;
        play_match(game, arrange ? arrange(game, number) : number);
        game.observer = nullptr;
        recorder.finish();
        const std::string path = folder + "/match" + std::to_string(number) + ".vxr";
        // A name of the folder may lead to a file of the run (a link): it is not written over.
        if (const auto clash = clash_of(options, game, path)) {
            errors << "varkonix: " << *clash << '\n';
            return false;
        }
        AsideFile file(path);
        if (!file.open() || !file.write(gzip(recorder.lines())) || !file.commit()) {
            errors << "varkonix: cannot write " << caret_form(file.path()) << ": " << file.error()
                   << '\n';
            return false;
        }
    }
    if (cut_) {
        errors << "varkonix: --replays-of chose more than " << most_replays
               << " matches: the first " << most_replays << " are in " << caret_form(folder)
               << '\n';
    }
    return true;
}

}  // namespace vx
