#include "series/merge_queue.h"

#include <utility>

namespace vx {

namespace {

// Batches waiting in a queue: enough that the reader and the merge seldom wait for each other.
constexpr std::size_t most_waiting = 4;

// Thrown into the reading when the queue is given up, to end it where it is.
struct Stopped {};

}  // namespace

MergeQueue::MergeQueue(Read read) {
    reader_ = std::thread([this, read = std::move(read)] {
        std::exception_ptr fault;
        try {
            read([this](std::vector<QueuedMatch>&& batch) { put(std::move(batch)); });
        } catch (const Stopped&) {
        } catch (...) {
            fault = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        fault_ = fault;
        over_ = true;
        changed_.notify_all();
    });
}

MergeQueue::~MergeQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    reader_.join();
}

void MergeQueue::put(std::vector<QueuedMatch>&& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || waiting_.size() < most_waiting; });
    if (stopping_) throw Stopped{};
    waiting_.push_back(std::move(batch));
    changed_.notify_all();
}

QueuedMatch* MergeQueue::next() {
    while (next_ == taking_.size()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !waiting_.empty() || over_; });
        if (waiting_.empty()) {
            if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
            return nullptr;
        }
        taking_ = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all();
        next_ = 0;
    }
    return &taking_[next_++];
}

}  // namespace vx
