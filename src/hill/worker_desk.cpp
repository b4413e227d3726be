#include "hill/worker_desk.h"

#include <sodium.h>

#include <algorithm>
#include <set>

#include "hill/hill_play.h"
#include "hill/stored_result.h"
#include "hill/submission.h"
#include "hill/tokens.h"
#include "series/fingerprint.h"

namespace vx {

namespace {

using json = nlohmann::json;

template <typename T>
T field(const json& body, const char* name) {
    const auto it = body.find(name);
    if (it == body.end()) throw DeskRefusal{400, std::string("\"") + name + "\" is missing"};
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        throw DeskRefusal{400, std::string("\"") + name + "\" is of the wrong kind"};
    }
}

}  // namespace

WorkerDesk::WorkerDesk(const std::string& folder, const WorkerPolicy& policy, Log log)
    : store_(folder, engine_identity().fingerprint),
      ledger_(store_.database()),
      policy_(policy),
      log_(std::move(log)),
      leases_(policy.lease_timeout) {}

HillWorker WorkerDesk::authorise(const std::string& token) {
    if (token.empty()) throw DeskRefusal{401, "a worker token is needed: Authorization: Bearer T"};
    const std::string hash = token_hash(token);
    std::optional<HillWorker> worker;
    {
        const std::lock_guard lock(db_mutex_);
        worker = ledger_.worker_by_token(hash);
        if (worker && same_hash(worker->token_hash, hash)) ledger_.seen(worker->id);
    }
    if (!worker || !same_hash(worker->token_hash, hash))
        throw DeskRefusal{401, "the token is no worker's of this hill"};
    if (!worker->refused.empty())
        throw DeskRefusal{403, "worker " + worker->name + " is refused: " + worker->refused};
    return *worker;
}

json WorkerDesk::lend(const std::string& token, const json& body) {
    const HillWorker worker = authorise(token);
    std::size_t most = policy_.block;
    if (body.contains("most")) {
        if (!body["most"].is_number_unsigned())
            throw DeskRefusal{400, "\"most\" is no count of matches"};
        most = std::clamp<std::size_t>(body["most"].get<std::size_t>(), 1, policy_.block);
    }
    const std::lock_guard lock(db_mutex_);
    const std::vector<StoredMatch> missing = store_.missing_matches();
    std::vector<std::uint64_t> numbers;
    std::map<std::uint64_t, const StoredMatch*> by_number;
    for (const StoredMatch& m : missing) {
        numbers.push_back(m.number);
        by_number.emplace(m.number, &m);
    }
    const LeaseBook::Lease lease = leases_.lend(worker.id, numbers, most, LeaseBook::Clock::now());
    std::map<int, std::string> hashes;
    json matches = json::array();
    for (const std::uint64_t n : lease.matches) {
        json programs = json::array();
        for (const int id : by_number.at(n)->seats) {
            if (!hashes.contains(id)) hashes.emplace(id, store_.robot(id)->hash);
            programs.push_back(hashes.at(id));
        }
        matches.push_back({{"number", n}, {"programs", programs}});
    }
    return {{"lease", lease.matches.empty() ? 0 : lease.id},
            {"seconds", policy_.lease_timeout.count()},
            {"missing", missing.size()},
            {"matches", matches}};
}

void WorkerDesk::give_back(const std::string& token, std::uint64_t lease) {
    const HillWorker worker = authorise(token);
    if (!leases_.give_back(lease, worker.id))
        throw DeskRefusal{404, "no lease " + std::to_string(lease) + " of this worker"};
}

std::optional<HillRobot> WorkerDesk::program(const std::string& hash) {
    const std::lock_guard lock(db_mutex_);
    for (HillRobot& r : store_.robots(true)) {
        if (r.hash == hash) return std::move(r);
    }
    return std::nullopt;
}

std::vector<HillWorker> WorkerDesk::workers() {
    const std::lock_guard lock(db_mutex_);
    return ledger_.workers();
}

// Each result must be of a match the hill drew, with the programs of its field in its seats,
// played on the hill's seed, and readable as a stored result with a robot for every seat.
std::vector<WorkerDesk::Claim> WorkerDesk::claims_of(const json& body) {
    const json results = field<json>(body, "results");
    if (!results.is_array()) throw DeskRefusal{400, "\"results\" is no list"};
    if (results.size() > policy_.block)
        throw DeskRefusal{413, "at most " + std::to_string(policy_.block) + " results a post"};
    std::vector<Claim> claims;
    std::set<std::uint64_t> seen;
    const std::lock_guard lock(db_mutex_);
    for (const json& r : results) {
        if (!r.is_object()) throw DeskRefusal{400, "a result is no JSON object"};
        Claim c;
        c.posted.number = field<std::uint64_t>(r, "number");
        c.posted.result = field<std::string>(r, "result");
        const std::string where = "match " + std::to_string(c.posted.number) + ": ";
        if (!seen.insert(c.posted.number).second)
            throw DeskRefusal{422, where + "posted twice in one post"};
        std::optional<StoredMatch> match = store_.match(c.posted.number);
        if (!match) throw DeskRefusal{422, where + "the hill has no such match"};
        if (field<std::uint64_t>(r, "seed") != store_.settings().seed)
            throw DeskRefusal{422, where + "played on another seed than the hill's"};
        const auto programs = field<std::vector<std::string>>(r, "programs");
        std::vector<std::string> known;
        for (const int id : match->seats)
            known.push_back(store_.robot(id)->hash);
        if (programs != known) throw DeskRefusal{422, where + "played by another field"};
        try {
            if (stored_record(c.posted.result, c.posted.number).robot_count !=
                static_cast<int>(match->seats.size()))
                throw DeskRefusal{422, where + "the result has another number of robots"};
        } catch (const HillError&) {
            throw DeskRefusal{422, where + "the result cannot be read"};
        }
        c.match = std::move(*match);
        claims.push_back(std::move(c));
    }
    return claims;
}

// A worker's first blocks are played again whole, then each result with the hill's chance;
// and always a result that differs from one stored already, to tell which of the two is wrong.
std::vector<bool> WorkerDesk::sample(const HillWorker& worker, const std::vector<Claim>& claims) {
    std::vector<bool> chosen;
    const bool whole = worker.blocks < policy_.checked_blocks;
    constexpr std::uint32_t scale = 1000000;
    const auto share =
        static_cast<std::uint32_t>(std::clamp(policy_.check_share, 0.0, 1.0) * scale);
    for (const Claim& c : claims) {
        const bool differs = !c.match.result.empty() && c.match.result != c.posted.result;
        chosen.push_back(whole || differs || randombytes_uniform(scale) < share);
    }
    return chosen;
}

const Robot& WorkerDesk::compiled(int robot) {
    const std::lock_guard lock(robots_mutex_);
    if (const auto it = robots_.find(robot); it != robots_.end()) return *it->second;
    std::optional<HillRobot> r;
    {
        const std::lock_guard db(db_mutex_);
        r = store_.robot(robot);
    }
    auto made = std::make_unique<Robot>(compile_submission(r->name, r->source).robot);
    return *robots_.emplace(robot, std::move(made)).first->second;
}

std::map<std::uint64_t, std::string> WorkerDesk::play_again(const std::vector<Claim>& claims,
                                                            const std::vector<bool>& chosen) {
    std::vector<SeatedMatch> matches;
    for (std::size_t i = 0; i < claims.size(); ++i) {
        if (!chosen[i]) continue;
        SeatedMatch m{claims[i].match.number, {}};
        for (const int id : claims[i].match.seats)
            m.seats.push_back(&compiled(id));
        matches.push_back(std::move(m));
    }
    std::map<std::uint64_t, std::string> played;
    play_seated(store_.settings(), matches, policy_.check_jobs, {},
                [&played](std::uint64_t number, const std::string& result) {
                    played.emplace(number, result);
                });
    return played;
}

void WorkerDesk::refuse(const HillWorker& worker, const std::string& reason) {
    std::uint64_t taken_back = 0;
    {
        const std::lock_guard lock(db_mutex_);
        taken_back = ledger_.refuse(worker.id, reason);
    }
    leases_.drop_worker(worker.id);
    log_("worker " + worker.name + " refused: " + reason + "; " + std::to_string(taken_back) +
         " of its unchecked results taken back, to be played again");
}

json WorkerDesk::post(const std::string& token, const json& body) {
    const HillWorker worker = authorise(token);
    std::vector<Claim> claims = claims_of(body);
    const std::vector<bool> chosen = sample(worker, claims);
    const std::map<std::uint64_t, std::string> truth = play_again(claims, chosen);
    std::vector<PostedResult> results;
    for (std::size_t i = 0; i < claims.size(); ++i) {
        PostedResult& p = claims[i].posted;
        if (chosen[i] && truth.at(p.number) != p.result) {
            const std::string reason =
                "its result of match " + std::to_string(p.number) + " differs from the hill's";
            refuse(worker, reason);
            throw DeskRefusal{403, "worker " + worker.name + " is refused: " + reason};
        }
        p.checked = chosen[i];
        results.push_back(p);
    }
    std::uint64_t stored = 0;
    std::vector<std::int64_t> wrong_posters;
    {
        const std::lock_guard lock(db_mutex_);
        // A stored result this worker showed wrong, by a match played again: the hill's own
        // takes its place, and whoever posted it is refused below.
        for (const Claim& c : claims) {
            if (c.match.result.empty() || c.match.result == c.posted.result) continue;
            if (const auto poster = ledger_.poster_of(c.posted.number))
                wrong_posters.push_back(*poster);
            ledger_.correct(c.posted.number, c.posted.result);
        }
        stored = ledger_.store(worker.id, results);
    }
    for (const HillWorker& w : workers()) {
        if (std::find(wrong_posters.begin(), wrong_posters.end(), w.id) != wrong_posters.end() &&
            w.refused.empty())
            refuse(w, "a result of it differs from the hill's");
    }
    if (body.contains("lease") && body["lease"].is_number_unsigned())
        leases_.give_back(body["lease"].get<std::uint64_t>(), worker.id);
    const auto checked = static_cast<std::uint64_t>(std::count(chosen.begin(), chosen.end(), true));
    return {{"stored", stored}, {"checked", checked}, {"posted", claims.size()}};
}

}  // namespace vx
