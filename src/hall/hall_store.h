// Where the world hall of fame keeps its entries: one SQLite file (the
// default, embedded) or a PostgreSQL database that several servers share.
// Every statement is prepared; an entry is committed before add() returns.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hall/reign_check.h"

namespace kel::hall {

struct Entry {
    std::int64_t id = 0;
    Reign reign;
    std::int64_t accepted_at = 0;  // seconds since 1970, UTC
    std::int64_t place = 0;        // in its edition's world hall, 1 the best
};

// A database that cannot be opened or answered.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    virtual ~Store() = default;
    // Adds the reign with its recording, or finds the entry the same
    // recording made before; `added` says which. The entry's place is
    // counted among its edition: more people first, the earlier of equals.
    virtual Entry add(const Reign& reign, const std::string& recording, bool& added) = 0;
    // The best of an edition ("" for every edition, each with its own places).
    virtual std::vector<Entry> best(const std::string& edition, int limit) = 0;
    virtual std::optional<std::string> recording(std::int64_t id) = 0;
    virtual std::int64_t count() = 0;
};

// "postgresql://..." or "postgres://..." for PostgreSQL, anything else a
// SQLite file (made when missing).
std::unique_ptr<Store> open_store(const std::string& where);
std::unique_ptr<Store> open_sqlite_store(const std::string& file);
std::unique_ptr<Store> open_postgres_store(const std::string& url);

}  // namespace kel::hall
