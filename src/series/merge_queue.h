#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "series/match_record.h"

namespace vx {

// A match of a results file as a merge takes it: where it was read, and its results line as
// this program writes it when the merge writes a file of its own.
struct QueuedMatch {
    MatchRecord record;
    std::uint64_t line = 0;
    std::string text;
};

// The matches of one results file, read on a thread of its own ahead of the merge that takes
// them one by one, so that the files of a merge are read side by side however they are taken.
// Only a few batches wait at any time, so that memory does not grow with the matches.
class MergeQueue {
  public:
    // Hands a batch of matches to the queue; returns once there is room for it.
    using Put = std::function<void(std::vector<QueuedMatch>&& batch)>;
    // Reads the whole file, handing its matches to `put` in batches, and throws for its fault.
    using Read = std::function<void(const Put& put)>;

    explicit MergeQueue(Read read);
    // Stops the reading where it is, if it is still going.
    ~MergeQueue();
    MergeQueue(const MergeQueue&) = delete;
    MergeQueue& operator=(const MergeQueue&) = delete;

    // The file's next match, valid until the next call; none once the file is over. Rethrows the
    // fault of the file after the matches that came before it.
    QueuedMatch* next();

  private:
    void put(std::vector<QueuedMatch>&& batch);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<QueuedMatch>> waiting_;
    bool over_ = false;
    bool stopping_ = false;
    std::exception_ptr fault_;
    std::vector<QueuedMatch> taking_;  // the batch being taken
    std::size_t next_ = 0;
    std::thread reader_;
};

}  // namespace vx
