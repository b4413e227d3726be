#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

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

// The server's side of the workers: it lends blocks of missing matches, hands out programs,
// and takes results back, storing each match's result once and playing a sample of each
// worker's again; a worker caught with a wrong result loses its unchecked results and is
// refused from then on. Its own connection to hill.db, one request at a time.
class WorkerDesk {
  public:
    using Log = std::function<void(const std::string&)>;
    WorkerDesk(const std::string& folder, const WorkerPolicy& policy, Log log);

    nlohmann::json lend(const std::string& token, const nlohmann::json& body);
    nlohmann::json post(const std::string& token, const nlohmann::json& body);
    void give_back(const std::string& token, std::uint64_t lease);
    // The robot's name and source of program `hash`; none for a program not on the hill.
    std::optional<HillRobot> program(const std::string& hash);
    std::vector<HillWorker> workers();
    // Whether a worker holds match `number` now.
    bool lent(std::uint64_t number) { return leases_.lent(number, LeaseBook::Clock::now()); }

  private:
    struct Claim {
        PostedResult posted;
        StoredMatch match;
    };
    HillWorker authorise(const std::string& token);
    std::vector<Claim> claims_of(const nlohmann::json& body);
    std::vector<bool> sample(const HillWorker& worker, const std::vector<Claim>& claims);
    std::map<std::uint64_t, std::string> play_again(const std::vector<Claim>& claims,
                                                    const std::vector<bool>& chosen);
    void refuse(const HillWorker& worker, const std::string& reason);
    const Robot& compiled(int robot);

    HillStore store_;
    WorkerLedger ledger_;
    WorkerPolicy policy_;
    Log log_;
    LeaseBook leases_;
    std::mutex db_mutex_;
    std::mutex robots_mutex_;
    std::map<int, std::unique_ptr<Robot>> robots_;  // compiled once, by robot id
};

}  // namespace vx
