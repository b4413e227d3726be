#include "hill/hill_leases.h"

namespace vx {

void LeaseBook::reset_missing(const std::vector<std::uint64_t>& missing) {
    const std::lock_guard lock(mutex_);
    free_.clear();
    for (const std::uint64_t m : missing) {
        if (!holder_.contains(m)) free_.insert(free_.end(), m);
    }
}

void LeaseBook::played(const std::vector<std::uint64_t>& numbers) {
    const std::lock_guard lock(mutex_);
    for (const std::uint64_t m : numbers) {
        free_.erase(m);
        holder_.erase(m);
    }
}

// A lease that ends gives back what is still missing of it.
void LeaseBook::end(std::map<std::uint64_t, Lease>::iterator lease) {
    for (const std::uint64_t m : lease->second.matches) {
        const auto held = holder_.find(m);
        if (held == holder_.end() || held->second != lease->first) continue;
        holder_.erase(held);
        free_.insert(m);
    }
    leases_.erase(lease);
}

void LeaseBook::expire(Clock::time_point now) {
    for (auto it = leases_.begin(); it != leases_.end();) {
        const auto next = std::next(it);
        if (it->second.expires <= now) end(it);
        it = next;
    }
}

LeaseBook::Lease LeaseBook::lend(std::int64_t worker, std::size_t most, Clock::time_point now,
                                 const std::function<bool(std::uint64_t)>& still_missing) {
    const std::lock_guard lock(mutex_);
    expire(now);
    Lease lease{next_id_++, worker, {}, now + timeout_};
    while (lease.matches.size() < most && !free_.empty()) {
        const std::uint64_t m = *free_.begin();
        free_.erase(free_.begin());
        if (!still_missing(m)) continue;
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
    end(it);
    return true;
}

void LeaseBook::drop_worker(std::int64_t worker) {
    const std::lock_guard lock(mutex_);
    for (auto it = leases_.begin(); it != leases_.end();) {
        const auto next = std::next(it);
        if (it->second.worker == worker) end(it);
        it = next;
    }
}

std::size_t LeaseBook::missing() const {
    const std::lock_guard lock(mutex_);
    return free_.size() + holder_.size();
}

}  // namespace vx
