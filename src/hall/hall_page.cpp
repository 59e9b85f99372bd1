/*
 * Turns hall entries into the JSON and HTML that the server sends. Everything is built by
 * appending to strings: json_string and html_text escape stored text for their own format, and
 * entry_json, hall_json and hall_html put the pieces together. No state is kept between calls, and
 * entries come out in the order given, so ranking and places are settled by the caller.
 */
#include "hall/hall_page.h"

#include <cstdio>
#include <ctime>

namespace kel::hall {

// Returns the text with its quotes already on, so callers must not add their own. Bytes from 0x80
// up pass through unchanged, which keeps UTF-8 letters whole but does not repair broken sequences.
std::string json_string(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        // Where char is signed, a UTF-8 byte such as 0xD0 would be negative and pass the c < 0x20
        // test below as a control byte; the cast prevents that.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            // Never a tag, even where a page drops the JSON into HTML.
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

// Both kinds of quote are escaped, so the result fits inside a quoted attribute as well as between
// tags. Unlike json_string it adds no quotes around the text, and tabs and line breaks count as
// control bytes here.
std::string html_text(std::string_view s) {
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                // A control byte has no place in a page: shown as the
                // replacement character.
                if (c < 0x20 || c == 0x7f)
                    out += "\xEF\xBF\xBD";
                else
                    out += ch;
        }
    }
    return out;
}

std::string utc_time(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills the caller's own tm; plain gmtime shares one static buffer, which the
    // server's worker threads could overwrite for each other. Zero seconds gives
    // 1970-01-01T00:00:00Z.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Numbers go in bare, while text goes through json_string, which brings the quotes. For id 7 the
// recording is /api/reigns/7.rec, a path that must keep matching the server's route for
// recordings, and the watch link is /?replay=7.
std::string entry_json(const Entry& e) {
    const Reign& r = e.reign;
    return "{\"id\":" + std::to_string(e.id) + ",\"place\":" + std::to_string(e.place) +
           ",\"edition\":" + json_string(r.edition) + ",\"name\":" + json_string(r.name) +
           ",\"status\":" + json_string(r.status) + ",\"people\":" + std::to_string(r.people) +
           ",\"year\":" + std::to_string(r.year) + ",\"ending\":" + json_string(r.ending) +
           ",\"accepted\":" + json_string(utc_time(e.accepted_at)) +
           ",\"recording\":" + json_string("/api/reigns/" + std::to_string(e.id) + ".rec") +
           ",\"watch\":" + json_string("/?replay=" + std::to_string(e.id)) + "}";
}

// The total is passed in because it may be larger than the number of entries listed. With no
// entries and a total of 0 the result is {"entries":[],"total":0} and a line break.
std::string hall_json(const std::vector<Entry>& entries, std::int64_t total) {
    std::string out = "{\"entries\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ',';
        out += entry_json(entries[i]);
    }
    return out + "],\"total\":" + std::to_string(total) + "}\n";
}

namespace {

struct EditionWords {
    const char* code;
    const char* lang;
    const char* heading;
};
// An edition without a row here still gets its section in hall_html, headed by its bare code and
// marked as Russian.
constexpr EditionWords edition_words[] = {
    {"ru", "ru", "Русская версия"},
    {"en", "en", "English edition"},
};

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// code has no row.
const EditionWords* words_of(const std::string& code) {
    for (const auto& w : edition_words)
        if (code == w.code) return &w;
    return nullptr;
}

// How a reign ended, in both languages.
std::string ending_words(const std::string& ending) {
    // An ending with no words here comes back as it was stored, so the caller has to escape the
    // result, as hall_html does.
    if (ending == "overthrow") return "свергнут / overthrown";
    if (ending == "retirement") return "ушёл на покой / retired";
    if (ending == "death") return "умер / died";
    if (ending == "saved") return "сохранил игру / saved the game";
    if (ending == "quit") return "вышел / quit";
    return ending;
}

}  // namespace

// Writes one section for each edition, empty ones included. Texts taken from entries pass through
// html_text, and a new column holding stored text must do the same.
std::string hall_html(const std::vector<std::pair<std::string, std::vector<Entry>>>& editions, bool with_game) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Kelvoran: мировая доска почёта / world hall of fame</title>\n"
        "<style>\n"
        "body{background:#000;color:#fff;font-family:monospace;margin:1em;line-height:1.4}\n"
        "h1,h2{color:#ffff55}a{color:#55ffff}a:focus{outline:2px solid #ffff55}\n"
        "table{border-collapse:collapse;margin-bottom:2em}\n"
        "th,td{border:1px solid #aaa;padding:.2em .6em;text-align:left}th{color:#55ff55}\n"
        "td.n{text-align:right}caption{text-align:left;color:#aaa;padding:.3em 0}\n"
        "</style>\n</head>\n<body>\n<header>\n<h1>Мировая доска почёта / <span lang=\"en\">World hall of fame</span></h1>\n";
    // The server passes whether its site is enabled, so the link to play appears only where there
    // is a site behind it.
    if (with_game) out += "<p><a href=\"/\">Играть / <span lang=\"en\">Play</span></a></p>\n";
    out += "</header>\n<main>\n";
    for (const auto& [code, entries] : editions) {
        const EditionWords* w = words_of(code);
        const std::string lang = w ? w->lang : "ru";
        const std::string heading = w ? w->heading : code;
        // The same id names the heading and is what the section's aria-labelledby points to, so
        // both must come from this one string. It is escaped because it stands inside attributes.
        const std::string id = "hall-" + html_text(code);
        out += "<section aria-labelledby=\"" + id + "\" lang=\"" + lang + "\">\n<h2 id=\"" + id + "\">" +
               html_text(heading) + "</h2>\n";
        // This branch closes its section itself, since continue skips the closing tags at the end
        // of the loop.
        if (entries.empty()) {
            out += "<p lang=\"ru\">Пока никого. / <span lang=\"en\">Nobody yet.</span></p>\n</section>\n";
            continue;
        }
        out +=
            "<table>\n<caption lang=\"ru\">Правители, лучшие первыми / <span lang=\"en\">Rulers, best "
            "first</span></caption>\n<thead lang=\"ru\"><tr>"
            "<th scope=\"col\">Место / <span lang=\"en\">Place</span></th>"
            "<th scope=\"col\">Имя / <span lang=\"en\">Name</span></th>"
            "<th scope=\"col\">Люди / <span lang=\"en\">People</span></th>"
            "<th scope=\"col\">Статус / <span lang=\"en\">Status</span></th>"
            "<th scope=\"col\">Год / <span lang=\"en\">Year</span></th>"
            "<th scope=\"col\">Конец / <span lang=\"en\">Ending</span></th>"
            "<th scope=\"col\">Дата / <span lang=\"en\">Date</span></th>"
            "<th scope=\"col\">Запись / <span lang=\"en\">Recording</span></th></tr></thead>\n<tbody>\n";
        for (const Entry& e : entries) {
            const std::string id_text = std::to_string(e.id);
            // Used twice: whole in the datetime attribute, and cut to its first ten characters for
            // the reader, so 2027-01-01T18:40:00Z shows as 2027-01-01.
            const std::string when = utc_time(e.accepted_at);
            // The id, place, people, year and time go in unescaped because they are made here from
            // numbers. The name and status cells inherit the section's language, while the ending
            // and link cells are marked as Russian, whatever the edition.
            out += "<tr><td class=\"n\">" + std::to_string(e.place) + "</td><td>" + html_text(e.reign.name) +
                   "</td><td class=\"n\">" + std::to_string(e.reign.people) + "</td><td>" + html_text(e.reign.status) +
                   "</td><td class=\"n\">" + std::to_string(e.reign.year) + "</td><td lang=\"ru\">" +
                   html_text(ending_words(e.reign.ending)) + "</td><td><time datetime=\"" + when + "\">" +
                   when.substr(0, 10) + "</time></td><td lang=\"ru\"><a href=\"/?replay=" + id_text +
                   "\">Смотреть / <span lang=\"en\">watch</span> №" + id_text + "</a></td></tr>\n";
        }
        out += "</tbody>\n</table>\n</section>\n";
    }
    out += "</main>\n</body>\n</html>\n";
    return out;
}

}  // namespace kel::hall
