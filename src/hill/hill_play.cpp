#include "hill/hill_play.h"

#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "display/report_lines.h"
#include "driver/startup.h"
#include "game/game.h"
#include "hill/hill_store.h"
#include "hill/stored_result.h"
#include "hill/submission.h"
#include "platform/console.h"
#include "replay/gzip.h"
#include "replay/replay_recorder.h"
#include "series/report_page_file.h"
#include "series/report_table.h"
#include "series/runner.h"
#include "series/series.h"
#include "series/silent.h"
#include "support/exit_status.h"

namespace vx {

struct HillBattle {
    explicit HillBattle(std::uint64_t seed) : services(seed), game(services.services()) {}
    SilentServices services;
    Game game;
};

std::unique_ptr<HillBattle> hill_battle(const HillStore& store) {
    return hill_battle(store.settings());
}

std::unique_ptr<HillBattle> hill_battle(const HillSettings& s) {
    auto battle = std::make_unique<HillBattle>(s.seed);
    Game& game = battle->game;
    game.settings.graphics_on = false;
    game.settings.title_on = false;
    game.settings.sound_on = false;
    game.settings.lines_per_tick = s.lines_per_tick;
    game.settings.max_missiles = s.max_missiles;
    game.listings_on = false;
    game.max_ticks = s.max_ticks;
    return battle;
}

const Game& battle_of(const HillBattle& battle) {
    return battle.game;
}

namespace {

// Results wait here a moment and reach the database a batch at a time: a transaction per match
// would cost a disk flush per match.
constexpr std::size_t results_per_commit = 512;
constexpr auto commit_every = std::chrono::milliseconds(500);

// The missing matches of a hill as a series of their own: its match k is the k-th missing
// match, played on the hill's stream of that match's number.
class HillRun : public SeriesKind {
  public:
    HillRun(HillStore& store, std::vector<StoredMatch> missing,
            std::function<void(const StoredBatch&)> stored = {})
        : store_(store), missing_(std::move(missing)), stored_(std::move(stored)) {
        header_.seed = store.settings().seed;
        header_.matches = missing_.size();
        for (const StoredMatch& m : missing_) {
            for (const int id : m.seats) {
                if (robots_.contains(id)) continue;
                const auto robot = store.robot(id);
                robots_.emplace(id, compile_submission(robot->name, robot->source).robot);
            }
        }
    }
    ~HillRun() override { flush(); }

    const RunHeader& header() const override { return header_; }
    std::function<std::uint64_t(Game&, std::uint64_t)> arrangement() const override {
        return [this](Game& game, std::uint64_t k) {
            const StoredMatch& m = missing_[k - 1];
            game.robot_count = static_cast<std::int16_t>(m.seats.size());
            for (std::size_t s = 0; s < m.seats.size(); ++s)
                game.robot(static_cast<int>(s + 1)) = robots_.at(m.seats[s]);
            return m.number;
        };
    }
    void keep(const MatchRecord&, const std::string&) override {}
    bool take(const MatchRecord& played) override {
        MatchRecord record = played;
        record.number = number_of(played.number);
        pending_.push_back(record);
        ++taken_;
        if (pending_.size() >= results_per_commit ||
            std::chrono::steady_clock::now() - last_commit_ >= commit_every)
            flush();
        return true;
    }
    std::string keeps_matches_in() const override { return "the hill"; }
    int end(const SeriesEnd& end) override {
        flush();
        write_line(end.output.console, plain_color,
                   "Played " + std::to_string(taken_) + " of the hill's missing matches.");
        end.output.console.flush();
        return success_status;
    }

    void flush() {
        const StoredBatch batch = store_.store_results(pending_);
        if (stored_) stored_(batch);
        pending_.clear();
        last_commit_ = std::chrono::steady_clock::now();
    }
    std::uint64_t taken() const { return taken_; }
    // The hill's number of the run's match k.
    std::uint64_t number_of(std::uint64_t k) const { return missing_[k - 1].number; }

  private:
    HillStore& store_;
    std::vector<StoredMatch> missing_;
    RunHeader header_;
    std::map<int, Robot> robots_;
    std::function<void(const StoredBatch&)> stored_;
    std::vector<MatchRecord> pending_;
    std::chrono::steady_clock::time_point last_commit_ = std::chrono::steady_clock::now();
    std::uint64_t taken_ = 0;
};

}  // namespace

int run_hill(HillStore& store, unsigned jobs, const SeriesOutput& output) {
    const std::unique_ptr<HillBattle> battle = hill_battle(store);
    HillRun kind(store, store.missing_matches());
    SeriesOptions options;
    options.seed = store.settings().seed;
    options.jobs = jobs;
    options.max_ticks = battle->game.max_ticks;
    const int status = run_series(options, output, battle->game, kind);
    // Every match played is in the database, also after a stop: the next run plays the others.
    kind.flush();
    return status;
}

std::vector<std::uint64_t> play_matches(HillStore& store, std::vector<StoredMatch> matches,
                                        unsigned jobs, std::stop_token stop,
                                        const std::function<void(const StoredBatch&)>& stored) {
    const std::unique_ptr<HillBattle> battle = hill_battle(store);
    HillRun kind(store, std::move(matches), stored);
    std::vector<std::uint64_t> played;
    RunPlan plan;
    plan.matches = kind.header().matches;
    plan.jobs = jobs;
    plan.arrange = kind.arrangement();
    plan.stop = std::move(stop);
    play_until(battle->game, store.settings().seed, plan, [&](const MatchRecord& record) {
        played.push_back(kind.number_of(record.number));
        return kind.take(record);
    });
    kind.flush();
    return played;
}

std::uint64_t play_seated(const HillSettings& settings, const std::vector<SeatedMatch>& matches,
                          unsigned jobs, std::stop_token stop,
                          const std::function<void(std::uint64_t, const std::string&)>& take) {
    const std::unique_ptr<HillBattle> battle = hill_battle(settings);
    RunPlan plan;
    plan.matches = matches.size();
    plan.jobs = jobs;
    plan.stop = std::move(stop);
    // Match k of the run is the k-th given, on the hill's stream of its number.
    plan.arrange = [&matches](Game& game, std::uint64_t k) {
        const SeatedMatch& m = matches[k - 1];
        game.robot_count = static_cast<std::int16_t>(m.seats.size());
        for (std::size_t s = 0; s < m.seats.size(); ++s)
            game.robot(static_cast<int>(s + 1)) = *m.seats[s];
        return m.number;
    };
    return play_in_parallel(battle->game, settings.seed, plan, [&](const MatchRecord& played) {
        MatchRecord record = played;
        record.number = matches[played.number - 1].number;
        take(record.number, stored_result(record));
    });
}

std::optional<HillReplay> replay_match(HillStore& store, std::uint64_t number) {
    std::optional<StoredMatch> match = store.match(number);
    if (!match) return std::nullopt;
    const std::unique_ptr<HillBattle> battle = hill_battle(store);
    HillRun kind(store, {*match});
    ReplayRecorder recorder(std::string(product_name) + " " + product_version);
    RunPlan plan;
    plan.matches = 1;
    plan.observer = &recorder;
    plan.arrange = kind.arrangement();
    play_in_parallel(battle->game, store.settings().seed, plan, [](const MatchRecord&) {});
    return HillReplay{gzip(recorder.lines()), recorder.title()};
}

}  // namespace vx
