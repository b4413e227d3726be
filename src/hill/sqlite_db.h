#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vx {

// A database that cannot be used, or a statement that failed: its message says which file and
// what SQLite said.
class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One prepared statement; values are bound from 1, columns read from 0.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int at, std::int64_t value);
    Statement& bind(int at, std::string_view text);
    Statement& bind_null(int at);
    Statement& bind_blob(int at, std::string_view bytes);
    // Steps once: true while a row is there to read.
    bool step();
    // Steps to the end (a statement without rows), then makes it ready to run again.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    // A blob's bytes (or a text's), valid until the next step.
    std::string_view bytes(int column) const;
    bool is_null(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// A connection to one SQLite file, serialised by SQLite for use from several threads.
class Database {
  public:
    // Opens `path`; `create` makes it when missing (otherwise a missing file is refused).
    Database(const std::string& path, bool create);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    void execute(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    // The one value of a query, none when it gives no row.
    std::optional<std::string> text_of(std::string_view sql);
    // Rows the last statement changed.
    int changes() const;
    // Copies the whole database to `path` while others may write, by SQLite's online backup.
    void backup_to(const std::string& path);

  private:
    sqlite3* db_ = nullptr;
};

// Everything done in it lands at once or not at all: committed by commit(), rolled back when
// left without it. Begins at once as a writer, so that two writers queue instead of failing
// half way.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database& db_;
    bool open_ = true;
};

// Reads that all see the database as it was at their first: other connections' commits meanwhile
// wait for the next one. Ended when left.
class ReadTransaction {
  public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

  private:
    Database& db_;
};

}  // namespace vx
