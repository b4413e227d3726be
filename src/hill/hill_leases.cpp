#include "hill/hill_leases.h"

namespace vx {

void LeaseBook::expire(Clock::time_point now) {
    for (auto it = leases_.begin(); it != leases_.end();) {
        if (it->second.expires > now) {
            ++it;
            continue;
        }
        for (const std::uint64_t m : it->second.matches)
            holder_.erase(m);
        it = leases_.erase(it);
    }
}

LeaseBook::Lease LeaseBook::lend(std::int64_t worker, const std::vector<std::uint64_t>& missing,
                                 std::size_t most, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    expire(now);
    Lease lease{next_id_++, worker, {}, now + timeout_};
    for (const std::uint64_t m : missing) {
        if (lease.matches.size() >= most) break;
        if (holder_.contains(m)) continue;
        lease.matches.push_back(m);
        holder_.emplace(m, lease.id);
    }
    if (!lease.matches.empty()) leases_.emplace(lease.id, lease);
    return lease;
}

bool LeaseBook::give_back(std::uint64_t id, std::int64_t worker) {
    const std::lock_guard lock(mutex_);
    const auto it = leases_.find(id);
    if (it == leases_.end() || it->second.worker != worker) return false;
    for (const std::uint64_t m : it->second.matches)
        holder_.erase(m);
    leases_.erase(it);
    return true;
}

void LeaseBook::drop_worker(std::int64_t worker) {
    const std::lock_guard lock(mutex_);
    for (auto it = leases_.begin(); it != leases_.end();) {
        if (it->second.worker != worker) {
            ++it;
            continue;
        }
        for (const std::uint64_t m : it->second.matches)
            holder_.erase(m);
        it = leases_.erase(it);
    }
}

bool LeaseBook::lent(std::uint64_t number, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    expire(now);
    return holder_.contains(number);
}

}  // namespace vx
