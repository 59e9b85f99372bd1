// The hall in a PostgreSQL database, for several servers behind one
// address: each keeps a few connections of its own, every statement
// prepared on each, every entry committed before add() returns. The same
// recording sent to two servers at once is still one entry (the digest is
// unique; the loser of the race reads the winner's row).
#include <libpq-fe.h>

#include <cstdlib>
#include <ctime>
#include <mutex>

#include "hall/hall_store.h"

namespace kel::hall {

namespace {

// Owns one PGresult and clears it on every way out, exceptions included. A moved-from Result holds
// null, which PQclear accepts.
struct Result {
    PGresult* r;
    explicit Result(PGresult* p) : r(p) {}
    ~Result() { PQclear(r); }
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int rows() const { return PQntuples(r); }
    // The length comes from libpq rather than from a terminating NUL, so a recording fetched in
    // binary keeps any zero bytes.
    std::string text(int row, int col) const {
        return std::string(PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col)));
    }
    // Works only on columns fetched as text, which is how run() asks for everything except the
    // recording.
    std::int64_t integer(int row, int col) const { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }
};

// entry_of reads these by position, so a change of order or number here must be made there too.
constexpr const char* columns = "id, edition, name, status, people, year, ending, accepted_at";

// Leaves place at 0 and the digest empty, as neither is among the columns; the caller fills in the
// place.
Entry entry_of(const Result& res, int row) {
    Entry e;
    e.id = res.integer(row, 0);
    e.reign.edition = res.text(row, 1);
    e.reign.name = res.text(row, 2);
    e.reign.status = res.text(row, 3);
    e.reign.people = res.integer(row, 4);
    e.reign.year = static_cast<int>(res.integer(row, 5));
    e.reign.ending = res.text(row, 6);
    e.accepted_at = res.integer(row, 7);
    return e;
}

// One database session with its prepared statements. It has no lock of its own: PostgresStore
// hands it to one call at a time.
class Connection {
public:
    // libpq gives back a connection object even when connecting failed, so it must still be
    // finished, and the message copied first because it belongs to that object. Prepared
    // statements live in the session, so each new connection prepares them all again.
    explicit Connection(const std::string& url) : c_(PQconnectdb(url.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(c_);
            PQfinish(c_);
            throw StoreError("PostgreSQL: " + why);
        }
        prepare("find", std::string("SELECT ") + columns + " FROM reigns WHERE digest = $1", 1);
        // When the digest is already there nothing is inserted and no row comes back, and add()
        // tells the two cases apart by that.
        prepare("insert",
                "INSERT INTO reigns (digest, edition, name, status, people, year, ending, accepted_at, recording) "
                "VALUES ($1, $2, $3, $4, $5::bigint, $6::int, $7, $8::bigint, $9::bytea) "
                "ON CONFLICT (digest) DO NOTHING RETURNING id",
                9);
        // Counts the entries ranked ahead of one: more people, or as many with a smaller id. If
        // one entry has 900 people and ids 3 and 7 have 500 each, the count for id 7 is 2, making
        // it third.
        prepare("place",
                "SELECT COUNT(*) FROM reigns WHERE edition = $1 AND (people > $2::bigint OR "
                "(people = $2::bigint AND id < $3::bigint))",
                3);
        // The same order as in "place", so a row's position in this list agrees with the place
        // add() reports. The index reigns_by_rank is built in this order as well.
        prepare(
            "best",
            std::string("SELECT ") + columns + " FROM reigns WHERE edition = $1 ORDER BY people DESC, id LIMIT $2::int",
            2);
        prepare("recording", "SELECT recording FROM reigns WHERE id = $1::bigint", 1);
        prepare("count", "SELECT COUNT(*) FROM reigns", 0);
    }
    ~Connection() { PQfinish(c_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return PQstatus(c_) == CONNECTION_OK; }

    // A prepared statement with its parameters as text (the recording,
    // the ninth, is binary).
    Result run(const char* name, const std::vector<std::string>& params, int binary_from = 1 << 30) {
        // These arrays only point into the strings of params, which must therefore outlive the
        // call.
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (std::size_t i = 0; i < params.size(); ++i) {
            values.push_back(params[i].data());
            lengths.push_back(static_cast<int>(params[i].size()));
            // With binary_from 8, indexes 0 to 7 go as text and index 8, the recording's bytes, as
            // binary. The default lies beyond any real list, so everything is text.
            formats.push_back(static_cast<int>(i) >= binary_from ? 1 : 0);
        }
        // The last argument asks for the result in binary for "recording" alone; as text, a bytea
        // would arrive escaped instead of as its bytes.
        Result r(PQexecPrepared(c_, name, static_cast<int>(params.size()), values.data(), lengths.data(),
                                formats.data(), name == std::string("recording") ? 1 : 0));
        const auto st = PQresultStatus(r.r);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
            throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(c_));
        return r;
    }

    void exec(const char* sql) {
        Result r(PQexec(c_, sql));
        const auto st = PQresultStatus(r.r);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
            throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(c_));
    }

private:
    void prepare(const char* name, const std::string& sql, int params) {
        // No parameter types are given, so the server infers them from the columns and from the
        // casts written in the statements.
        Result r(PQprepare(c_, name, sql.c_str(), params, nullptr));
        if (PQresultStatus(r.r) != PGRES_COMMAND_OK) throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(c_));
    }
    PGconn* c_;
};

// Keeps a pool of idle connections. Each operation takes one, runs its statements and gives it
// back; if a statement throws, the connection is closed instead of returning to the pool.
class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string url) : url_(std::move(url)) {
        // The table made once, whichever server comes first: the others
        // wait on the lock rather than race to create it.
        PGconn* c = PQconnectdb(url_.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(c);
            PQfinish(c);
            throw StoreError("PostgreSQL: " + why);
        }
        // All steps run on one session, because the advisory lock belongs to the session that took
        // it. If a step fails, PQfinish ends the session and the server releases the lock with it.
        const char* steps[] = {
            "SELECT pg_advisory_lock(8660)",
            "CREATE TABLE IF NOT EXISTS reigns ("
            " id BIGSERIAL PRIMARY KEY, digest TEXT NOT NULL UNIQUE, edition TEXT NOT NULL, name TEXT NOT NULL,"
            " status TEXT NOT NULL, people BIGINT NOT NULL, year INT NOT NULL, ending TEXT NOT NULL,"
            " accepted_at BIGINT NOT NULL, recording BYTEA NOT NULL)",
            "CREATE INDEX IF NOT EXISTS reigns_by_rank ON reigns (edition, people DESC, id)",
            "SELECT pg_advisory_unlock(8660)",
        };
        for (const char* sql : steps) {
            PGresult* r = PQexec(c, sql);
            const auto st = PQresultStatus(r);
            PQclear(r);
            if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
                const std::string why = PQerrorMessage(c);
                PQfinish(c);
                throw StoreError("PostgreSQL: " + why);
            }
        }
        PQfinish(c);
        // Comes after the table is made, since preparing the statements needs it to exist. A
        // failure here surfaces when the store is opened, not at the first request.
        give_back(std::make_unique<Connection>(url_));
    }

    Entry add(const Reign& reign, const std::string& recording, bool& added) override {
        auto c = take();
        Entry e;
        const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
        {
            // Sent outside any transaction block, so the insert is committed by the time run()
            // returns.
            Result ins = c->run("insert",
                                {reign.digest, reign.edition, reign.name, reign.status, std::to_string(reign.people),
                                 std::to_string(reign.year), reign.ending, std::to_string(now), recording},
                                8);
            added = ins.rows() == 1;
            if (added) {
                e.id = ins.integer(0, 0);
                e.reign = reign;
                e.accepted_at = now;
            }
        }
        // The digest was already stored, perhaps a moment ago by another server: the insert waits
        // for a rival one to finish, so this separate statement can see its row. The caller gets
        // the first entry's id and time, not new ones.
        if (!added) {
            Result f = c->run("find", {reign.digest});
            if (f.rows() != 1) throw StoreError("PostgreSQL: the entry of a recording is missing");
            e = entry_of(f, 0);
        }
        // Uses the stored entry's values, and is counted afresh on each call, so a recording sent
        // again may report a lower place than before.
        Result p = c->run("place", {e.reign.edition, std::to_string(e.reign.people), std::to_string(e.id)});
        e.place = p.integer(0, 0) + 1;
        give_back(std::move(c));
        return e;
    }

    std::vector<Entry> best(const std::string& edition, int limit) override {
        auto c = take();
        Result r = c->run("best", {edition, std::to_string(limit)});
        std::vector<Entry> out;
        for (int i = 0; i < r.rows(); ++i) {
            out.push_back(entry_of(r, i));
            out.back().place = i + 1;
        }
        give_back(std::move(c));
        return out;
    }

    std::optional<std::string> recording(std::int64_t id) override {
        auto c = take();
        Result r = c->run("recording", {std::to_string(id)});
        std::optional<std::string> out;
        // An id with no entry gives an empty optional, which differs from a recording of no bytes.
        if (r.rows() == 1) out = r.text(0, 0);
        give_back(std::move(c));
        return out;
    }

    std::int64_t count() override {
        auto c = take();
        Result r = c->run("count", {});
        const std::int64_t n = r.integer(0, 0);
        give_back(std::move(c));
        return n;
    }

private:
    // Prefers the connection returned last and drops those libpq knows to be broken. The lock is
    // released before a new one is opened, so a slow connect does not hold up other threads.
    std::unique_ptr<Connection> take() {
        {
            std::lock_guard lock(mutex_);
            while (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                if (c->ok()) return c;
            }
        }
        return std::make_unique<Connection>(url_);
    }
    void give_back(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex_);
        // The limit is on idle connections, not on open ones: a burst may open more, and those
        // that come back to a full pool are closed.
        if (idle_.size() < 16) idle_.push_back(std::move(c));
    }

    std::string url_;
    std::mutex mutex_;
    // Guarded by mutex_. A connection in use is not in this list but owned by the call that took
    // it.
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<Store> open_postgres_store(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace kel::hall
