// The hall in one SQLite file: write-ahead log, every entry committed (and
// synced) before add() returns, so that an answered entry outlives a killed
// server. One connection writes; reads take connections of their own,
// which the log lets run beside the writer.
#include <sqlite3.h>

#include <ctime>
#include <mutex>

#include "hall/hall_store.h"

namespace kel::hall {

namespace {

// Owns one prepared statement for its whole life, so the connection must outlive it. Parameters
// count from 1 and result columns from 0, as SQLite has them.
class Statement {
public:
    // The connection is kept so that step() can read its error text later. The SQL need last only
    // for this call, which is why a temporary string's c_str() will do.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so the string may change or die
    // before step(). Returning the statement lets binds be chained.
    Statement& bind(int i, const std::string& s) {
        sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Bound as a blob, the bytes are stored as they are, with no text encoding applied.
    Statement& bind_blob(int i, const std::string& s) {
        sqlite3_bind_blob(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // True while there is a row.
    bool step() {
        // A statement that returns no rows, such as the INSERT, finishes on its first step and
        // gives false. Anything but a row or the end, a lock still busy after the timeout
        // included, throws.
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    // sqlite3_reset alone keeps the old parameters, so they are cleared separately. An error it
    // returns would repeat one that step() has already thrown.
    void reset() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }
    // Copies the value out, since SQLite's pointer dies at the next step or reset. The pointer is
    // fetched before the length, the order SQLite asks for. NULL and a zero-length blob both come
    // back as a null pointer and give an empty string.
    std::string text(int col) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// Resets a statement however its use ends.
struct Used {
    // A reference only: the statement must outlive the guard. The reset also runs when step()
    // throws halfway through a use.
    Statement& st;
    ~Used() { st.reset(); }
};

// Run at every open, hence IF NOT EXISTS. The id is SQLite's own rowid, which add() relies on to
// learn a new entry's number. UNIQUE gives the digest lookup its index, and reigns_by_rank holds
// the rows in the order best() asks for, so they need no sorting.
constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS reigns (
    id INTEGER PRIMARY KEY,
    digest TEXT NOT NULL UNIQUE,
    edition TEXT NOT NULL,
    name TEXT NOT NULL,
    status TEXT NOT NULL,
    people INTEGER NOT NULL,
    year INTEGER NOT NULL,
    ending TEXT NOT NULL,
    accepted_at INTEGER NOT NULL,
    recording BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS reigns_by_rank ON reigns (edition, people DESC, id);
)";

// entry_of() reads these by position: a change in the order here must be made there too.
constexpr const char* columns = "id, edition, name, status, people, year, ending, accepted_at";

// Fills neither the digest, which is not selected, nor the place, which the caller works out.
Entry entry_of(const Statement& st) {
    Entry e;
    e.id = st.integer(0);
    e.reign.edition = st.text(1);
    e.reign.name = st.text(2);
    e.reign.status = st.text(3);
    e.reign.people = st.integer(4);
    e.reign.year = static_cast<int>(st.integer(5));
    e.reign.ending = st.text(6);
    e.accepted_at = st.integer(7);
    return e;
}

// NOMUTEX turns off SQLite's own locking of the connection, so one thread at a time may use it:
// write_ sees to that for the writer, the pool for the readers.
sqlite3* open_connection(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // A failed open usually still hands back a connection, which holds the message and must be
        // closed. The text is copied first because closing frees it.
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("SQLite: " + file + ": " + why);
    }
    // Wait up to ten seconds for another connection's lock before giving up with an error.
    sqlite3_busy_timeout(db, 10000);
    return db;
}

// The message belongs to SQLite's allocator, so it is copied and freed before the throw.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string why = err ? err : "error";
        sqlite3_free(err);
        throw StoreError("SQLite: " + why);
    }
}

// A reader's pages cached: a little, since there is one a worker.
sqlite3* small_cache(sqlite3* db) {
    // A negative size counts KiB, so this is 256 KiB. The result is ignored because the reader
    // works with the default cache as well.
    sqlite3_exec(db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
    return db;
}

// A connection with the statements it answers with.
struct Reader {
    explicit Reader(const std::string& file)
        : db(small_cache(open_connection(file))),
          best(db,
               (std::string("SELECT ") + columns + " FROM reigns WHERE edition = ?1 ORDER BY people DESC, id LIMIT ?2")
                   .c_str()),
          recording(db, "SELECT recording FROM reigns WHERE id = ?1"),
          count(db, "SELECT COUNT(*) FROM reigns") {}
    ~Reader() = default;
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    };
    // The order of the members matters. Statements are destroyed before closer, and SQLite refuses
    // to close a connection that still has statements. If preparing one throws, closer is already
    // built and closes the connection.
    sqlite3* db;
    Closer closer{db};
    Statement best, recording, count;
};

// Two locks that are never held together: write_ covers the writing connection and its three
// statements, readers_mutex_ just the list of idle readers.
class SqliteStore final : public Store {
public:
    // The table must exist before the statements that name it are prepared. WAL mode is recorded
    // in the file, so readers opened later find it; synchronous holds for this connection alone.
    explicit SqliteStore(std::string file) : file_(std::move(file)), db_(open_connection(file_)) {
        exec(db_, "PRAGMA journal_mode=WAL");
        exec(db_, "PRAGMA synchronous=FULL");
        exec(db_, schema);
        find_ = std::make_unique<Statement>(
            db_, (std::string("SELECT ") + columns + " FROM reigns WHERE digest = ?1").c_str());
        insert_ = std::make_unique<Statement>(
            db_,
            "INSERT INTO reigns (digest, edition, name, status, people, year, ending, accepted_at, recording) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        place_ = std::make_unique<Statement>(
            db_, "SELECT COUNT(*) FROM reigns WHERE edition = ?1 AND (people > ?2 OR (people = ?2 AND id < ?3))");
    }
    // Statements go before their connection, as in Reader.
    ~SqliteStore() override {
        find_.reset();
        insert_.reset();
        place_.reset();
        readers_.clear();
        sqlite3_close(db_);
    }

    // Adding the same digest twice is harmless: the second call returns the stored entry with its
    // first id and time, sets added to false and works out its place afresh. The lock spans lookup
    // and insert, so two threads cannot both miss the same digest.
    Entry add(const Reign& reign, const std::string& recording, bool& added) override {
        std::lock_guard lock(write_);
        Entry e;
        {
            // The inner block resets the lookup before the insert begins; entry_of() has copied
            // the row by then.
            Used u{*find_};
            find_->bind(1, reign.digest);
            added = !find_->step();
            if (!added) e = entry_of(*find_);
        }
        if (added) {
            const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
            Used u{*insert_};
            insert_->bind(1, reign.digest).bind(2, reign.edition).bind(3, reign.name).bind(4, reign.status);
            insert_->bind(5, reign.people).bind(6, static_cast<std::int64_t>(reign.year)).bind(7, reign.ending);
            insert_->bind(8, now).bind_blob(9, recording);
            insert_->step();  // autocommit: synced to the log before it returns
            // Right only while write_ is held, as another insert on this connection would change
            // it.
            e.id = sqlite3_last_insert_rowid(db_);
            e.reign = reign;
            e.accepted_at = now;
        }
        // Counts the entries ahead, by the same order as best(): more people, or as many and a
        // lower id. With two larger reigns and one equal but earlier, the count is 3 and the place
        // 4.
        Used u{*place_};
        place_->bind(1, e.reign.edition).bind(2, e.reign.people).bind(3, e.id);
        place_->step();
        e.place = place_->integer(0) + 1;
        return e;
    }

    // Rows arrive in rank order, so a row's position in the list is its place, from 1. If a step
    // throws, the reader is closed instead of going back to the pool.
    std::vector<Entry> best(const std::string& edition, int limit) override {
        auto r = reader();
        std::vector<Entry> out;
        {
            // Reset before the connection goes back to the pool, where
            // another worker may take it at once.
            Used u{r->best};
            r->best.bind(1, edition).bind(2, static_cast<std::int64_t>(limit));
            while (r->best.step()) {
                out.push_back(entry_of(r->best));
                out.back().place = static_cast<std::int64_t>(out.size());
            }
        }
        give_back(std::move(r));
        return out;
    }

    // An unknown id gives nullopt, while a stored but empty recording gives an empty string.
    std::optional<std::string> recording(std::int64_t id) override {
        auto r = reader();
        std::optional<std::string> out;
        {
            Used u{r->recording};
            r->recording.bind(1, id);
            if (r->recording.step()) out = r->recording.text(0);
        }
        give_back(std::move(r));
        return out;
    }

    std::int64_t count() override {
        auto r = reader();
        std::int64_t n = 0;
        {
            Used u{r->count};
            if (r->count.step()) n = r->count.integer(0);
        }
        give_back(std::move(r));
        return n;
    }

private:
    // A new connection is opened after the lock is released, so a slow open does not hold up other
    // readers. The pool grows to the largest number of reads that ran at once.
    std::unique_ptr<Reader> reader() {
        {
            std::lock_guard lock(readers_mutex_);
            if (!readers_.empty()) {
                auto r = std::move(readers_.back());
                readers_.pop_back();
                return r;
            }
        }
        return std::make_unique<Reader>(file_);
    }
    // The reader's statements must be reset by now: an unfinished one would keep its old view of
    // the file open.
    void give_back(std::unique_ptr<Reader> r) {
        std::lock_guard lock(readers_mutex_);
        readers_.push_back(std::move(r));
    }

    std::string file_;
    sqlite3* db_;
    std::mutex write_;
    std::unique_ptr<Statement> find_, insert_, place_;
    std::mutex readers_mutex_;
    std::vector<std::unique_ptr<Reader>> readers_;
};

}  // namespace

std::unique_ptr<Store> open_sqlite_store(const std::string& file) { return std::make_unique<SqliteStore>(file); }

// The prefix decides, and is matched exactly in lower case; any other text is taken as the path of
// a SQLite file.
std::unique_ptr<Store> open_store(const std::string& where) {
    if (where.starts_with("postgresql://") || where.starts_with("postgres://")) return open_postgres_store(where);
    return open_sqlite_store(where);
}

}  // namespace kel::hall
