// Checks of the data files shipped in data/ (the Russian edition) and in
// data/en/ (the English one): they are read byte for byte by the game (code
// page 866, CR LF), so a stray byte or an overlong line shows up on the
// player's screen. Every rule holds for both editions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The three lists drive the checks of single files. The first Editions test compares them with the
// folder, so a new data file must be entered in one of them. Names here also get the size check of
// text pictures.
const std::vector<std::string> text_pictures = {
    "kelvoran.asc", "savegame.asc", "temp.asc",  "main.asc",    "papirus.asc",  "book.asc",   "rashod.asc",
    "readme.asc",   "man.asc",      "give.asc",  "ministr.asc", "dog.asc",      "gopnik.asc", "traktor.asc",
    "rat.asc",      "pole.asc",     "omon.asc",  "mers.asc",    "liv&dead.asc", "otstoy.asc", "enttop.asc",
    "topscore.asc", "julik.asc",    "punk.asc",  "front.asc",   "znamya.asc",   "tank.asc",   "flags.asc",
    "dragon.asc",   "che.asc",      "kosyak.asc"};
// Names here must end in .ans, because the checks of line ends and control bytes tell ANSI
// pictures by that ending.
const std::vector<std::string> ansi_pictures = {"new_year.ans", "girl.ans"};
const std::vector<std::string> other_files = {"kelvoran.txt", "rech.dat", "scores"};

// A status title of the hall of fame: from how many people on, and its
// code page 866 bytes, padded to 11 characters.
struct Title {
    // The smallest number of people that earns the title; it holds up to the next higher title's
    // number.
    long from;
    const char* text;
};

// The order of titles matters: the hall of fame test takes the first one whose number is reached,
// so a smaller number placed earlier would hide the better titles after it.
struct Edition {
    const char* name;
    std::string dir;
    std::vector<Title> titles;  // best first
};

// The trailing spaces are part of each title, since the score file is compared byte for byte. The
// last title fills its 11 characters with letters and inner spaces and needs no padding.
const Edition russian{"ru",
                      KELVORAN_DATA_DIR,
                      {
                          {5001, "\x83\xae\xe1\xe3\xa4\xa0\xe0\xe1\xe2\xa2\xae"},  // state
                          {1201, "\x8a\xad\xef\xa6\xa5\xe1\xe2\xa2\xae  "},        // principality
                          {401, "\x83\xae\xe0\xae\xa4      "},                     // town
                          {56, "\x8f\xae\xe1\xa5\xab\xae\xaa    "},                // settlement
                          {2, "\x84\xa5\xe0\xa5\xa2\xad\xef    "},                 // village
                          {1, "\x91\xa0\xac \xaf\xae \xe1\xa5\xa1\xa5"},           // on his own
                      }};

// The folder name is formed by joining two adjacent literals, so KELVORAN_DATA_DIR has to be a
// string literal. The numbers must equal the Russian ones, which a test below compares.
const Edition english{"en",
                      KELVORAN_DATA_DIR "/en",
                      {
                          {5001, "Nation     "},
                          {1201, "Duchy      "},
                          {401, "City       "},
                          {56, "Township   "},
                          {2, "Village    "},
                          {1, "On your own"},
                      }};

// Becomes the last part of the test's name, as in Editions/Guide.PagesFitTheirScreens/en.
// GoogleTest wants these names unique and made of letters, digits and underscores.
std::string edition_name(const ::testing::TestParamInfo<Edition>& info) { return info.param.name; }

std::vector<std::string> all_files() {
    std::vector<std::string> all = text_pictures;
    all.insert(all.end(), ansi_pictures.begin(), ansi_pictures.end());
    all.insert(all.end(), other_files.begin(), other_files.end());
    return all;
}

// Returns false if the file cannot be opened and then leaves `out` as it was; an empty file gives
// true and an empty string. Binary mode matters, since text mode on Windows would turn CR LF into
// LF and hide the very bytes under test.
bool read_bytes(const std::string& dir, const std::string& name, std::string& out) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// An unreadable file is recorded as a failure and gives an empty string, so the caller goes on
// with no bytes. ASSERT_TRUE cannot stand here, as it needs a function that returns void.
std::string load_from(const std::string& dir, const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(read_bytes(dir, name, bytes)) << dir << "/" << name << " cannot be read";
    return bytes;
}

// Lines of a file whose every line ends with CR LF (checked separately).
std::vector<std::string> lines_of(const std::string& bytes) {
    // "a\r\n\r\nb" gives "a", "" and "b". A closing CR LF adds no empty line after it, so the
    // count is that of the lines written, and an empty file gives none.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            // A rest without a line end still counts as a line; the ANSI pictures end that way.
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Problems with line ends: a CR not followed by LF or an LF not preceded by
// CR. Text files must also end with a complete line.
std::string line_end_problem(const std::string& bytes, bool must_end_crlf) {
    // Only the first problem is returned, and an empty string means there is none. In "a\r\r\n"
    // the first CR is followed by another CR, so the answer is a bare CR at byte 1.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return "bare CR at byte " + std::to_string(i);
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return "bare LF at byte " + std::to_string(i);
    }
    // The size is tested first because size() - 2 would wrap round for a file of fewer than two
    // bytes.
    if (must_end_crlf && (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n"))
        return "last line has no CR LF";
    return "";
}

// The parameter must be unsigned: where char is signed, the code page 866 letters from 80h up
// would be negative and count as below 32.
bool is_control(unsigned char b) { return b < 32 || b == 127; }

// The byte is printed as a number, since the character itself would be invisible in the test's
// output.
std::string describe_byte(const std::string& name, std::size_t line, unsigned char b) {
    return name + " line " + std::to_string(line) + ": control byte " + std::to_string(b);
}

// Every test runs once for each edition's folder.
class EditionTest : public ::testing::TestWithParam<Edition> {
protected:
    const std::string& dir() const { return GetParam().dir; }
};
// The empty classes give each group its own suite name. Each needs its own INSTANTIATE line at the
// end, or its tests would not run for any edition.
class DataFiles : public EditionTest {};
class AnsiPictures : public EditionTest {};
class Guide : public EditionTest {};
class Speeches : public EditionTest {};
class HallOfFame : public EditionTest {};

}  // namespace

TEST_P(DataFiles, EveryFileIsPresentAndNotEmpty) {
    for (const auto& name : all_files()) {
        std::string bytes;
        ASSERT_TRUE(read_bytes(dir(), name, bytes)) << name << " is missing";
        // The checks that loop over lines find nothing to complain about in an empty file, so
        // emptiness has to be caught here.
        EXPECT_FALSE(bytes.empty()) << name << " is empty";
    }
}

TEST_P(DataFiles, LinesEndWithCrLf) {
    for (const auto& name : all_files()) {
        const bool is_ansi = name.size() > 4 && name.substr(name.size() - 4) == ".ans";
        // An ANSI picture ends with its colour reset and not with a line end, so it is excused
        // from the final CR LF only; a bare CR or LF inside it still fails.
        const std::string problem = line_end_problem(load_from(dir(), name), !is_ansi);
        EXPECT_EQ(problem, "") << name;
    }
}

TEST_P(DataFiles, NoControlBytesButLineEnds) {
    // The guide's page markers and the escapes of the ANSI pictures are the
    // only control bytes the game expects; a byte 26 would end a file early.
    for (const auto& name : all_files()) {
        const bool is_ansi = name.size() > 4 && name.substr(name.size() - 4) == ".ans";
        const auto lines = lines_of(load_from(dir(), name));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // Only a line that consists of the marker alone, or of a space and the marker, is
            // passed over. A marker beside other text is still reported.
            if (name == "kelvoran.txt" && (line == "\x04" || line == " \x04")) continue;
            for (unsigned char b : line) {
                if (is_ansi && b == 27) continue;
                // lines_of has taken out the proper line ends, so a CR or LF met here is a stray
                // one.
                EXPECT_FALSE(is_control(b)) << describe_byte(name, i + 1, b);
            }
        }
    }
}

TEST_P(DataFiles, TextPicturesFitTheScreenWithoutScrolling) {
    // 25 lines would scroll the screen; 80 characters would wrap and leave an
    // empty row after the line.
    for (const auto& name : text_pictures) {
        const auto lines = lines_of(load_from(dir(), name));
        // From row 1, the line ends of 24 lines bring the cursor to row 25, the last place it can
        // reach without scrolling.
        EXPECT_LE(lines.size(), 24u) << name;
        EXPECT_FALSE(lines.empty()) << name << " has no picture";
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 79u) << name << " line " << i + 1;
    }
}

// ---------------------------------------------------------------- ANSI art

namespace {

// The default is a blank of attribute 0, so a cell the picture never touches counts as blank on
// black in the checks below.
struct Cell {
    unsigned char ch = ' ';
    unsigned char attr = 0;
};

// Draws an ANSI picture the way the game's renderer does (only the
// sequences it understands), and records anything that would go wrong.
struct AnsiScreen {
    // Rows and columns count from 1 as in the sequences, the array from 0, so each access takes 1
    // off both.
    Cell cells[25][80];
    int col = 1, row = 1;
    unsigned char attr = 7;
    // Bold is kept apart from `attr` so that a change of colour does not lose it. put() joins the
    // two; J and K use `attr` alone, as the renderer's own tests expect.
    unsigned char bold = 0;
    bool scrolled = false;
    std::vector<std::string> problems;

    // CR changes only the column and LF only the row. A character in column 80 wraps at once, so
    // one written there on row 25 already counts as a scroll.
    void put(unsigned char b) {
        if (b == '\r') {
            col = 1;
            return;
        }
        if (b == '\n') {
            advance_row();
            return;
        }
        cells[row - 1][col - 1] = {b, static_cast<unsigned char>(attr | bold)};
        if (++col > 80) {
            col = 1;
            advance_row();
        }
    }
    void advance_row() {
        // The row is held at 25 so that it stays a valid index. The cells are not moved up; the
        // scroll is only noted in the flag, which the test reports.
        if (++row > 25) {
            row = 25;
            scrolled = true;
        }
    }
    // Keeps the three background bits and replaces the rest: colour 4 on 0x17 gives 0x14.
    void text_colour(int c) { attr = static_cast<unsigned char>((attr & 0x70) | c); }
    // Replaces only the three background bits: background 4 on 0x17 gives 0x47.
    void background(int c) { attr = static_cast<unsigned char>((attr & 0x8f) | ((c & 7) << 4)); }

    // Takes one number of an m sequence. Those of a list are applied in order, so "0;1" resets and
    // then sets bold, while "1;0" ends without it. A 5 is accepted and leaves the colours as they
    // are.
    void sgr(int p) {
        // ANSI counts red as 1 and blue as 4, the console the other way round, so 31 gives 4 and
        // 34 gives 1; yellow and cyan (3 and 6) change places as well.
        static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        if (p == 0) {
            attr = 7;
            bold = 0;
        } else if (p == 1)
            bold = 8;
        else if (p == 7) {
            text_colour(0);
            background(7);
        } else if (p == 8) {
            text_colour(0);
            background(0);
        } else if (p >= 30 && p <= 37)
            text_colour(map[p - 30]);
        else if (p >= 40 && p <= 47)
            background(map[p - 40]);
        else if (p != 5)
            problems.push_back("unsupported colour " + std::to_string(p));
    }

    // Walks through the bytes, drawing plain ones and taking each escape sequence as a whole. A
    // sequence that cannot be read adds a problem and ends the drawing there, so the cells then
    // hold only what came before it. Doubtful numbers add a problem too, but the drawing goes on.
    void run(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const unsigned char b = bytes[i];
            if (b != 27) {
                put(b);
                continue;
            }
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                problems.push_back("ESC not followed by [ at byte " + std::to_string(i));
                return;
            }
            std::size_t j = i + 2;
            std::string params;
            while (j < bytes.size() && std::string("0123456789;").find(bytes[j]) != std::string::npos)
                params += bytes[j++];
            // Anything but digits and semicolons must be one of these final letters, so a sequence
            // such as ?7h is reported here.
            if (j >= bytes.size() || std::string("mABCDHfJKsu").find(bytes[j]) == std::string::npos) {
                problems.push_back("sequence without a known final letter at byte " + std::to_string(i));
                return;
            }
            std::vector<int> p;
            std::size_t k = 0;
            // The end is included in the condition so that a closing semicolon yields an empty
            // last number: for "1;" the second round starts at 2, the length of the string.
            // Without any parameters the loop is skipped and `p` stays empty.
            while (!params.empty() && k <= params.size()) {
                std::size_t semi = params.find(';', k);
                std::string one = params.substr(k, semi == std::string::npos ? std::string::npos : semi - k);
                if (one.empty() || one.size() > 2)
                    problems.push_back("parameter '" + one + "' is empty or longer than two digits");
                // Uses the first two digits, as the renderer does, so "100" counts as 10 besides
                // being reported. The text holds digits only, so stoi always finds a number.
                p.push_back(one.empty() ? 0 : std::stoi(one.substr(0, 2)));
                if (semi == std::string::npos) break;
                k = semi + 1;
            }
            const char fin = bytes[j];
            // A missing number counts as 1: H alone goes to 1,1 and "5H" to row 5, column 1. An m
            // works on the list itself, so without numbers it changes nothing.
            const int p1 = p.size() > 0 ? p[0] : 1, p2 = p.size() > 1 ? p[1] : 1;
            switch (fin) {
                case 'm':
                    for (int v : p) sgr(v);
                    break;
                case 'H':
                case 'f':
                    // A place off the screen is reported and the cursor stays where it was, which
                    // also keeps the array index in range.
                    if (p1 < 1 || p1 > 25 || p2 < 1 || p2 > 80)
                        problems.push_back("position off the screen");
                    else {
                        row = p1;
                        col = p2;
                    }
                    break;
                case 'A': row = std::max(1, row - p1); break;
                case 'B': row = std::min(25, row + p1); break;
                case 'C': col = std::min(80, col + p1); break;
                case 'D': col = std::max(1, col - p1); break;
                case 'J':
                    for (auto& r : cells)
                        for (auto& c : r) c = {' ', attr};
                    row = col = 1;
                    break;
                case 'K':
                    if (row == 25) scrolled = true;  // column 80 of row 25
                    for (int c = col; c <= 80; ++c) cells[row - 1][c - 1] = {' ', attr};
                    col = 80;
                    break;
                default: break;  // s and u
            }
            // Leaves `i` on the final letter; the loop's own step then moves past it, so the
            // letter is not drawn.
            i = j;
        }
    }
};

AnsiScreen render(const std::string& dir, const std::string& name) {
    AnsiScreen screen;
    screen.run(load_from(dir, name));
    return screen;
}

}  // namespace

TEST_P(AnsiPictures, UseOnlySequencesTheRendererKnowsAndNeverScroll) {
    for (const auto& name : ansi_pictures) {
        const AnsiScreen screen = render(dir(), name);
        // Each problem becomes a failure of its own, so one run lists all those found in both
        // pictures.
        for (const auto& p : screen.problems) ADD_FAILURE() << name << ": " << p;
        EXPECT_FALSE(screen.scrolled) << name << " scrolls the screen";
    }
}

TEST_P(AnsiPictures, EndByResettingToLightGreyOnBlack) {
    // The texts written after the picture take the colours it leaves.
    for (const auto& name : ansi_pictures) {
        const std::string bytes = load_from(dir(), name);
        // Guards the subtraction in the next line, which would wrap round for a shorter file.
        ASSERT_GE(bytes.size(), 4u) << name;
        EXPECT_EQ(bytes.substr(bytes.size() - 4), "\x1b[0m") << name;
    }
}

TEST_P(AnsiPictures, NewYearLeavesTheTextAreaBlankOnBlack) {
    // The greeting, the accounts and the speeches are written in columns 35
    // to 79 of rows 3 to 24.
    const AnsiScreen screen = render(dir(), "new_year.ans");
    for (int r = 3; r <= 24; ++r)
        for (int c = 35; c <= 79; ++c) {
            // Only the background bits are looked at, because the text colour of a blank does not
            // show.
            const Cell& cell = screen.cells[r - 1][c - 1];
            EXPECT_TRUE(cell.ch == ' ' && (cell.attr & 0x70) == 0)
                << "cell " << c << "," << r << " holds " << int(cell.ch) << " in attribute " << int(cell.attr);
        }
}

TEST_P(AnsiPictures, NewYearBlanksAreBlackSoSnowCanFall) {
    // A flake drawn on a coloured blank leaves a black hole behind it, and a
    // white-on-black dot of the picture would be taken for a flake.
    const AnsiScreen screen = render(dir(), "new_year.ans");
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 79; ++c) {
            const Cell& cell = screen.cells[r - 1][c - 1];
            if (cell.ch == ' ') { EXPECT_EQ(cell.attr & 0x70, 0) << "coloured blank at " << c << "," << r; }
            // Bytes 249 and 250 are the small dots of code page 866. Attribute 15 is light grey
            // (7) with bold (8) on black, which is white; a dot in another colour is allowed.
            if (cell.ch == 249 || cell.ch == 250) {
                EXPECT_NE(cell.attr, 15) << "dot that looks like a flake at " << c << "," << r;
            }
        }
}

// ------------------------------------------------------------------ guide

TEST_P(Guide, PagesFitTheirScreens) {
    // A backdrop page is written from column 5 over the frame picture, a
    // plain page from column 1; both start on row 5.
    const auto lines = lines_of(load_from(dir(), "kelvoran.txt"));
    // No marker stands before the first page, so its kind is set here: it counts as a backdrop
    // page.
    bool backdrop = true;
    std::vector<std::string> page;
    int pages = 0, backdrops = 0, plains = 0;
    // Checks the page gathered so far, then sets the kind of the next one. A marker therefore ends
    // one page and decides the width of the page after it, not of its own.
    auto finish = [&](bool next_backdrop) {
        ++pages;
        EXPECT_FALSE(page.empty()) << "page " << pages << " is empty";
        // Twenty lines from row 5 on end on row 24.
        EXPECT_LE(page.size(), 20u) << "page " << pages;
        // Both limits end in column 79: 75 characters from column 5, or 79 from column 1.
        const std::size_t limit = backdrop ? 75 : 79;
        for (const auto& l : page) EXPECT_LE(l.size(), limit) << "page " << pages << ": " << l.size() << " characters";
        page.clear();
        backdrop = next_backdrop;
    };
    for (const auto& line : lines) {
        if (line == "\x04") {
            ++backdrops;
            finish(true);
        } else if (line == " \x04") {
            ++plains;
            finish(false);
        } else {
            EXPECT_EQ(line.find('\x04'), std::string::npos) << "marker byte inside a line";
            page.push_back(line);
        }
    }
    // The last page may go without a marker. If the file ends with one, nothing is left over and
    // no empty page is counted. The argument no longer matters here, as no page follows.
    if (!page.empty()) finish(true);
    // Plain pages are allowed but not needed: a guide may keep the frame
    // on every page.
    EXPECT_GT(backdrops, 0);
    EXPECT_GE(pages, 3);
}

// -------------------------------------------------------------- speeches

TEST_P(Speeches, EveryAttitudeHasExactlyOneShortAddress) {
    const auto lines = lines_of(load_from(dir(), "rech.dat"));
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines[0], "===") << "the file must begin with a header";
    std::map<int, int> seen;
    std::size_t i = 0;
    // Each round takes one block: the header, the line with its value, and the speech up to the
    // next header or the end of the file.
    while (i < lines.size()) {
        ASSERT_EQ(lines[i], "===") << "line " << i + 1;
        ASSERT_LT(i + 1, lines.size()) << "header without a value at the end";
        const std::string& value_line = lines[i + 1];
        ASSERT_FALSE(value_line.empty()) << "line " << i + 2;
        // Checked before stoi, which would throw on a line that starts with a letter and would
        // quietly accept "12x" as 12.
        ASSERT_TRUE(std::all_of(value_line.begin(), value_line.end(), [](char c) { return c >= '0' && c <= '9'; }))
            << "value line " << i + 2 << " is not a number: " << value_line;
        const int value = std::stoi(value_line);
        ++seen[value];
        std::size_t j = i + 2;
        int speech = 0;
        // A line may hold 37 characters because, starting in column 43, it then ends in column 79.
        while (j < lines.size() && lines[j] != "===") {
            // speeches are written from column 43
            EXPECT_LE(lines[j].size(), 37u) << "value " << value << ": " << lines[j];
            EXPECT_FALSE(lines[j].empty()) << "empty speech line for value " << value;
            ++speech;
            ++j;
        }
        EXPECT_GE(speech, 1) << "value " << value;
        EXPECT_LE(speech, 6) << "value " << value;
        i = j;
    }
    // Looking up a missing value adds it with a count of 0, so it fails here, and a value given
    // twice fails with 2. After this loop the map holds at least the 101 values from 0 to 100, so
    // a larger size below can only come from others. The order of the two checks matters.
    for (int v = 0; v <= 100; ++v) EXPECT_EQ(seen[v], 1) << "attitude " << v;
    EXPECT_EQ(seen.size(), 101u) << "values outside 0..100";
}

// ----------------------------------------------------------- hall of fame

TEST_P(HallOfFame, TenRecordsBestFirstWithFittingTitles) {
    const auto lines = lines_of(load_from(dir(), "scores"));
    ASSERT_EQ(lines.size(), 30u);
    const std::vector<Title>& titles = GetParam().titles;
    long previous = 0;
    for (int r = 0; r < 10; ++r) {
        const std::string& name = lines[3 * r];
        const std::string& status = lines[3 * r + 1];
        const std::string& count = lines[3 * r + 2];
        EXPECT_FALSE(name.empty()) << "record " << r + 1;
        EXPECT_LE(name.size(), 19u) << "record " << r + 1;
        ASSERT_FALSE(count.empty()) << "record " << r + 1;
        ASSERT_TRUE(std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
            << "record " << r + 1 << ": " << count;
        const long people = std::stol(count);
        EXPECT_GE(people, 1) << "record " << r + 1;
        // Equal numbers may follow each other; only a rise fails.
        if (r > 0) { EXPECT_LE(people, previous) << "record " << r + 1 << " is better than the one above"; }
        previous = people;
        // Takes the first title that is reached: 500 people miss 5001 and 1201 and get the one
        // from 401. With 0 people none fits, and the pointer stays null for the assertion below to
        // catch.
        const Title* expected = nullptr;
        for (const auto& t : titles)
            if (people >= t.from) {
                expected = &t;
                break;
            }
        ASSERT_NE(expected, nullptr);
        // The padding stands inside the brackets, so the line is 13 bytes long, as in "(City
        // )".
        EXPECT_EQ(status, std::string("(") + expected->text + ")") << "record " << r + 1;
    }
}

// --------------------------------------------------------------- editions

TEST(Editions, EnglishFolderHoldsEveryFileOfTheRussianOne) {
    // Each edition's folder is complete on its own: the game reads every
    // file from the edition's folder, pictures without words included.
    namespace fs = std::filesystem;
    // Only regular files count, so the folder en/ inside data/ is not taken for a data file. The
    // set also makes the order in which the folder is read unimportant.
    auto names = [](const std::string& dir) {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) found.insert(entry.path().filename().string());
        return found;
    };
    const std::set<std::string> expected = names(russian.dir);
    const std::set<std::string> listed = [] {
        std::set<std::string> all(text_pictures.begin(), text_pictures.end());
        all.insert(ansi_pictures.begin(), ansi_pictures.end());
        all.insert(other_files.begin(), other_files.end());
        return all;
    }();
    // The sets must be equal, so a listed file that is absent fails just as an unlisted one does.
    EXPECT_EQ(expected, listed) << "data/ holds a file this test does not list";
    EXPECT_EQ(names(english.dir), expected);
}

TEST(Editions, EnglishFilesHoldNoCyrillicLetter) {
    // Code page 866 letters: 80h-AFh and E0h-F7h (the box drawing, blocks
    // and signs in between and above stay allowed).
    for (const auto& name : all_files()) {
        const auto lines = lines_of(load_from(english.dir, name));
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (std::size_t c = 0; c < lines[i].size(); ++c) {
                // The byte must be unsigned for the comparisons: as a signed char, 80h would be
                // -128 and match neither range.
                const unsigned char b = lines[i][c];
                EXPECT_FALSE((b >= 0x80 && b <= 0xaf) || (b >= 0xe0 && b <= 0xf7))
                    << "en/" << name << " line " << i + 1 << " byte " << c + 1 << " is the Cyrillic letter " << int(b);
            }
    }
}

TEST(Editions, EnglishGuideHasAsManyPagesAsTheRussianOne) {
    // A translated guide keeps the pages of the original, so the two can be
    // read side by side.
    auto pages = [](const std::string& dir) {
        // Counts both kinds of marker line alike, so a plain page in one edition may match a
        // backdrop page in the other.
        const auto lines = lines_of(load_from(dir, "kelvoran.txt"));
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l == "\x04" || l == " \x04"; });
    };
    EXPECT_EQ(pages(english.dir), pages(russian.dir));
}

TEST(Editions, EnglishTitlesAreElevenCharactersLikeTheRussianOnes) {
    // The loop indexes both lists with one counter, so unequal lengths have to stop the test here.
    ASSERT_EQ(english.titles.size(), russian.titles.size());
    for (std::size_t i = 0; i < english.titles.size(); ++i) {
        EXPECT_EQ(std::string(english.titles[i].text).size(), 11u) << english.titles[i].text;
        // The same number of people must earn the title of the same rank in both editions.
        EXPECT_EQ(english.titles[i].from, russian.titles[i].from);
    }
}

// A further edition has to be added to each of these five lines; a suite whose line is left as it
// is would not check it.
INSTANTIATE_TEST_SUITE_P(Editions, DataFiles, ::testing::Values(russian, english), edition_name);
INSTANTIATE_TEST_SUITE_P(Editions, AnsiPictures, ::testing::Values(russian, english), edition_name);
INSTANTIATE_TEST_SUITE_P(Editions, Guide, ::testing::Values(russian, english), edition_name);
INSTANTIATE_TEST_SUITE_P(Editions, Speeches, ::testing::Values(russian, english), edition_name);
INSTANTIATE_TEST_SUITE_P(Editions, HallOfFame, ::testing::Values(russian, english), edition_name);
