/*
 * Wraps SQLite's C interface so that handles are released by destructors and failures arrive as
 * DatabaseError. A Database opens the connection and hands out Statements, which are bound,
 * stepped and read; Transaction and ReadTransaction bracket several of them with BEGIN and an end.
 * Statements and transactions point at the connection without owning it, so they must be gone
 * before the Database is.
 */
#include "hill/sqlite_db.h"

#include <sqlite3.h>

namespace vx {

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DatabaseError(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

// A busy writer holds the database for milliseconds; a reader or writer waits that long.
constexpr int busy_wait_ms = 10000;

}  // namespace

// The length is passed along, so `sql` need not end in a zero byte. Only the first statement of
// the text is compiled; several at once go through Database::execute. On failure SQLite leaves the
// handle null, so the throw leaks nothing.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK)
        fail(db, "the database refuses a statement");
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int at, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, at, value) != SQLITE_OK) fail(db_, "binding a value");
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so a temporary such as the
// result of utc_now() may be bound.
Statement& Statement::bind(int at, std::string_view text) {
    if (sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "binding a value");
    return *this;
}

Statement& Statement::bind_blob(int at, std::string_view bytes) {
    if (sqlite3_bind_blob(statement_, at, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "binding a value");
    return *this;
}

Statement& Statement::bind_null(int at) {
    if (sqlite3_bind_null(statement_, at) != SQLITE_OK) fail(db_, "binding a value");
    return *this;
}

// Both ends of a normal run are told apart from an error here, so callers need no status check:
// false means no more rows, and a failure throws.
bool Statement::step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    fail(db_, "the database");
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

// Clearing the bindings makes a parameter left unbound in the next run NULL instead of the value
// from the last one. The status of sqlite3_reset is ignored because it repeats an error that
// step() has thrown already.
void Statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::text(int column) const {
    // The text is fetched before its length, since fetching may convert the value and so change
    // its byte count. NULL comes back as an empty string; is_null tells the two apart.
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (bytes == nullptr) return {};
    return {reinterpret_cast<const char*>(bytes),
            static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::string_view Statement::bytes(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    // SQLite gives a null pointer for a blob of length zero as well as for NULL, so both end as an
    // empty view.
    if (bytes == nullptr) return {};
    return {static_cast<const char*>(bytes),
            static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

Database::Database(const std::string& path, bool create) {
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. Its message is copied
        // before the close frees it, and the close is done here because a constructor that throws
        // gets no destructor call.
        const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(path + ": " + why);
    }
    sqlite3_busy_timeout(db_, busy_wait_ms);
    sqlite3_extended_result_codes(db_, 1);
}

Database::~Database() {
    // sqlite3_close declines to close while a prepared statement is alive, so each Statement has
    // to be destroyed first.
    sqlite3_close(db_);
}

void Database::execute(std::string_view sql) {
    char* message = nullptr;
    // sqlite3_exec wants a string ended by a zero byte, which a view does not promise. It runs all
    // statements in the text, as the worker tables' schema needs.
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message != nullptr ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw DatabaseError("the database: " + why);
    }
}

// Looks at the first column of the first row. A NULL there gives an empty string, not nullopt.
std::optional<std::string> Database::text_of(std::string_view sql) {
    Statement query(db_, sql);
    if (!query.step()) return std::nullopt;
    return query.text(0);
}

// Counts for the latest INSERT, UPDATE or DELETE on this connection; a SELECT leaves the number as
// it was. Read it straight after the statement it is meant for.
int Database::changes() const {
    return sqlite3_changes(db_);
}

void Database::backup_to(const std::string& path) {
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(path.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string why = copy != nullptr ? sqlite3_errmsg(copy) : "out of memory";
        sqlite3_close(copy);
        throw DatabaseError(path + ": " + why);
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
    if (backup == nullptr) {
        const std::string why = sqlite3_errmsg(copy);
        sqlite3_close(copy);
        throw DatabaseError(path + ": " + why);
    }
    // Pages in steps, so that writers get their turn between them.
    int status = SQLITE_OK;
    // Goes on after a full step and after a busy or locked database, and ends on SQLITE_DONE or
    // another error. With no one in the way, 1000 pages take four steps (256, 256, 256, 232) and
    // three pauses of 5 ms.
    while ((status = sqlite3_backup_step(backup, 256)) == SQLITE_OK || status == SQLITE_BUSY ||
           status == SQLITE_LOCKED)
        sqlite3_sleep(5);
    const int finished = sqlite3_backup_finish(backup);
    // Copied before the close, which frees the connection that holds the message.
    const std::string why = sqlite3_errmsg(copy);
    const int closed = sqlite3_close(copy);
    if (status != SQLITE_DONE || finished != SQLITE_OK || closed != SQLITE_OK)
        throw DatabaseError(path + ": " + why);
}

Transaction::Transaction(Database& db) : db_(db) {
    // SQLite does not nest BEGIN, so a second Transaction on the same connection throws while one
    // is open.
    db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        db_.execute("ROLLBACK");
    } catch (const DatabaseError&) {
        // A failed statement may have rolled it back already.
    }
}

ReadTransaction::ReadTransaction(Database& db) : db_(db) {
    db_.execute("BEGIN DEFERRED");
}

ReadTransaction::~ReadTransaction() {
    try {
        db_.execute("COMMIT");
    } catch (const DatabaseError&) {
        // Nothing was written: nothing to keep.
    }
}

void Transaction::commit() {
    db_.execute("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    open_ = false;
}

}  // namespace vx
