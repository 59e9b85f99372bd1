// What the world hall of fame answers with: its entries as JSON and as a
// page that needs no script, each text escaped whatever bytes it holds.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "hall/hall_store.h"

namespace kel::hall {

std::string json_string(std::string_view utf8);
std::string html_text(std::string_view utf8);
// An instant as "2027-01-01T18:40:00Z".
std::string utc_time(std::int64_t seconds);

std::string entry_json(const Entry& e);
// {"entries":[...],"total":N} of one edition or of several, each with its
// places; total counts every entry of the hall.
std::string hall_json(const std::vector<Entry>& entries, std::int64_t total);
// The page of /hall: a table for each edition given, best first.
std::string hall_html(const std::vector<std::pair<std::string, std::vector<Entry>>>& editions, bool with_game);

}  // namespace kel::hall
