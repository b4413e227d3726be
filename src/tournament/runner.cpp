#include "tournament/runner.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tournament/play.h"
#include "tournament/silent.h"

namespace vx {

namespace {

// Records done but not yet delivered sit in a ring of slots; a worker that would run too far
// ahead of the delivery waits, so memory stays flat however many matches there are. The ring is
// large enough for the other workers to go on while one plays a match that lasts a hundred
// times longer than most.
std::size_t ring_size(unsigned jobs) {
    return std::clamp<std::size_t>(std::size_t{jobs} * 256, 1024, 16384);
}

class Pipeline {
  public:
    Pipeline(std::uint64_t total, unsigned jobs) : total_(total), slots_(ring_size(jobs)) {}

    // The index of the next match to play, once there is room for its record; none when every
    // match is taken or the run is being stopped.
    std::optional<std::uint64_t> claim() {
        std::unique_lock lock(mutex_);
        if (next_ >= total_ || stopped_) return std::nullopt;
        const std::uint64_t index = next_++;
        room_.wait(lock, [&] { return stopped_ || index < delivered_ + slots_.size(); });
        if (stopped_) return std::nullopt;
        return index;
    }

    void put(std::uint64_t index, const MatchRecord& record) {
        {
            std::lock_guard lock(mutex_);
            slots_[index % slots_.size()] = record;
        }
        ready_.notify_one();
    }

    // The record of match index `delivered`, waiting for it; none when a worker failed.
    std::optional<MatchRecord> take() {
        std::unique_lock lock(mutex_);
        auto& slot = slots_[delivered_ % slots_.size()];
        ready_.wait(lock, [&] { return slot.has_value() || failure_; });
        if (failure_) return std::nullopt;
        MatchRecord record = *slot;
        slot.reset();
        ++delivered_;
        lock.unlock();
        room_.notify_all();
        return record;
    }

    void fail(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = failure;
            stopped_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
    }

    std::exception_ptr failure() {
        std::lock_guard lock(mutex_);
        return failure_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ready_;
    const std::uint64_t total_;
    std::uint64_t next_ = 0;
    std::uint64_t delivered_ = 0;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::vector<std::optional<MatchRecord>> slots_;
};

void work(const Game& prototype, std::uint64_t seed, const RunPlan& plan, Pipeline& pipeline) {
    const Shard& shard = plan.shard;
    try {
        SilentServices services(seed);
        Game game(services.services());
        copy_battle(prototype, game);
        game.observer = plan.observer;
        while (const auto index = pipeline.claim()) {
            const std::uint64_t number = shard.first() + *index * shard.count;
            if (!plan.arrange) {
                pipeline.put(*index, play_match(game, number));
                continue;
            }
            MatchRecord record = play_match(game, plan.arrange(game, number));
            record.number = number;
            pipeline.put(*index, record);
        }
    } catch (...) {
        pipeline.fail(std::current_exception());
    }
}

// Stops and joins the workers however the delivery ends.
class Workers {
  public:
    explicit Workers(Pipeline& pipeline) : pipeline_(pipeline) {}
    ~Workers() {
        pipeline_.stop();
        for (std::thread& t : threads_)
            t.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    template <typename F>
    void start(F&& f) {
        threads_.emplace_back(std::forward<F>(f));
    }

  private:
    Pipeline& pipeline_;
    std::vector<std::thread> threads_;
};

}  // namespace

void play_until(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                const std::function<bool(const MatchRecord&)>& deliver) {
    const std::uint64_t total = plan.shard.size(plan.matches);
    const unsigned jobs = plan.jobs == 0 || plan.observer != nullptr ? 1 : plan.jobs;
    Pipeline pipeline(total, jobs);
    {
        Workers workers(pipeline);
        for (unsigned j = 0; j < jobs && j < total; ++j) {
            workers.start([&] { work(prototype, seed, plan, pipeline); });
        }
        for (std::uint64_t i = 0; i < total; ++i) {
            const std::optional<MatchRecord> record = pipeline.take();
            if (!record || !deliver(*record)) break;
        }
    }
    if (std::exception_ptr failure = pipeline.failure()) std::rethrow_exception(failure);
}

void play_in_parallel(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                      const std::function<void(const MatchRecord&)>& deliver) {
    play_until(prototype, seed, plan, [&deliver](const MatchRecord& record) {
        deliver(record);
        return true;
    });
}

}  // namespace vx
