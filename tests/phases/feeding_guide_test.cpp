// The guide's feeding table against the census: each row of it, in either
// edition, read from the guide itself (the share a head, who is born, who
// moves in, who dies, the odds of a coup) and played through the autumn
// census on the draws that give the most the row promises, at both ends of
// its range. The land a newcomer needs is played the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "harness.h"
#include "listed_draws.h"
#include "model/game_state.h"
#include "phases/harvest.h"

namespace kel::test {
namespace {

// How an edition's guide words its feeding table (UTF-8 patterns).
struct GuideWords {
    const char* folder;
    const char* decimal;  // the decimal sign of its tonnes
    std::regex crowd;     // the crowd the table counts for
    std::regex range, under, over;
    std::regex born, moved_in, nobody_moves_in, died, coup_odds;
    std::regex land;  // the hectares each newcomer needs
};

// The edition's words, made once when first asked for.
const GuideWords& words_of(const std::string& edition) {
    static const GuideWords russian{KELVORAN_DATA_DIR,
                                    ",",
                                    std::regex("с тусовкой в (\\d+) человек"),
                                    std::regex("^  (\\d+(?:,\\d)?)т - (\\d+(?:,\\d)?)т +- (.*)$"),
                                    std::regex("^  меньше (\\d+(?:,\\d)?)т +- (.*)$"),
                                    std::regex("^  (\\d+(?:,\\d)?)т и больше +- (.*)$"),
                                    std::regex("родится до (\\d+)"),
                                    std::regex("приедет до (\\d+)"),
                                    std::regex("никто не приедет"),
                                    std::regex("помрет до (\\d+)"),
                                    std::regex("1 шанс из (\\d+), что свергнут"),
                                    std::regex("Каждому новенькому, как и всем, нужен (\\d+)га земли")};

    static const GuideWords english{KELVORAN_DATA_DIR "/en",
                                    ".",
                                    std::regex("a crowd of (\\d+) people"),
                                    std::regex("^  (\\d+(?:\\.\\d)?)t - (\\d+(?:\\.\\d)?)t +- (.*)$"),
                                    std::regex("^  under (\\d+(?:\\.\\d)?)t +- (.*)$"),
                                    std::regex("^  (\\d+(?:\\.\\d)?)t or more +- (.*)$"),
                                    std::regex("up to (\\d+) born"),
                                    std::regex("up to (\\d+) move in"),
                                    std::regex("nobody moves in"),
                                    std::regex("up to (\\d+) (?:die|starve)"),
                                    std::regex("a 1 in (\\d+) chance of a coup"),
                                    std::regex("Every newcomer, like everyone else, needs (\\d+)ha of land")};
    return edition == "en" ? english : russian;
}

// A row of the table: the shares a head it covers, in tenths of a tonne,
// and what it promises a crowd of the table's size.
struct Row {
    std::string line;
    int least = 0, most = 0;  // most: -1 for "and more"
    std::optional<int> born, moved_in, died, coup_odds;
    bool nobody_moves_in = false, overthrown_at_once = false, nothing = false;
};

struct Guide {
    int crowd = 0;
    int land_a_head = 0;
    std::vector<Row> rows;
};

// "2,6" or "2.6" in tenths.
int tenths(const std::string& tonnes, const char* decimal) {
    const auto sign = tonnes.find(decimal);
    if (sign == std::string::npos) return std::stoi(tonnes) * 10;
    return std::stoi(tonnes.substr(0, sign)) * 10 + std::stoi(tonnes.substr(sign + 1));
}

std::optional<int> number(const std::string& text, const std::regex& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, pattern)) return std::nullopt;
    return std::stoi(m[1]);
}

Guide read_guide(const GuideWords& words) {
    std::ifstream in(std::string(words.folder) + "/kelvoran.txt", std::ios::binary);
    const std::string text = cp866_to_utf8_text(std::string(std::istreambuf_iterator<char>(in), {}));
    Guide guide;
    guide.crowd = number(text, words.crowd).value_or(0);
    guide.land_a_head = number(text, words.land).value_or(0);
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        from = to + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        Row row;
        row.line = line;
        std::string promise;
        if (std::regex_match(line, m, words.range)) {
            row.least = tenths(m[1], words.decimal);
            row.most = tenths(m[2], words.decimal);
            promise = m[3];
        } else if (std::regex_match(line, m, words.under)) {
            row.most = tenths(m[1], words.decimal) - 1;
            row.overthrown_at_once = true;
        } else if (std::regex_match(line, m, words.over)) {
            row.least = tenths(m[1], words.decimal);
            row.most = -1;
            row.nothing = true;
        } else {
            continue;
        }
        row.born = number(promise, words.born);
        row.moved_in = number(promise, words.moved_in);
        row.nobody_moves_in = std::regex_search(promise, words.nobody_moves_in);
        row.died = number(promise, words.died);
        row.coup_odds = number(promise, words.coup_odds);
        guide.rows.push_back(row);
    }
    return guide;
}

class FeedingGuideTest : public GameTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The census of the crowd given `food`, on the draws listed; every
    // listed draw must be asked for with the count stated.
    std::optional<ProgramEnd> census(std::int32_t people, std::int32_t food, std::int32_t land, ListedDraws& draws) {
        fresh_keys();
        keys.type("x");
        keys.type("x\rx");  // an overthrow: its screen, no name, the hall of fame
        auto end = run(
            [=] {
                game.season = 4;
                game.people = people;
                game.food_given = food;
                game.land = land;
                population_phase();
            },
            draws);
        EXPECT_EQ(draws.left(), 0u);
        return end;
    }
};

TEST_P(FeedingGuideTest, EveryRowIsWhatTheCensusDoes) {
    const Guide guide = read_guide(words_of(GetParam()));
    ASSERT_GT(guide.crowd, 0) << "the guide says for how many people its table counts";
    ASSERT_GE(guide.rows.size(), 5u) << "the guide's feeding table";
    std::set<int> covered;
    for (const Row& row : guide.rows) {
        SCOPED_TRACE(row.line);
        const int most = row.most < 0 ? row.least + 50 : row.most;
        for (int share = row.least; share <= most; ++share) EXPECT_TRUE(covered.insert(share).second) << share;
        for (const int share : {row.least, most}) {
            SCOPED_TRACE(testing::Message() << share << " tenths of a tonne a head");
            const std::int32_t food = share * guide.crowd / 10;
            // The most the row promises: each draw at the top of its count.
            ListedDraws draws;
            std::int32_t after = guide.crowd;
            if (row.born) {
                draws.then({below(*row.born, *row.born - 1)});
                after += *row.born;
            }
            if (row.moved_in) {
                draws.then({below(*row.moved_in, *row.moved_in - 1)});
                after += *row.moved_in;
            }
            if (row.died) {
                draws.then({below(*row.died, *row.died - 1)});
                after -= *row.died;
            }
            if (row.coup_odds) draws.then({below(*row.coup_odds, 0)});
            const bool says_something = row.born || row.died || row.overthrown_at_once || row.nothing;
            ASSERT_TRUE(says_something) << "a row that promises nothing the test can read";
            EXPECT_EQ(row.born.has_value(), row.moved_in.has_value() || row.nobody_moves_in);
            const auto end = census(guide.crowd, food, guide.crowd * 10, draws);
            EXPECT_EQ(end.has_value(), row.overthrown_at_once);
            if (!row.overthrown_at_once) { EXPECT_EQ(game.people, after); }
            if (row.coup_odds) {
                // The coup the odds speak of: the same census, the crowd rising.
                ListedDraws rising{below(*row.died, 0), below(*row.coup_odds, 1)};
                EXPECT_TRUE(census(guide.crowd, food, guide.crowd * 10, rising).has_value());
            }
        }
    }
    for (int share = 0; share < 100; ++share) EXPECT_EQ(covered.count(share), 1u) << "no row for " << share;
}

TEST_P(FeedingGuideTest, NewcomersStayOnlyOnTheLandTheyNeed) {
    const Guide guide = read_guide(words_of(GetParam()));
    ASSERT_GT(guide.land_a_head, 0) << "the guide says how much land a newcomer needs";
    const Row& best = guide.rows.front();
    ASSERT_TRUE(best.born && best.moved_in) << best.line;
    // The best row's crowd grows past its land: those the land cannot hold go.
    const std::int32_t land = guide.crowd + *best.born;
    ListedDraws draws{below(*best.born, *best.born - 1), below(*best.moved_in, *best.moved_in - 1)};
    ASSERT_FALSE(census(guide.crowd, guide.crowd * 3, land, draws));
    EXPECT_EQ(game.people, land / guide.land_a_head);
}

INSTANTIATE_TEST_SUITE_P(Editions, FeedingGuideTest, ::testing::Values("ru", "en"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kel::test
