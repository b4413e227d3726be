#include "series/runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "series/play.h"
#include "series/silent.h"

namespace vx {

namespace {

// Records done but not yet delivered sit in a ring of slots; a worker that would run too far
// ahead of the delivery waits, so memory stays flat however many matches there are. The ring is
// large enough for the other workers to go on while one plays a match that lasts a hundred
// times longer than most.
std::size_t ring_size(unsigned jobs) {
    return std::clamp<std::size_t>(std::size_t{jobs} * 256, 1024, 16384);
}

// Workers take consecutive matches a few at a time: fewer trips to the shared counter, and
// neighbouring slots written by one thread. Small runs still spread over every thread.
std::uint64_t chunk_size(std::uint64_t matches, unsigned jobs) {
    return std::clamp<std::uint64_t>(matches / (std::uint64_t{jobs} * 64), 1, 16);
}

// What one thread writes often sits on a cache line of its own, so that it does not slow the
// threads that read their own counters beside it.
constexpr std::size_t cache_line = 64;

// A finished match waiting for its delivery. Slots keep to cache lines of their own, so that
// the delivery reading one does not slow the worker writing the next.
struct alignas(cache_line) Slot {
    std::atomic<bool> full{false};
    MatchRecord record;
    // What the worker prepared from it, copied into the slot's own buffer, which the slot keeps
    // from match to match: a buffer handed from thread to thread and freed by another than its
    // maker costs the memory allocator far more than the copy.
    std::string text;
};

// The hand-over between the workers and the delivering thread. The common paths take no lock:
// a worker claims matches from an atomic counter and fills its slot; the delivery empties slots
// in order. Only a thread that must wait sleeps, and only a sleeper is woken: the delivery when
// the slot it waits for is filled; workers that ran a whole ring ahead once the delivery has
// freed a good part of it, or when it is about to wait itself.
class Pipeline {
  public:
    Pipeline(std::uint64_t first, std::uint64_t end, unsigned jobs)
        : end_(end),
          chunk_(chunk_size(end - first, jobs)),
          wake_every_(ring_size(jobs) / 8),
          next_(first),
          delivered_(first),
          slots_(ring_size(jobs)) {}

    // The first of a few consecutive matches to play (up to chunk_end); none when every match
    // is taken or the run is stopping.
    std::optional<std::uint64_t> claim() {
        if (stopped_.load()) return std::nullopt;
        const std::uint64_t index = next_.fetch_add(chunk_);
        if (index >= end_) return std::nullopt;
        return index;
    }
    std::uint64_t chunk_end(std::uint64_t first) const { return std::min(first + chunk_, end_); }

    // Waits until the record of match `index` has a slot; false when the run is stopping.
    // `delivered` is the worker's last look at the delivery, looked at again only when the
    // ring seems full: the delivery's counter changes with every match.
    bool wait_for_room(std::uint64_t index, std::uint64_t& delivered) {
        if (index < delivered + slots_.size()) return !stopped_.load();
        delivered = delivered_.load();
        if (index < delivered + slots_.size()) return !stopped_.load();
        std::unique_lock lock(mutex_);
        room_waiters_.fetch_add(1);
        room_.wait(lock,
                   [&] { return stopped_.load() || index < delivered_.load() + slots_.size(); });
        room_waiters_.fetch_sub(1);
        return !stopped_.load();
    }

    void put(std::uint64_t index, const MatchRecord& record, const std::string& text) {
        Slot& slot = slot_of(index);
        slot.record = record;
        slot.text.assign(text);
        slot.full.store(true);
        if (awaited_.load() == index) {
            // The delivery sleeps, or is about to, on this very slot: once the lock is free it
            // is waiting.
            { const std::lock_guard lock(mutex_); }
            ready_.notify_one();
        }
    }

    // The slot of the next match in order once it is filled, waiting for it; none when a
    // worker failed or, unless the match is already done, when the run is stopping. The slot
    // stays the delivery's until `release`.
    Slot* next() {
        const std::uint64_t index = delivered_.load();
        Slot& slot = slot_of(index);
        if (!slot.full.load()) {
            if (stopped_.load()) return nullptr;
            wake_room_waiters();
            std::unique_lock lock(mutex_);
            awaited_.store(index);
            ready_.wait(lock, [&] { return slot.full.load() || stopped_.load(); });
            awaited_.store(nobody);
            if (!slot.full.load()) return nullptr;
        }
        if (stopped_.load() && failure()) return nullptr;
        return &slot;
    }

    void release() {
        const std::uint64_t index = delivered_.load();
        slot_of(index).full.store(false);
        delivered_.store(index + 1);
        if ((index + 1) % wake_every_ == 0) wake_room_waiters();
    }

    void fail(std::exception_ptr failure) {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_) failure_ = failure;
        }
        stop();
    }

    void stop() {
        stopped_.store(true);
        { const std::lock_guard lock(mutex_); }
        room_.notify_all();
        ready_.notify_all();
    }

    std::exception_ptr failure() {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

  private:
    static constexpr std::uint64_t nobody = ~std::uint64_t{0};

    Slot& slot_of(std::uint64_t index) { return slots_[index % slots_.size()]; }

    void wake_room_waiters() {
        if (room_waiters_.load() == 0) return;
        { const std::lock_guard lock(mutex_); }
        room_.notify_all();
    }

    const std::uint64_t end_;
    const std::uint64_t chunk_;
    const std::uint64_t wake_every_;  // deliveries between two wake-ups of workers waiting
    // Claimed by the workers, counted by the delivery, looked at by both: each on a line apart.
    alignas(cache_line) std::atomic<std::uint64_t> next_;
    alignas(cache_line) std::atomic<std::uint64_t> delivered_;
    alignas(cache_line) std::atomic<std::uint64_t> awaited_{nobody};  // the delivery sleeps on it
    std::atomic<unsigned> room_waiters_{0};
    alignas(cache_line) std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ready_;
    std::exception_ptr failure_;
    std::vector<Slot> slots_;
};

// A worker's copy of the battle, on services of its own.
struct WorkerGame {
    WorkerGame(const Game& prototype, std::uint64_t seed, MatchObserver* observer)
        : services(seed), game(services.services()) {
        copy_battle(prototype, game);
        game.observer = observer;
    }
    MatchRecord play(const RunPlan& plan, std::uint64_t index) {
        const std::uint64_t number = plan.shard.first() + index * plan.shard.count;
        if (!plan.arrange) return play_match(game, number);
        MatchRecord record = play_match(game, plan.arrange(game, number));
        record.number = number;
        return record;
    }
    SilentServices services;
    Game game;
};

void work(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
          const PrepareRecord& prepare, Pipeline& pipeline) {
    try {
        WorkerGame worker(prototype, seed, plan.observer);
        std::uint64_t delivered = 0;
        while (const auto first = pipeline.claim()) {
            for (std::uint64_t index = *first; index < pipeline.chunk_end(*first); ++index) {
                if (!pipeline.wait_for_room(index, delivered)) return;
                const MatchRecord record = worker.play(plan, index);
                pipeline.put(index, record, prepare ? prepare(record) : std::string());
            }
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

// Takes a record and what was prepared from it; false when no more are wanted.
using Take = std::function<bool(const MatchRecord&, const std::string&)>;

// One thread: each match is played where it is delivered, with nothing to hand over.
std::uint64_t play_here(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                        std::uint64_t first, std::uint64_t end, const PrepareRecord& prepare,
                        const Take& take) {
    WorkerGame worker(prototype, seed, plan.observer);
    std::uint64_t delivered = 0;
    for (std::uint64_t index = first; index < end && !plan.stop.stop_requested(); ++index) {
        const MatchRecord record = worker.play(plan, index);
        ++delivered;
        if (!take(record, prepare ? prepare(record) : std::string())) break;
    }
    return delivered;
}

std::uint64_t play(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                   const PrepareRecord& prepare, const Take& take) {
    const std::uint64_t end = plan.shard.size(plan.matches);
    const std::uint64_t first = std::min(plan.done, end);
    const unsigned jobs = plan.observer != nullptr ? 1 : std::max(1u, plan.jobs);
    if (jobs == 1) return play_here(prototype, seed, plan, first, end, prepare, take);
    Pipeline pipeline(first, end, jobs);
    std::uint64_t delivered = 0;
    {
        Workers workers(pipeline);
        const std::stop_callback on_stop(plan.stop, [&pipeline] { pipeline.stop(); });
        for (unsigned j = 0; j < jobs && j < end - first; ++j)
            workers.start([&] { work(prototype, seed, plan, prepare, pipeline); });
        for (std::uint64_t i = first; i < end; ++i) {
            Slot* slot = pipeline.next();
            if (slot == nullptr) break;
            ++delivered;
            const bool more = take(slot->record, slot->text);
            pipeline.release();
            if (!more) break;
        }
    }
    if (std::exception_ptr failure = pipeline.failure()) std::rethrow_exception(failure);
    return delivered;
}

}  // namespace

std::uint64_t play_in_parallel(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                               const std::function<void(const MatchRecord&)>& deliver) {
    return play(prototype, seed, plan, nullptr,
                [&deliver](const MatchRecord& r, const std::string&) {
                    deliver(r);
                    return true;
                });
}

std::uint64_t play_in_parallel(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                               const PrepareRecord& prepare, const DeliverPrepared& deliver) {
    return play(prototype, seed, plan, prepare,
                [&deliver](const MatchRecord& r, const std::string& text) {
                    deliver(r, text);
                    return true;
                });
}

std::uint64_t play_until(const Game& prototype, std::uint64_t seed, const RunPlan& plan,
                         const std::function<bool(const MatchRecord&)>& deliver) {
    return play(prototype, seed, plan, nullptr,
                [&deliver](const MatchRecord& r, const std::string&) { return deliver(r); });
}

std::uint64_t play_until(
    const Game& prototype, std::uint64_t seed, const RunPlan& plan, const PrepareRecord& prepare,
    const std::function<bool(const MatchRecord&, const std::string&)>& deliver) {
    return play(prototype, seed, plan, prepare, deliver);
}

unsigned default_jobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

}  // namespace vx
