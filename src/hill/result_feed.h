#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "hill/hill_store.h"

namespace vx {

// The batches of results this server's own connections stored, in the order of their marks,
// for the keeper of its standings: it adds them to its league instead of reading the hill
// again, as long as they account for every result the hill counts as stored.
class ResultFeed {
  public:
    void stored(const StoredBatch& batch) {
        if (batch.numbers.empty()) return;
        const std::lock_guard lock(mutex_);
        const auto at = std::find_if(batches_.begin(), batches_.end(),
                                     [&](const StoredBatch& b) { return b.mark > batch.mark; });
        batches_.insert(at, batch);
    }
    // The batches of marks after `after` up to `last`, left in the feed.
    std::vector<StoredBatch> between(std::uint64_t after, std::uint64_t last) const {
        const std::lock_guard lock(mutex_);
        std::vector<StoredBatch> taken;
        for (const StoredBatch& b : batches_) {
            if (b.mark > after && b.mark <= last) taken.push_back(b);
        }
        return taken;
    }
    void drop_up_to(std::uint64_t mark) {
        const std::lock_guard lock(mutex_);
        while (!batches_.empty() && batches_.front().mark <= mark)
            batches_.pop_front();
    }

  private:
    mutable std::mutex mutex_;
    std::deque<StoredBatch> batches_;
};

}  // namespace vx
