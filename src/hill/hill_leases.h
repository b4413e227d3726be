#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace vx {

// Blocks of missing matches lent to workers, kept in memory only: after a restart of the
// server every lease is gone and its matches are lent again (a late post still counts, as
// posts are stored once whoever sends them).
class LeaseBook {
  public:
    using Clock = std::chrono::steady_clock;

    explicit LeaseBook(Clock::duration timeout) : timeout_(timeout) {}

    struct Lease {
        std::uint64_t id = 0;
        std::int64_t worker = 0;
        std::vector<std::uint64_t> matches;
        Clock::time_point expires;
    };

    // Lends `worker` up to `most` of the `missing` matches that no live lease holds.
    Lease lend(std::int64_t worker, const std::vector<std::uint64_t>& missing, std::size_t most,
               Clock::time_point now);
    // The worker gives back or finishes with lease `id` (one of its own); false for none.
    bool give_back(std::uint64_t id, std::int64_t worker);
    // Whether a live lease holds match `number`.
    bool lent(std::uint64_t number, Clock::time_point now);
    // Every lease of `worker` ends.
    void drop_worker(std::int64_t worker);

  private:
    void expire(Clock::time_point now);

    Clock::duration timeout_;
    std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, Lease> leases_;
    std::map<std::uint64_t, std::uint64_t> holder_;  // match: lease
};

}  // namespace vx
