#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class Database;
struct StoredBatch;

// A machine lent to the hill: what it did and whether it is still trusted.
struct HillWorker {
    std::int64_t id = 0;
    std::string name;
    std::string token_hash;
    std::string created;
    std::uint64_t played = 0;   // results of it stored
    std::uint64_t checked = 0;  // of those, played again by the server and found equal
    std::uint64_t blocks = 0;   // posts that stored something
    std::string refused;        // why it is refused; empty while it is trusted
    std::string last_seen;
};

// A result a worker posted, to be stored; `to_check` when the server is to play it again.
struct PostedResult {
    std::uint64_t number = 0;
    std::string result;
    bool to_check = false;
};

// The workers of a hill and where each stored result came from, kept in hill.db beside the
// matches (tables a hill without workers never needs, made on first use).
class WorkerLedger {
  public:
    explicit WorkerLedger(Database& db);

    // A new worker `name`; its token is returned once and only its hash is kept. Refuses a
    // name taken or not plain.
    std::string add_worker(const std::string& name);
    std::optional<HillWorker> worker_by_token(const std::string& hash);
    std::vector<HillWorker> workers();
    void seen(std::int64_t worker);

    // Stores each result of a match still unplayed, in one transaction, remembering the worker
    // and whether it waits for its check; a result of a match played already is left as it
    // is, and a refused worker stores nothing. Returns what was stored.
    StoredBatch store(std::int64_t worker, const std::vector<PostedResult>& results);
    // The server played the worker's stored result of match `number` again and found it equal;
    // false when that result is no longer the worker's (taken back, corrected).
    bool checked(std::int64_t worker, std::uint64_t number);
    // The results stored that still wait for their check, by worker, after a restart.
    std::map<std::int64_t, std::vector<std::uint64_t>> waiting_checks();
    // The worker posted a wrong result: it is refused from now on, and its results that were
    // not found equal when played again are taken back, so that their matches are missing
    // again. Returns how many were taken back.
    std::uint64_t refuse(std::int64_t worker, const std::string& reason);
    // The worker whose stored result match `number` holds, if a worker's.
    std::optional<std::int64_t> poster_of(std::uint64_t number);
    // Puts `result` in place of the stored result of match `number`, as the server played it.
    void correct(std::uint64_t number, const std::string& result);

  private:
    Database& db_;
};

// Whether `name` may name a worker: 1 to 32 letters, digits, '_' and '-'; the reason when not.
std::string worker_name_fault(const std::string& name);

}  // namespace vx
