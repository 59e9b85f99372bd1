// A recording's entries held compactly: every kind and every value its
// fields can take come back as they went in, in order and at any place;
// they never take more room than the text they were read from; and a text
// of more entries than any reign makes is refused with a word on why, not
// read until the memory runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/recording.h"

namespace kel::test {
namespace {

using Kind = RecordedEvent::Kind;
using Where = RecordedEvent::Where;

RecordedEvent entry(Kind k, std::uint32_t count = 1, std::uint32_t detail = 0) {
    return RecordedEvent(k, count, detail);
}

// Every kind, with the values where its compact form changes (a count of
// 1 or more, a wait or none, an error or a digest) and the largest ones.
std::vector<RecordedEvent> every_kind() {
    std::vector<RecordedEvent> list;
    list.push_back(entry(Kind::polls_no));
    list.push_back(entry(Kind::polls_no, 10'000'000));
    list.push_back(entry(Kind::poll_yes));
    list.push_back(entry(Kind::key, 0));
    list.push_back(entry(Kind::key, 255, 86'400'000));
    RecordedEvent closed = entry(Kind::closed, 64, 10'000'000);
    closed.where = Where::sleep;
    list.push_back(closed);
    closed = entry(Kind::closed, 1);
    closed.where = Where::bell;
    list.push_back(closed);
    RecordedEvent data = entry(Kind::data_file);
    data.name = "main.asc";
    data.digest = 0xfedcba9876543210ull;
    list.push_back(data);
    data.error = 2;
    data.digest = 0;
    data.name = std::string(255, '\xff');
    list.push_back(data);
    RecordedEvent read = entry(Kind::own_read);
    read.name = "1.sav";
    read.content = std::string("20\r\n\0%=", 7) + std::string(70000, 'x');
    list.push_back(read);
    read.error = 5;
    read.content.clear();
    list.push_back(read);
    RecordedEvent wrote = entry(Kind::own_write);
    wrote.name = "scores";
    wrote.digest = ~0ull;
    wrote.error = 101;
    list.push_back(wrote);
    RecordedEvent season = entry(Kind::season, 255, 255);
    season.digest = 1;
    season.draws = ~0ull >> 1;
    list.push_back(season);
    RecordedEvent end = entry(Kind::end, 130);
    end.digest = 0x8000000000000000ull;
    end.draws = 4711;
    list.push_back(end);
    return list;
}

void expect_same(const RecordedEvent& got, const RecordedEvent& want, std::size_t i) {
    EXPECT_EQ(got.kind, want.kind) << i;
    EXPECT_EQ(got.count, want.count) << i;
    EXPECT_EQ(got.detail, want.detail) << i;
    EXPECT_EQ(got.where, want.where) << i;
    EXPECT_EQ(got.error, want.error) << i;
    EXPECT_EQ(got.digest, want.digest) << i;
    EXPECT_EQ(got.draws, want.draws) << i;
    EXPECT_EQ(got.name, want.name) << i;
    EXPECT_EQ(got.content, want.content) << i;
}

TEST(RecordedEvents, EveryEntryComesBackInOrderAndAtItsPlace) {
    // Enough of them that the places lie past several marks, each kind
    // following each other kind.
    const auto kinds = every_kind();
    std::vector<RecordedEvent> want;
    for (int round = 0; round < 20; ++round)
        for (std::size_t k = 0; k < kinds.size(); ++k) want.push_back(kinds[(k * (round + 1)) % kinds.size()]);
    RecordedEvents list;
    for (const auto& e : want) list.push_back(e);
    ASSERT_EQ(list.size(), want.size());
    std::size_t i = 0;
    for (const RecordedEvent& e : list) expect_same(e, want[i], i), ++i;
    EXPECT_EQ(i, want.size());
    for (std::size_t at : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{65}, want.size() - 1})
        expect_same(list[at], want[at], at);
}

// The entries take no more than their text, for the texts that are
// densest in entries: two bytes a look at the keyboard, three a key.
TEST(RecordedEvents, NoMoreRoomThanTheirText) {
    const std::string head = "kelvoran recording 1\nedition ru\nseed 5\n";
    struct Case {
        const char* what;
        std::string token;
    };
    const Case cases[] = {{"yes", "y"}, {"no", "n"}, {"keys", "k1"}, {"waited keys", "k13@9"}, {"counted polls", "n7"}};
    for (const Case& c : cases) {
        std::string text = head + "in";
        for (std::size_t n = 0; n < recording_event_limit; ++n) text += " " + c.token;
        text += "\n";
        const Recording rec = parse_recording(text);
        EXPECT_EQ(rec.events.size(), recording_event_limit) << c.what;
        EXPECT_LE(rec.events.bytes(), text.size()) << c.what;
    }
    std::string text = head;
    while (text.size() < 4'000'000) text += "data a !2\nseason 1 1 0000000000000001 7\nread b 0 =\n";
    EXPECT_LE(parse_recording(text).events.bytes(), text.size());
}

// Texts within the size limit that hold more entries than any reign:
// refused, named by the line, however the entries are spread.
TEST(RecordedEvents, MoreEntriesThanAnyReignAreRefused) {
    const std::string head = "kelvoran recording 1\nedition ru\nseed 5\n";
    std::string one_line = head + "in";
    for (std::size_t n = 0; n <= recording_event_limit; ++n) one_line += " y";
    one_line += "\n";
    std::string many_lines = head;
    for (std::size_t n = 0; n <= recording_event_limit / 4; ++n) many_lines += "in k1 k2 k3 k4\n";
    std::string seasons = head;
    std::string keys = "in";
    for (int n = 0; n < 39; ++n) keys += " y";
    for (std::size_t n = 0; n <= recording_event_limit / 40; ++n) seasons += keys + "\nseason 1 1 0000000000000001 7\n";
    const std::pair<const std::string*, std::string> cases[] = {
        {&one_line, "line 4: more entries than any reign makes"},
        {&many_lines, "line " + std::to_string(4 + recording_event_limit / 4) + ": more entries than any reign makes"},
        {&seasons, "more entries than any reign makes"},
    };
    for (const auto& [text, why] : cases) {
        ASSERT_LE(text->size(), recording_size_limit);
        try {
            parse_recording(*text);
            ADD_FAILURE() << why << ": read";
        } catch (const BadRecording& e) { EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what(); }
    }
    // A line of an entry with a great many words: refused by its count.
    std::string words = head + "data";
    for (int n = 0; n < 1'000'000; ++n) words += " x";
    try {
        parse_recording(words + "\n");
        ADD_FAILURE() << "a data line of a million words read";
    } catch (const BadRecording& e) { EXPECT_STREQ(e.what(), "line 4: \"data\" takes 2 fields, not 1000000"); }
}

}  // namespace
}  // namespace kel::test
