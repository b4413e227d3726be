#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/robot.h"
#include "hill/hill_leases.h"
#include "hill/hill_store.h"
#include "hill/hill_workers.h"

namespace vx {

// How far the hill trusts its workers.
struct WorkerPolicy {
    std::chrono::seconds lease_timeout{300};  // a lease not finished by then is lent again
    std::size_t block = 256;                  // matches in a lease at most
    std::uint64_t checked_blocks = 2;         // a worker's first blocks are played again whole
    double check_share = 0.1;                 // then this share of its results, drawn at random
    unsigned check_jobs = 1;                  // threads that play the checks
};

// A request of a worker the desk will not serve: the HTTP status and the reason.
struct DeskRefusal {
    int status;
    std::string error;
};

// The server's side of the workers: it lends blocks of missing matches (to workers and to the
// server's own threads), hands out programs, and takes results back, storing each match's result
// once. A sample of each worker's results is played again by its checking thread, off the
// request: a result stays unchecked until then, and a worker caught with a wrong one loses its
// unchecked results and is refused from then on. Its own connection to hill.db.
class WorkerDesk {
  public:
    using Log = std::function<void(const std::string&)>;
    // `stored` hears of every batch of results the desk stores, once it is committed.
    using Stored = std::function<void(const StoredBatch&)>;
    WorkerDesk(const std::string& folder, const WorkerPolicy& policy, Log log, Stored stored);
    ~WorkerDesk();

    nlohmann::json lend(const std::string& token, const nlohmann::json& body);
    nlohmann::json post(const std::string& token, const nlohmann::json& body);
    void give_back(const std::string& token, std::uint64_t lease);
    // The robot's name and source of program `hash`; none for a program not on the hill.
    std::optional<HillRobot> program(const std::string& hash);
    std::vector<HillWorker> workers();

    // The server's own players lease like workers, under id 0, and say what they stored.
    std::pair<std::uint64_t, std::vector<StoredMatch>> lend_to_server(std::size_t most);
    void stored_by_server(std::uint64_t lease, const std::vector<std::uint64_t>& numbers);
    // Matches still to play, lent or not.
    std::size_t missing();
    // Results waiting for their check.
    std::size_t checks_waiting();

  private:
    struct Claim {
        PostedResult posted;
        StoredMatch match;
    };
    // Results of one post of `worker` to play again.
    struct Check {
        std::int64_t worker = 0;
        std::vector<Claim> claims;
    };
    HillWorker authorise(const std::string& token);
    void refresh_missing();
    LeaseBook::Lease lend_block(std::int64_t worker, std::size_t most);
    const std::string& hash_of(int robot);
    std::vector<Claim> claims_of(const nlohmann::json& body);
    std::vector<bool> sample(const HillWorker& worker, const std::vector<Claim>& claims);
    void queue_check(Check check);
    void queue_waiting_checks();
    void check_results(std::stop_token stop);
    void judge(const Check& check, const std::map<std::uint64_t, std::string>& truth);
    std::map<std::uint64_t, std::string> play_again(const std::vector<Claim>& claims,
                                                    std::stop_token stop);
    void refuse(std::int64_t worker, const std::string& reason);
    const Robot& compiled(int robot);

    HillStore store_;
    WorkerLedger ledger_;
    WorkerPolicy policy_;
    Log log_;
    Stored stored_;
    LeaseBook leases_;
    std::mutex db_mutex_;
    std::uint64_t known_changes_ = 0;  // of the pool the book's missing matches are of
    bool missing_known_ = false;
    std::map<int, std::string> hashes_;  // programs by robot id, which never change
    std::map<std::int64_t, LeaseBook::Clock::time_point> seen_at_;  // last_seen last written
    std::mutex robots_mutex_;
    std::map<int, std::unique_ptr<Robot>> robots_;  // compiled once, by robot id
    std::mutex checks_mutex_;
    std::condition_variable_any checks_waiting_;
    std::deque<Check> checks_;
    std::size_t results_to_check_ = 0;
    std::jthread checker_;  // last: it stops before what it uses goes
};

}  // namespace vx
