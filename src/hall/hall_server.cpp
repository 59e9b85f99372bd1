#include "hall/hall_server.h"

#include <httplib.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/catalogue.h"
#include "hall/connection_watch.h"
#include "hall/hall_page.h"
#include "hall/hall_store.h"
#include "hall/reign_check.h"
#include "hall/site_files.h"

namespace kel::hall {

namespace {

// A fixed number of workers and a bounded line of accepted connections:
// when the line is full the accepting thread waits, and further clients
// wait in the kernel's backlog instead of in the server's memory.
class BoundedPool final : public httplib::TaskQueue {
public:
    BoundedPool(int workers, int waiting) : waiting_(static_cast<std::size_t>(waiting)) {
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }
    ~BoundedPool() override = default;

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return jobs_.size() < waiting_ || stopping_; });
        jobs_.push_back(std::move(fn));
        ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
                if (jobs_.empty()) return;
                fn = std::move(jobs_.front());
                jobs_.pop_front();
                room_.notify_one();
            }
            fn();
        }
    }

    std::size_t waiting_;
    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> jobs_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    bool stopping_ = false;
};

// Sending a reign costs a playback: each address may send so many a
// minute (a bucket that fills again at that rate), beyond that 429.
class SubmitLimit {
public:
    explicit SubmitLimit(int per_minute) : per_minute_(per_minute) {}
    // 0 when the address may send now, else the seconds until it may.
    int wait_for(const std::string& address) {
        if (per_minute_ <= 0) return 0;
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        const double rate = per_minute_ / 60.0;
        std::lock_guard lock(mutex_);
        if (buckets_.size() > 100000) buckets_.clear();  // a flood of addresses forgets the quiet ones
        auto [it, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(per_minute_), now});
        Bucket& b = it->second;
        if (!fresh) b.tokens = std::min<double>(per_minute_, b.tokens + (now - b.at) * rate);
        b.at = now;
        if (b.tokens >= 1) {
            b.tokens -= 1;
            return 0;
        }
        return static_cast<int>((1 - b.tokens) / rate) + 1;
    }

private:
    struct Bucket {
        double tokens;
        double at;
    };
    int per_minute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// The most header lines a request may have (the library bounds each
// line's length, not their number), and so the bytes of a request's head.
constexpr std::size_t max_header_lines = 100;
constexpr std::size_t max_head = (max_header_lines + 1) * 8192;

void json_error(httplib::Response& res, int status, const std::string& code, const std::string& message) {
    res.status = status;
    res.set_content("{\"error\":" + json_string(code) + ",\"message\":" + json_string(message) + "}\n",
                    "application/json");
}

// An optional query number in [lo, hi]; false when given but not one.
bool query_number(const httplib::Request& req, const char* key, int lo, int hi, int& value) {
    if (!req.has_param(key)) return true;
    const std::string s = req.get_param_value(key);
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
    value = v;
    return true;
}

}  // namespace

int serve(const ServerOptions& o) {
    // Many workers, few of them busy at once: a few malloc arenas, not one
    // for each thread (each of which keeps what its thread once used).
    mallopt(M_ARENA_MAX, 4);
    std::unique_ptr<Store> store;
    std::unique_ptr<SiteFiles> site;
    try {
        store = open_store(o.db);
        site = std::make_unique<SiteFiles>(o.site);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvoran-hall: %s\n", e.what());
        return 1;
    }
    SubmitLimit limit(o.submits_per_minute);

    httplib::Server http;
    http.new_task_queue = [&] { return new BoundedPool(o.workers, o.waiting); };
    http.set_payload_max_length(o.max_body);
    http.set_read_timeout(o.read_timeout_s, 0);
    http.set_write_timeout(o.read_timeout_s, 0);
    // A connection waiting for its (next) request holds a worker: not for long.
    http.set_keep_alive_timeout(std::min(o.read_timeout_s, 2));
    http.set_keep_alive_max_count(100);

    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "internal error";
        try {
            std::rethrow_exception(ep);
        } catch (const StoreError& e) {
            what = e.what();
            std::fprintf(stderr, "kelvoran-hall: %s\n", e.what());
            json_error(res, 503, "store", "the hall's database does not answer; try again later");
            res.set_header("Retry-After", "5");
            return;
        } catch (const std::exception& e) { what = e.what(); } catch (...) {
        }
        std::fprintf(stderr, "kelvoran-hall: %s\n", what.c_str());
        json_error(res, 500, "internal", "the server failed on this request");
    });
    // The library's own refusals (a request too large, a header too long,
    // no such route) as plain answers.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 413) {
            json_error(res, 413, "too_large", "a recording is at most 8 MB");
        } else if (res.status == 404) {
            res.set_content("Not found\n", "text/plain; charset=utf-8");
        } else {
            res.set_content(std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
        }
    });

    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.headers.size() <= max_header_lines) return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Connection", "close");
        json_error(res, 431, "headers", "too many header lines");
        return httplib::Server::HandlerResponse::Handled;
    });

    const std::string data = o.data;
    const auto replay_limit = o.replay_limit;
    http.Post("/api/reigns", [&](const httplib::Request& req, httplib::Response& res) {
        if (const int wait = limit.wait_for(req.remote_addr); wait > 0) {
            res.set_header("Retry-After", std::to_string(wait));
            json_error(res, 429, "too_many", "too many reigns sent from this address; wait and send again");
            return;
        }
        const ReignCheck check = check_reign(req.body, data, replay_limit);
        if (!check.accepted()) {
            json_error(res, 422, refusal_code(check.refusal), check.reason);
            return;
        }
        bool added = false;
        const Entry e = store->add(check.reign, req.body, added);
        res.status = added ? 201 : 200;
        res.set_header("Location", "/api/reigns/" + std::to_string(e.id) + ".rec");
        res.set_content(entry_json(e) + "\n", "application/json");
    });

    http.Get("/api/hall", [&](const httplib::Request& req, httplib::Response& res) {
        int limit_n = 100;
        if (!query_number(req, "limit", 1, 1000, limit_n)) {
            json_error(res, 400, "bad_limit", "limit is a whole number from 1 to 1000");
            return;
        }
        std::vector<std::string> editions;
        if (req.has_param("edition")) {
            const std::string ed = req.get_param_value("edition");
            if (edition_of_code(ed) < 0) {
                json_error(res, 400, "bad_edition", "edition is one of the game's editions (ru, en)");
                return;
            }
            editions.push_back(ed);
        } else {
            for (int i = 0; i < edition_count(); ++i) editions.emplace_back(edition_code(i));
        }
        std::vector<Entry> all;
        for (const auto& ed : editions) {
            auto some = store->best(ed, limit_n);
            all.insert(all.end(), some.begin(), some.end());
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(hall_json(all, store->count()), "application/json");
    });

    http.Get("/hall", [&](const httplib::Request&, httplib::Response& res) {
        std::vector<std::pair<std::string, std::vector<Entry>>> editions;
        for (int i = 0; i < edition_count(); ++i) {
            const std::string ed(edition_code(i));
            editions.emplace_back(ed, store->best(ed, 100));
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(hall_html(editions, site->enabled()), "text/html; charset=utf-8");
    });

    http.Get(R"(/api/reigns/(\d{1,18})\.rec)", [&](const httplib::Request& req, httplib::Response& res) {
        const auto id = std::stoll(req.matches[1].str());
        const auto text = store->recording(id);
        if (!text) {
            json_error(res, 404, "no_such_reign", "no entry of that number");
            return;
        }
        // An entry's recording never changes.
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        res.set_header("Content-Disposition", "attachment; filename=\"reign-" + std::to_string(id) + ".rec\"");
        res.set_content(*text, "text/plain; charset=utf-8");
    });

    // The site: any other GET (and HEAD, which the library answers from it).
    http.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        const auto file = site->find(req.path);
        if (!file) {
            res.status = 404;
            res.set_content("Not found\n", "text/plain; charset=utf-8");
            return;
        }
        res.set_header("ETag", file->etag);
        res.set_header("Cache-Control", "no-cache");
        res.set_header("Vary", "Accept-Encoding");
        res.set_header("X-Content-Type-Options", "nosniff");
        const std::string match = req.get_header_value("If-None-Match");
        if (!match.empty() && (match == file->etag || match == "*" || match.find(file->etag) != std::string::npos)) {
            res.status = 304;
            return;
        }
        const std::string enc = req.get_header_value("Accept-Encoding");
        if (!file->gzipped.empty() && enc.find("gzip") != std::string::npos) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(file->gzipped, file->type.c_str());
        } else {
            res.set_content(file->body, file->type.c_str());
        }
    });

    // Every other method is known to no route here.
    const auto not_allowed = [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Allow", req.path == "/api/reigns" ? "POST" : "GET, HEAD");
        json_error(res, 405, "method", "this method is not served here");
    };
    http.Put(R"(/.*)", not_allowed);
    http.Delete(R"(/.*)", not_allowed);
    http.Patch(R"(/.*)", not_allowed);
    http.Options(R"(/.*)", not_allowed);
    http.Post(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) { not_allowed(req, res); });

    // SIGINT and SIGTERM end the serving, taken by a thread of their own
    // (blocked before any other thread starts, so none of them gets one).
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    signal(SIGPIPE, SIG_IGN);
    if (!http.bind_to_port(o.host, o.port)) {
        std::fprintf(stderr, "kelvoran-hall: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stops, &sig);
        if (!done) http.stop();
    });
    // A connection may carry a few of the largest requests, not more.
    ConnectionWatch watch(o.port, o.connection_s, 4 * (o.max_body + max_head));
    if (!o.quiet) {
        // A database URL may hold a password: named by its kind alone.
        const bool pg = o.db.starts_with("postgres");
        std::printf("kelvoran-hall: serving http://%s:%d/ (hall in %s%s%s%s)\n", o.host.c_str(), o.port,
                    pg ? "PostgreSQL" : "", pg ? "" : o.db.c_str(), o.site.empty() ? "" : ", site ", o.site.c_str());
        std::fflush(stdout);
    }
    const bool ok = http.listen_after_bind();
    done = true;
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}

}  // namespace kel::hall
