/*
 * Keeps a hill's workers in one table and, in `posted`, which worker each of their stored results
 * came from. A worker gets a token once and is found later by that token's hash. store() fills
 * unplayed matches and notes the origin of each; checked(), refuse() and correct() then settle
 * those rows once the server has played a match again. Changes that must agree share one
 * Transaction, so results, origins and counters land together or not at all.
 */
#include "hill/hill_workers.h"

#include <algorithm>
#include <cctype>

#include "hill/hill_store.h"
#include "hill/sqlite_db.h"
#include "hill/stored_result.h"
#include "hill/tokens.h"

namespace vx {

namespace {

// Safe to run again on a database that has the tables, since each statement says IF NOT EXISTS.
// NOCASE on `name` makes "Bob" and "bob" one name, both for UNIQUE and for the look-up in
// add_worker. `posted` has the match number as its key, so a match has at most one origin.
constexpr const char* worker_schema = R"(
CREATE TABLE IF NOT EXISTS workers(id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE, token_hash TEXT NOT NULL UNIQUE,
    created TEXT NOT NULL, played INTEGER NOT NULL DEFAULT 0,
    checked INTEGER NOT NULL DEFAULT 0, blocks INTEGER NOT NULL DEFAULT 0, refused TEXT,
    last_seen TEXT);
CREATE TABLE IF NOT EXISTS posted(number INTEGER PRIMARY KEY, worker INTEGER NOT NULL,
    checked INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS posted_by ON posted(worker, checked);
)";

// A worker never refused or never seen has NULL there, which becomes an empty string. The trailing
// space lets callers append their WHERE or ORDER BY.
constexpr const char* worker_columns =
    "SELECT id, name, token_hash, created, played, checked, blocks, COALESCE(refused, ''), "
    "COALESCE(last_seen, '') FROM workers ";

// Reads by position: columns 0 to 8 follow both the SELECT list of worker_columns and the field
// order of HillWorker, so a new column has to be put at the same place in all three.
HillWorker worker_of(const Statement& row) {
    return {row.integer(0),
            row.text(1),
            row.text(2),
            row.text(3),
            static_cast<std::uint64_t>(row.integer(4)),
            static_cast<std::uint64_t>(row.integer(5)),
            static_cast<std::uint64_t>(row.integer(6)),
            row.text(7),
            row.text(8)};
}

}  // namespace

std::string worker_name_fault(const std::string& name) {
    if (name.empty() || name.size() > 32) return "a worker's name is 1 to 32 characters";
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        // isalnum is undefined for a negative value, which a byte above 127 becomes where char is
        // signed; hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
    });
    return plain ? "" : "a worker's name holds only letters, digits, '_' and '-'";
}

WorkerLedger::WorkerLedger(Database& db) : db_(db) {
    Transaction made(db_);
    db_.execute(worker_schema);
    made.commit();
}

std::string WorkerLedger::add_worker(const std::string& name) {
    if (const std::string fault = worker_name_fault(name); !fault.empty()) throw HillError(fault);
    const std::string token = new_token();
    // The look-up and the insert share one write transaction, so no other connection can take the
    // name between them. Leaving by the throw rolls back.
    Transaction made(db_);
    Statement named = db_.prepare("SELECT id FROM workers WHERE name = ?1");
    named.bind(1, name);
    if (named.step()) throw HillError("a worker " + name + " exists already");
    db_.prepare("INSERT INTO workers(name, token_hash, created) VALUES(?1, ?2, ?3)")
        .bind(1, name)
        .bind(2, token_hash(token))
        .bind(3, utc_now())
        .run();
    made.commit();
    return token;
}

// Takes the hash, not the token itself. A refused worker is found too, so the caller has to look
// at `refused`.
std::optional<HillWorker> WorkerLedger::worker_by_token(const std::string& hash) {
    Statement query = db_.prepare(std::string(worker_columns) + "WHERE token_hash = ?1");
    query.bind(1, hash);
    if (!query.step()) return std::nullopt;
    return worker_of(query);
}

std::vector<HillWorker> WorkerLedger::workers() {
    Statement query = db_.prepare(std::string(worker_columns) + "ORDER BY id");
    std::vector<HillWorker> all;
    while (query.step())
        all.push_back(worker_of(query));
    return all;
}

void WorkerLedger::seen(std::int64_t worker) {
    db_.prepare("UPDATE workers SET last_seen = ?2 WHERE id = ?1")
        .bind(1, worker)
        .bind(2, utc_now())
        .run();
}

namespace {

// What `posted.checked` says of a worker's stored result.
enum PostedCheck : std::int64_t { not_drawn = 0, found_equal = 1, waiting = 2 };

}  // namespace

// If three results arrive and one is for a match played already, two numbers come back, `played`
// grows by 2 and `blocks` by 1. Text that stored_record rejects throws out of the loop, and the
// rollback drops the results stored before it as well.
StoredBatch WorkerLedger::store(std::int64_t worker, const std::vector<PostedResult>& results) {
    Transaction stored(db_);
    StoredBatch batch;
    std::vector<std::uint64_t>& numbers = batch.numbers;
    // Asked inside the write transaction, so a refusal from another connection falls wholly before
    // or wholly after this batch. An unknown id gives no row and stores nothing either.
    Statement trusted = db_.prepare("SELECT refused IS NULL FROM workers WHERE id = ?1");
    trusted.bind(1, worker);
    // Refused while its post was on the way: what it sent is not taken.
    if (!trusted.step() || trusted.integer(0) == 0) return batch;
    Statement update =
        db_.prepare("UPDATE matches SET result = ?2 WHERE number = ?1 AND result IS NULL");
    Statement origin =
        db_.prepare("INSERT OR REPLACE INTO posted(number, worker, checked) VALUES(?1, ?2, ?3)");
    for (const PostedResult& r : results) {
        update.bind(1, static_cast<std::int64_t>(r.number))
            .bind_blob(2, packed_result(stored_record(r.result, r.number)))
            .run();
        // Must come before `origin` runs, which would replace the count. Zero means the match has
        // a result already or does not exist; skipping it keeps the earlier origin.
        if (db_.changes() == 0) continue;
        origin.bind(1, static_cast<std::int64_t>(r.number))
            .bind(2, worker)
            .bind(3, r.to_check ? waiting : not_drawn)
            .run();
        numbers.push_back(r.number);
    }
    // The comparison yields 0 or 1, so a post that stored nothing does not count as a block,
    // though it still moves last_seen.
    db_.prepare(
           "UPDATE workers SET played = played + ?2, blocks = blocks + (?2 > 0), last_seen = ?3 "
           "WHERE id = ?1")
        .bind(1, worker)
        .bind(2, static_cast<std::int64_t>(numbers.size()))
        .bind(3, utc_now())
        .run();
    // Taken before the commit, so that a failure here undoes the batch too. ResultFeed orders
    // batches by this mark.
    batch.mark = count_stored(db_, numbers.size());
    stored.commit();
    return batch;
}

// The condition `checked <> found_equal` makes a second call for the same match change no row and
// return false, so the worker's counter rises once per result.
bool WorkerLedger::checked(std::int64_t worker, std::uint64_t number) {
    Transaction done(db_);
    db_.prepare(
           "UPDATE posted SET checked = ?3 WHERE number = ?1 AND worker = ?2 AND checked <> ?3")
        .bind(1, static_cast<std::int64_t>(number))
        .bind(2, worker)
        .bind(3, found_equal)
        .run();
    if (db_.changes() == 0) return false;
    db_.prepare("UPDATE workers SET checked = checked + 1 WHERE id = ?1").bind(1, worker).run();
    done.commit();
    return true;
}

// The numbers of each worker come in ascending order; a worker with nothing waiting has no entry.
std::map<std::int64_t, std::vector<std::uint64_t>> WorkerLedger::waiting_checks() {
    Statement query =
        db_.prepare("SELECT worker, number FROM posted WHERE checked = ?1 ORDER BY number");
    query.bind(1, waiting);
    std::map<std::int64_t, std::vector<std::uint64_t>> all;
    while (query.step())
        all[query.integer(0)].push_back(static_cast<std::uint64_t>(query.integer(1)));
    return all;
}

// Takes back results never drawn for a check as well as those still waiting. With 10 stored and 4
// of them found equal, 6 matches lose their result, `played` drops from 10 to 4 and 6 is returned.
// The matches are cleared first because the subquery finds them through the `posted` rows deleted
// next.
std::uint64_t WorkerLedger::refuse(std::int64_t worker, const std::string& reason) {
    Transaction refused(db_);
    db_.prepare(
           "UPDATE matches SET result = NULL WHERE number IN "
           "(SELECT number FROM posted WHERE worker = ?1 AND checked <> ?2)")
        .bind(1, worker)
        .bind(2, found_equal)
        .run();
    // Read before the DELETE, which sets a count of its own.
    const std::uint64_t taken_back = static_cast<std::uint64_t>(db_.changes());
    db_.prepare("DELETE FROM posted WHERE worker = ?1 AND checked <> ?2")
        .bind(1, worker)
        .bind(2, found_equal)
        .run();
    db_.prepare(
           "UPDATE workers SET refused = ?2, played = played - ?3, last_seen = ?4 WHERE id = ?1")
        .bind(1, worker)
        .bind(2, reason)
        .bind(3, static_cast<std::int64_t>(taken_back))
        .bind(4, utc_now())
        .run();
    count_undone(db_);
    refused.commit();
    return taken_back;
}

// None also after correct(), which removes the origin along with the worker's result.
std::optional<std::int64_t> WorkerLedger::poster_of(std::uint64_t number) {
    Statement query = db_.prepare("SELECT worker FROM posted WHERE number = ?1");
    query.bind(1, static_cast<std::int64_t>(number));
    if (!query.step()) return std::nullopt;
    return query.integer(0);
}

// Overwrites whatever is stored, unlike store(). Without its `posted` row the result no longer
// belongs to a worker: a later refuse() leaves it in place and checked() returns false for it.
void WorkerLedger::correct(std::uint64_t number, const std::string& result) {
    Transaction corrected(db_);
    db_.prepare("UPDATE matches SET result = ?2 WHERE number = ?1")
        .bind(1, static_cast<std::int64_t>(number))
        .bind_blob(2, packed_result(stored_record(result, number)))
        .run();
    db_.prepare("DELETE FROM posted WHERE number = ?1")
        .bind(1, static_cast<std::int64_t>(number))
        .run();
    count_undone(db_);
    corrected.commit();
}

}  // namespace vx
