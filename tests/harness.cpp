/*
 * Gives tests a folder of their own, reads back the text screen and runs the game on scripted
 * keys, whole or piece by piece. File helpers take names relative to the current folder, so a
 * ScratchDir has to stand before they or a GameTest write anything. Text is UTF-8 on the tests'
 * side and CP866 in files and on the screen page, and the helpers convert between them. The screen
 * log and its hook are shared by the whole process, so each GameTest clears the log and unhooks
 * itself at its end.
 */
#include "harness.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "base/cp866.h"
#include "base/file_cache.h"
#include "blank_data.h"
#include "console/console.h"
#include "game/game_in_play.h"
#include "game/season.h"
#include "model/random.h"
#include "screens/screens.h"

namespace kel::test {

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows' C library has no mkdtemp: names are drawn until one is free.
char* mkdtemp(char* pattern) {
    const std::size_t n = std::strlen(pattern);
    if (n < 6) return nullptr;
    // Kept between calls, so a second folder goes on from where the first one's draws stopped.
    static unsigned long long state =
        static_cast<unsigned long long>(std::time(nullptr)) ^ reinterpret_cast<std::uintptr_t>(pattern);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = n - 6; i < n; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The high bits are used because the low bits of such a generator repeat after a short
            // period.
            pattern[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[(state >> 33) % 36];
        }
        std::error_code error;
        // Creating the folder is also the test that the name is free: false means it exists or
        // could not be made, and a new name is drawn.
        if (fs::create_directory(pattern, error)) return pattern;
    }
    return nullptr;
}
#endif

ScratchDir::ScratchDir() {
    old_cwd_ = fs::current_path().string();
    std::string tmpl = (fs::temp_directory_path() / "kelvoran-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so tmpl is the real path afterwards.
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
    fs::current_path(path_);
}

// Leaves the folder before removing it, since Windows will not delete a current folder. The
// owner's rights are added back in case a test took them away, and the error codes keep the
// destructor from throwing.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::current_path(old_cwd_, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void write_file(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Written beside the games of this thread, which may hold the file.
    forget_held_file(name);
}

void write_lines(const std::string& name, const std::vector<std::string>& utf8_lines) {
    std::string bytes;
    for (const auto& l : utf8_lines) bytes += utf8_to_cp866(l) + "\r\n";
    write_file(name, bytes);
}

// A file that cannot be opened gives nullopt, an empty one an empty string.
std::optional<std::string> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_blank_data() {
    for (const auto& [name, bytes] : blank_data_files()) write_file(name, bytes);
}

void copy_shipped_data(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), fs::current_path() / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
}

std::uint8_t char_at(int col, int row) { return console().page.ch(col, row); }
std::uint8_t attr_at(int col, int row) { return console().page.attr(col, row); }

// Columns count from 1 and the text is cut at the right edge: length 5 from column screen_cols - 1
// gives two characters.
std::string text_at(int col, int row, int length) {
    std::string bytes;
    for (int c = col; c < col + length && c <= screen_cols; ++c) bytes += static_cast<char>(char_at(c, row));
    return cp866_to_utf8(bytes);
}

std::string row_text(int row) {
    std::string bytes;
    for (int c = 1; c <= screen_cols; ++c) bytes += static_cast<char>(char_at(c, row));
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    return cp866_to_utf8(bytes);
}

// Searches row by row, so text that wraps onto the next row is not found, nor are blanks at the
// end of a row.
bool screen_contains(std::string_view utf8) {
    for (int r = 1; r <= screen_rows; ++r)
        if (row_text(r).find(utf8) != std::string::npos) return true;
    return false;
}

std::string screen_dump() {
    std::string out;
    for (int r = 1; r <= screen_rows; ++r) out += row_text(r) + "\n";
    return out;
}

std::vector<std::string>& screens_shown() {
    static std::vector<std::string> log;
    return log;
}

GameTest::GameTest() {
    write_blank_data();
    screens_shown().clear();
    on_screen_shown = [](const std::string& name) { screens_shown().push_back(name); };
}

GameTest::~GameTest() { on_screen_shown = nullptr; }

// Returns nullopt if the piece came back by itself, or the ProgramEnd it threw. Other exceptions
// pass through to the test.
std::optional<ProgramEnd> GameTest::run(const std::function<void()>& piece, Random& random) {
    GameInPlay in_play(keys, random);
    try {
        piece();
    } catch (const ProgramEnd& end) { return end; }
    return std::nullopt;
}

std::optional<ProgramEnd> GameTest::run(const std::function<void()>& piece, std::uint32_t seed) {
    SeededRandom random(seed);
    return run(piece, random);
}

ProgramEnd GameTest::run_program_with(Random& random) { return run_program(keys, random); }
ProgramEnd GameTest::run_program_with(std::uint32_t seed) { return run_program(keys, seed); }

}  // namespace kel::test

#include "screen_scenarios.h"

namespace kel::test {

// Built on first use, so objects constructed before main can add to it whatever the order of their
// files.
std::vector<ScreenScenario>& screen_scenarios() {
    static std::vector<ScreenScenario> list;
    return list;
}

}  // namespace kel::test

namespace kel::test {

// Keeps the screen as it stood at each key read. The hook holds this recorder's address, so the
// recorder must stay in place while the keys are read.
ScreenRecorder::ScreenRecorder(ScriptedBackend& keys) {
    keys.on_read_key = [this] {
        std::vector<std::string> rows;
        for (int r = 1; r <= screen_rows; ++r) rows.push_back(row_text(r));
        screens.push_back(std::move(rows));
    };
}

}  // namespace kel::test

namespace kel::test {

// Builds a row in the form row_text returns, for comparing: {3, "ab"} gives two blanks and "ab".
// Later texts overwrite earlier ones, and what passes the right edge is dropped.
std::string compose_row(const std::vector<std::pair<int, std::string>>& texts) {
    std::string bytes(screen_cols, ' ');
    for (const auto& [col, text] : texts) {
        const std::string t = utf8_to_cp866(text);
        for (std::size_t i = 0; i < t.size() && col - 1 + i < bytes.size(); ++i) bytes[col - 1 + i] = t[i];
    }
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    return cp866_to_utf8(bytes);
}

#ifndef _WIN32
// Returns the raw waitpid status, which the caller takes apart with WIFEXITED and its kin. Exit
// code 90 means the rights could not be dropped, 97 bad_alloc and 98 another exception.
int in_child(const std::function<int()>& body, ChildOptions options) {
    // Otherwise the child would inherit unwritten output and could print it a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (options.alarm_seconds) alarm(options.alarm_seconds);
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (options.as_nobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        int code = 99;
        try {
            code = body();
        } catch (const std::bad_alloc&) { code = 97; } catch (...) {
            code = 98;
        }
        // Ends the child without the parent's exit handlers or static destructors, which would
        // otherwise run twice.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

#endif

}  // namespace kel::test
