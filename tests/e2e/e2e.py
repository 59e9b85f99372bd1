#!/usr/bin/env python3
"""The real game in a real terminal: each scenario starts build/kelvoran in
a detached tmux session, types keys as a player does, reads the screen back
(characters and colours) and checks the exit code and the files left.

    e2e.py --binary build/kelvoran --data data SCENARIO
    e2e.py --list

Every scenario runs in a scratch directory holding the shipped data files
(plus small pictures of its own where a file is not shipped), on a tmux
server of its own, so scenarios can run side by side.  After every game
the terminal must be usable again: normal screen, cursor visible, echo and
line editing on, the shell answering.

Exit status: 0 passed, 1 failed, 77 skipped (no tmux).
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import scenario_driver  # noqa: E402
from scenario_driver import SKIP, Failure, check  # noqa: E402,F401

TIMEOUT = 10.0          # the longest wait for a screen or an exit
KEY_GAP = 0.12          # between two keys, as a person types

# The nearest xterm-256 colours of the VGA palette, worked out by hand from
# the cube levels 0 95 135 175 215 255 and the grey ramp 8 + 10n.
XTERM = {"black": 16, "blue": 19, "green": 34, "light_grey": 248, "dark_grey": 240,
         "white": 231}
# ANSI colour numbers of the PC colours on an eight-colour terminal.
ANSI = {"black": 0, "blue": 4, "green": 2, "light_grey": 7}


def cp866(text):
    return text.encode("cp866")


# ---------------------------------------------------------------- terminal


def parse_sgr(params, state):
    """Applies one SGR sequence's parameters to the rendition state."""
    nums = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(nums):
        n = nums[i]
        if n == 0:
            state.update(fg=None, bg=None, bold=False, blink=False, reverse=False)
        elif n == 1:
            state["bold"] = True
        elif n == 5:
            state["blink"] = True
        elif n == 7:
            state["reverse"] = True
        elif n == 22:
            state["bold"] = False
        elif n == 25:
            state["blink"] = False
        elif n == 27:
            state["reverse"] = False
        elif 30 <= n <= 37:
            state["fg"] = n - 30
        elif 40 <= n <= 47:
            state["bg"] = n - 40
        elif 90 <= n <= 97:
            state["fg"] = n - 90 + 8
        elif 100 <= n <= 107:
            state["bg"] = n - 100 + 8
        elif n == 39:
            state["fg"] = None
        elif n == 49:
            state["bg"] = None
        elif n in (38, 48) and i + 2 < len(nums) and nums[i + 1] == 5:
            state["fg" if n == 38 else "bg"] = nums[i + 2]
            i += 2
        i += 1


class Terminal:
    """One tmux server with one session in which a shell runs the game."""

    counter = 0

    def __init__(self, workdir, command, cols=80, rows=25, term=None, env=None):
        Terminal.counter += 1
        # The server's socket lives in the scratch directory and goes with it.
        self.socket = os.path.join(workdir, ".tmux-%d" % Terminal.counter)
        self.workdir = workdir
        # Several games may share the folder: each terminal its own files.
        n = Terminal.counter
        self.exit_file = os.path.join(workdir, "exitcode-%d" % n)
        self.stty_file = os.path.join(workdir, "stty-%d.out" % n)
        self.status_file = os.path.join(workdir, "status-%d" % n)
        for f in (self.exit_file, self.stty_file):
            if os.path.exists(f):
                os.unlink(f)
        conf = os.path.join(workdir, ".tmux.conf")
        with open(conf, "w") as f:
            f.write('set -g default-terminal "%s"\n' % (term or best_terminal_type()))
            f.write("set -g status off\nset -g escape-time 0\nset -g history-limit 100\n")
        self.conf = conf
        # The game runs in a shell that records its exit code and the
        # terminal modes it left, then stays for the checks afterwards.
        # Ctrl-C reaches the whole foreground group: the shell traps it (a
        # trapped signal is not inherited, so the game gets it as usual) to
        # live on after the game.
        # No core files from the signals that dump one by default.
        script = ("ulimit -c 0; trap : INT; %s; echo $? > %s; stty -a > %s; echo GAME-OVER; "
                  "trap - INT; PS1='shell$ ' exec sh"
                  % (command.replace("{status}", self.status_file), os.path.basename(self.exit_file),
                     os.path.basename(self.stty_file)))
        env_args = []
        for k, v in (env or {}).items():
            env_args += ["-e", "%s=%s" % (k, v)]
        self.tmux("-f", conf, "new-session", "-d", "-x", str(cols), "-y", str(rows),
                  "-s", "game", "-c", workdir, *env_args, "sh", "-c", script)

    def tmux(self, *args, check_rc=True):
        r = subprocess.run(["tmux", "-S", self.socket] + list(args),
                           capture_output=True, text=True)
        if check_rc and r.returncode != 0:
            raise Failure("tmux %s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def close(self):
        self.tmux("kill-server", check_rc=False)

    # keys
    def keys(self, *names):
        """Named keys (Enter, Escape, F1, C-c), one after another."""
        for name in names:
            self.tmux("send-keys", "-t", "game", name)
            time.sleep(KEY_GAP)

    def type(self, text):
        """Text typed key by key (UTF-8 for the Cyrillic letters)."""
        for ch in text:
            self.tmux("send-keys", "-t", "game", "-l", ch)
            time.sleep(KEY_GAP)

    def resize(self, cols, rows):
        self.tmux("resize-window", "-t", "game", "-x", str(cols), "-y", str(rows))

    # screen
    def lines(self):
        return self.tmux("capture-pane", "-p", "-N", "-t", "game").split("\n")

    def text(self):
        return "\n".join(l.rstrip() for l in self.lines()).rstrip("\n")

    def row(self, r):
        ls = self.lines()
        return ls[r - 1] if r - 1 < len(ls) else ""

    def at(self, col, row, length):
        return self.row(row)[col - 1:col - 1 + length]

    def cells(self):
        """The screen as rows of (character, rendition) with colours."""
        out = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "game")
        state = dict(fg=None, bg=None, bold=False, blink=False, reverse=False)
        grid = []
        for line in out.split("\n"):
            row = []
            i = 0
            while i < len(line):
                if line[i] == "\x1b":
                    m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
                    if m:
                        parse_sgr(m.group(1), state)
                        i += m.end()
                        continue
                    m = re.match(r"\x1b\[[0-9;?]*[A-Za-z]", line[i:])
                    i += m.end() if m else 1
                    continue
                row.append((line[i], dict(state)))
                i += 1
            grid.append(row)
        return grid

    def cell(self, col, row):
        grid = self.cells()
        return grid[row - 1][col - 1]

    def display(self, fmt):
        return self.tmux("display-message", "-p", "-t", "game", fmt).strip()

    def wait_for(self, what, timeout=TIMEOUT):
        """Waits until the screen holds a text (or a test on the screen holds)."""
        test = what if callable(what) else (lambda: what in self.text())
        end = time.time() + timeout
        while time.time() < end:
            if test():
                return
            time.sleep(0.05)
        raise Failure("the screen never showed %r\n--- screen ---\n%s" % (what, self.text()))

    def game_pid(self):
        """The game under the pane's shell (directly, or under the wrapper
        that reports how it ended)."""
        pane = int(self.display("#{pane_pid}"))
        end = time.time() + TIMEOUT
        while time.time() < end:
            parents, names = {}, {}
            for d in os.listdir("/proc"):
                if not d.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % d) as f:
                        stat = f.read()
                except OSError:
                    continue
                names[int(d)] = stat[stat.index("(") + 1:stat.rindex(")")]
                parents[int(d)] = int(stat[stat.rindex(")") + 2:].split()[1])
            for pid, comm in names.items():
                if comm != "kelvoran":
                    continue
                up = parents.get(pid)
                if up == pane or parents.get(up) == pane:
                    return pid
            time.sleep(0.05)
        raise Failure("no game process under the pane")

    def ended_by(self):
        """How the game ended, as its parent saw it: "signal N" or "exit N"
        (for games started with report=True)."""
        self.exit_code()
        with open(self.status_file) as f:
            return f.read().strip()

    def exit_code(self, timeout=TIMEOUT):
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(self.exit_file):
                with open(self.exit_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.05)
        raise Failure("the game did not end\n--- screen ---\n" + self.text())

    def check_usable(self):
        """After the game: the terminal is back as the shell needs it."""
        self.wait_for("GAME-OVER")
        check(self.display("#{alternate_on}") == "0", "the alternate screen is still on", self)
        check(self.display("#{cursor_flag}") == "1", "the cursor is still hidden", self)
        with open(self.stty_file) as f:
            modes = f.read().split()
        for mode in ("echo", "icanon", "icrnl", "isig"):
            check(mode in modes and "-" + mode not in modes,
                  "terminal mode %s not restored: %s" % (mode, " ".join(modes)))
        # The shell answers, and what is typed is echoed.
        self.tmux("send-keys", "-t", "game", "-l", "echo typed-$((6*7))")
        self.keys("Enter")
        self.wait_for("typed-42")
        check("echo typed-$((6*7))" in self.text(), "typed characters are not echoed", self)


def best_terminal_type():
    for t in ("tmux-256color", "screen-256color", "xterm-256color"):
        if subprocess.run(["infocmp", t], capture_output=True).returncode == 0:
            return t
    return "screen"


# ---------------------------------------------------------------- set-up


def write_cp866(path, lines):
    with open(path, "wb") as f:
        for line in lines:
            f.write(cp866(line) + b"\r\n")


def write_easy_scores(path):
    """A hall of fame that a new game's 20 people enter at place 10. The
    shipped one asks for a good reign, and the scenarios that type a name
    play short ones."""
    counts = [300, 250, 200, 150, 120, 100, 80, 60, 40, 10]
    lines = []
    for i, people in enumerate(counts, 1):
        lines += ["Правитель %d" % i, "(Поселок    )" if people > 55 else "(Деревня    )", str(people)]
    write_cp866(path, lines)


class Game:
    """A scratch directory with the data files, and the game runs in it."""

    def __init__(self, args):
        self.binary = os.path.abspath(args.binary)
        self.data = os.path.abspath(args.data)
        self.dir = tempfile.mkdtemp(prefix="kelvoran-e2e-")
        for name in os.listdir(args.data):
            src = os.path.join(args.data, name)
            if os.path.isfile(src):
                shutil.copy(src, self.dir)
        self.terms = []

    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self, cols=80, rows=25, term=None, env=None, command=None, report=False):
        # A UTF-8 locale unless a scenario asks for another, whatever the
        # machine running the tests has.
        env = env if env is not None else {"LC_ALL": "C.UTF-8"}
        command = command or self.binary
        if report:
            # Under a parent that records whether a signal ended the game.
            command = "%s %s --wait-status {status} %s" % (
                sys.executable, os.path.abspath(__file__), command)
        t = Terminal(self.dir, command, cols, rows, term, env)
        self.terms.append(t)
        return t

    def picture_line(self, name, n):
        """Line n of a shipped picture as the screen shows it."""
        with open(self.path(name), "rb") as f:
            lines = f.read().split(b"\r\n")
        return lines[n - 1].decode("cp866") if n - 1 < len(lines) else ""

    def leftovers(self):
        return [n for n in os.listdir(self.dir) if ".tmp" in n]

    def close(self):
        for t in self.terms:
            t.close()
        shutil.rmtree(self.dir, ignore_errors=True)


# Steps of the game shared by the scenarios.

def at_title(t, game):
    first = game.picture_line("kelvoran.asc", 1).rstrip()
    t.wait_for(lambda: t.row(1).rstrip() == first)


def to_load_offer(t, game):
    at_title(t, game)
    t.keys("Space")
    t.wait_for("ранее сохраненную игру?")


def to_winter_menu(t, game):
    to_load_offer(t, game)
    t.keys("0")
    t.wait_for("ESC - Выход из игры")


def ends_with(t, code, why):
    """The game ends with the code and leaves the terminal usable."""
    check(t.exit_code() == code, why, t)
    t.check_usable()


def to_save_field(t):
    """From the winter menu: quit, and yes, to the save name field."""
    t.keys("Escape")
    t.wait_for("Стопудово хочешь выйти?")
    t.keys("1")
    t.wait_for("для сохранения игры:")


def said_after_the_game(t, line):
    """The restored terminal shows the line, whole, on a row of its own
    above the shell's."""
    t.wait_for("GAME-OVER")
    rows = [r.rstrip() for r in t.lines()]
    check(line in rows and rows.index(line) < rows.index("GAME-OVER"),
          "the terminal does not say %r after the game" % line, t)


def quit_and_save(t, name):
    to_save_field(t)
    t.type(name)
    t.keys("Enter")


def into_hall_of_fame(t, name):
    """The ruler's name typed when the hall of fame asks for it, then the list."""
    t.wait_for(lambda: t.at(27, 11, 1) in ("/", "-", "\\", "|"))
    t.type(name)
    t.keys("Enter")
    t.wait_for("=Лучшие правители=")


def to_intelligence_report(t):
    """From the winter menu: F1, then the report on both crowds."""
    t.keys("F1")
    t.wait_for("1 - Разведданные")
    t.keys("1")
    t.wait_for("Наша тусовка:")


def write_save(path, year=1, season=1, people=20, weed=30, land=30, bottles=0):
    values = [year, season, 0, 0, 0, 0, 0, 0, 0, people, weed, land, bottles, 0, 0,
              35, 60, 200, 50, 0, 0]
    with open(path, "wb") as f:
        f.write(b"".join(b"%d\r\n" % v for v in values))


def to_load_field(t, game):
    to_load_offer(t, game)
    t.keys("1")
    t.wait_for("сохраненной игры:")


def load_game(t, game, name):
    to_load_field(t, game)
    t.type(name)
    t.keys("Enter")


def to_snowfall(t, game):
    """A game saved in the winter of year 2 opens with the New Year."""
    write_save(game.path("year2.sav"), year=2)
    load_game(t, game, "year2")
    t.wait_for("Закончился 1 год вашего правления.")


def flakes(t):
    return [(c, r) for r, row in enumerate(t.cells(), 1) for c, (ch, look) in enumerate(row, 1)
            if ch in "∙·" and look["fg"] == XTERM["white"]]


def read_save(path):
    with open(path, "rb") as f:
        data = f.read()
    check(data.endswith(b"\r\n"), "the save does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    check(len(lines) == 21, "the save has %d lines, not 21" % len(lines))
    return [int(l) for l in lines]


# ---------------------------------------------------------------- scenarios

SCENARIOS = {}


def scenario(fn):
    SCENARIOS[fn.__name__] = fn
    return fn


@scenario
def title_and_esc_at_load_offer(game):
    t = game.start()
    at_title(t, game)
    check(t.display("#{alternate_on}") == "1", "the game does not use the alternate screen", t)
    check(t.display("#{cursor_flag}") == "0", "the cursor shows while the game runs", t)
    # The title in green on black, as the VGA shows it.
    ch, look = t.cell(1, 1)
    check((look["fg"], look["bg"]) == (XTERM["green"], XTERM["black"]),
          "title colours %r" % look, t)
    t.keys("Space")
    t.wait_for("ранее сохраненную игру?")
    check(t.at(48, 10, 16) == "Хотите загрузить", "load offer misplaced", t)
    ch, look = t.cell(48, 10)
    check((look["fg"], look["bg"]) == (XTERM["dark_grey"], XTERM["light_grey"]),
          "load offer colours %r" % look, t)
    t.keys("Escape")
    ends_with(t, 0, "Esc at the load offer must end with 0")
    check(not any(n.endswith(".sav") for n in os.listdir(game.dir)), "something was saved")


@scenario
def winter_menu_and_info_report(game):
    t = game.start()
    to_winter_menu(t, game)
    check(t.at(40, 6, 18) == "F1 - Посмотреть...", "winter menu misplaced", t)
    ch, look = t.cell(40, 6)
    check((look["fg"], look["bg"]) == (XTERM["blue"], XTERM["light_grey"]),
          "winter menu colours %r" % look, t)
    to_intelligence_report(t)
    screen = t.text()
    for text in ("Людей - 20чел.", "Земли - 30га.", "Травки - 30т.", "Валюты - 0 бутылок"):
        check(text in screen, "the report lacks %r" % text, t)
    t.keys("Space")
    t.wait_for("2 - Дополнительные расходы")
    t.keys("0")
    t.wait_for("ESC - Выход из игры")
    quit_and_save(t, "f1")
    ends_with(t, 0, "saving must end with 0")


@scenario
def save_and_load_round_trip(game):
    t = game.start()
    to_winter_menu(t, game)
    quit_and_save(t, "игра1")
    ends_with(t, 0, "saving must end with 0")
    said_after_the_game(t, "Игра сохранена в файл " + os.path.realpath(game.path("игра1.sav")))
    # A Cyrillic name becomes a UTF-8 file name.
    save = game.path("игра1.sav")
    check(os.path.exists(save), "no save file: %s" % os.listdir(game.dir))
    values = read_save(save)
    check(values[0:2] == [1, 1], "year and season saved as %r" % values[0:2])
    check(values[9:13] == [20, 30, 30, 0], "people, weed, land, bottles saved as %r" % values[9:13])
    # Change two numbers, so that the screen shows that the file was read.
    values[9], values[12] = 777, 4242
    with open(save, "wb") as f:
        f.write(b"".join(b"%d\r\n" % v for v in values))

    t = game.start()
    load_game(t, game, "игра1")
    t.wait_for("ESC - Выход из игры")
    to_intelligence_report(t)
    check("Людей - 777чел." in t.text() and "Валюты - 4242 бутылок" in t.text(),
          "the loaded game is not the one saved", t)
    t.keys("Space")
    t.wait_for("1 - Разведданные")
    t.keys("0")
    t.wait_for("ESC - Выход из игры")
    quit_and_save(t, "игра2")
    ends_with(t, 0, "saving must end with 0")
    again = read_save(game.path("игра2.sav"))
    check(again[9] == 777 and again[12] == 4242, "the loaded game saved as %r" % again)


@scenario
def english_edition_from_the_locale(game):
    # An English locale and no --lang: the English edition, its data where
    # --data says; no hall of fame yet in the game's folder, so the first is
    # the one the English edition ships.
    os.remove(game.path("scores"))
    command = "%s --data %s" % (game.binary, shlex.quote(game.data))
    t = game.start(cols=60, rows=20, env={"LC_ALL": "", "LC_MESSAGES": "", "LANG": "en_GB.UTF-8"}, command=command)
    t.wait_for("80x25")
    check("Terminal must be at least 80x25" in t.text() and not re.search("[\u0400-\u04ff]", t.text()),
          "the small terminal's message is not in English alone", t)
    t.resize(80, 25)
    with open(os.path.join(game.data, "en", "kelvoran.asc"), "rb") as f:
        first = f.read().split(b"\r\n")[0].decode("cp866").rstrip()
    t.wait_for(lambda: t.row(1).rstrip() == first)
    t.keys("Space")
    t.wait_for("previously saved game?")
    check(t.at(48, 10, 14) == "Want to load a", "load offer misplaced", t)
    t.keys("0")
    t.wait_for("ESC - Quit the game")
    ch, look = t.cell(40, 6)
    check((look["fg"], look["bg"]) == (XTERM["blue"], XTERM["light_grey"]), "winter menu colours %r" % look, t)
    t.keys("F1")
    t.wait_for("1 - Intelligence")
    t.keys("1")
    t.wait_for("Our crowd:")
    for text in ("Pop. - 20 people", "Land - 30ha", "Weed - 30t", "Cash - 0 bottles"):
        check(text in t.text(), "the report lacks %r" % text, t)
    t.keys("Space")
    t.wait_for("1 - Intelligence")
    t.keys("0")
    t.wait_for("ESC - Quit the game")
    t.keys("Escape")
    t.wait_for("Quit? Like, for real?")
    t.keys("1")
    t.wait_for("to save the game:")
    t.keys("Enter")  # no name: the reign goes to the hall of fame
    t.wait_for("=Greatest Rulers=")
    check(not re.search("[\u0400-\u04ff]", t.text()), "Cyrillic on an English screen", t)
    # 20 people enter no list: the English edition's own is shown as shipped.
    with open(os.path.join(game.data, "en", "scores"), "rb") as f:
        first_ruler = f.read().split(b"\r\n")[0].decode("cp866")
    check(t.at(16, 9, len(first_ruler)) == first_ruler, "the list is not the English edition's", t)
    t.keys("Space")
    ends_with(t, 0, "the English hall of fame must end with 0")
    check(not os.path.exists(game.path("scores")), "a hall of fame no ruler entered was written")


@scenario
def hall_of_fame_cyrillic_name(game):
    records = [("Иван Грозный", "(Империя)", 500), ("Пётр", "(Город)", 100),
               ("Лжедмитрий", "(Деревня)", 10)] + [("", "", 0)] * 7
    lines = []
    for name, status, people in records:
        lines += [name, status, str(people)]
    write_cp866(game.path("scores"), lines)

    # Wide enough for the lines after the game, which name full paths.
    t = game.start(cols=200)
    to_winter_menu(t, game)
    to_save_field(t)
    t.keys("Enter")  # no name: the reign goes to the hall of fame
    into_hall_of_fame(t, "Вася")
    check(t.at(16, 11, 4) == "Вася" and t.at(16, 12, 10) == "Лжедмитрий",
          "the new ruler is not third", t)
    t.keys("Space")
    ends_with(t, 0, "the hall of fame must end with 0")
    said_after_the_game(t, "Ваше место в зале славы: 3")
    # The reign entered the hall: the end names the command that sends its
    # recording to the world hall of fame.
    rows = [r.rstrip() for r in t.lines()]
    check("Отправить правление в мировой зал славы:" in rows, "no line on sending the reign", t)
    sent = [re.match(r"^  kelvoran-hall send (\S+\.rec) --to URL$", r) for r in rows]
    sent = [m.group(1) for m in sent if m]
    check(len(sent) == 1 and os.path.isfile(os.path.join(game.path(""), sent[0])),
          "the send command names no recording of the reign: %r" % sent, t)
    with open(game.path("scores"), "rb") as f:
        stored = f.read().split(b"\r\n")
    check(stored[6] == cp866("Вася"), "scores holds %r where the name belongs" % stored[6])
    check(stored[7] == cp866("(Деревня    )") and stored[8] == b"20",
          "scores holds %r for the new ruler" % stored[7:9])
    check(stored[9] == cp866("Лжедмитрий"), "the old third is not fourth: %r" % stored[9])
    check(not game.leftovers(), "temporary files left: %r" % game.leftovers())


# What each edition says where the scenarios below look: the Russian
# texts, and each other edition's from its catalogue (po/LANG.po), so a
# reworded translation needs no change here.
RUSSIAN_TEXTS = {
    "load": "ранее сохраненную игру?", "winter": "ESC - Выход из игры",
    "feeding": "? Сколько конопли отдать народу ?", "too_little": "Мало хавчика. Народ не одобрит!",
    "quit": "Стопудово хочешь выйти?", "save": "для сохранения игры:", "hall": "=Лучшие правители=   [людей]  [статус]",
    "left_unsaved": "Правление окончено без сохранения и без зала славы.",
    "place": "Ваше место в зале славы: ", "recorded": "Партия записана в файл ",
    "watch": "Посмотреть её: ",
}
EDITIONS = ("ru", "en")


def catalogue(lang):
    """The translations of po/LANG.po, by their Russian text (one-line
    texts, as these are)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "po", lang + ".po")
    with open(path, encoding="utf-8") as f:
        pairs = re.findall(r'^msgid "(.*)"\nmsgstr "(.*)"$', f.read(), re.M)
    return {k: v.replace('\\"', '"') for k, v in pairs}


def edition_texts(lang):
    if lang == "ru":
        return dict(RUSSIAN_TEXTS)
    translated = catalogue(lang)
    texts = {k: translated.get(v, v) for k, v in RUSSIAN_TEXTS.items()}
    check(all(texts[k] != v for k, v in RUSSIAN_TEXTS.items()),
          "po/%s.po lacks one of %r" % (lang, RUSSIAN_TEXTS))
    return texts


def start_in_edition(game, lang):
    """The game in the edition, with its data where --data says (the
    English edition's in en/), in a terminal wide enough for the lines said
    after it to stand unbroken; at the winter menu of a new game."""
    command = "%s --lang %s --data %s" % (game.binary, lang, shlex.quote(game.data))
    t = game.start(cols=220, command=command)
    texts = edition_texts(lang)
    t.wait_for(lambda: t.row(1).strip() != "")
    t.keys("Space")
    t.wait_for(texts["load"])
    t.keys("0")
    t.wait_for(texts["winter"])
    return t, texts


def recording_said(t, game, texts):
    """The lines naming the reign's recording and the command that watches
    it: the file is the one the game folder holds, and the command, run
    from another folder with --verify in place of --replay, replays it
    exactly."""
    rows = [r.rstrip() for r in t.lines()]
    recorded = [r[len(texts["recorded"]):] for r in rows if r.startswith(texts["recorded"])]
    watch = [r[len(texts["watch"]):] for r in rows if r.startswith(texts["watch"])]
    check(len(recorded) == 1 and len(watch) == 1, "the recording is not named once after the game", t)
    names = os.listdir(game.path("replays"))
    check(recorded[0] == os.path.join(game.dir, "replays", names[0]) and len(names) == 1,
          "the recording named is %r, the folder holds %r" % (recorded[0], names), t)
    words = shlex.split(watch[0])
    check(words[-2:] == ["--replay", recorded[0]], "the command %r does not play the recording" % watch[0], t)
    words[-2] = "--verify"
    r = subprocess.run(words, cwd="/", capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, "the command said, run from /, gives %d: %s%s" % (r.returncode, r.stdout, r.stderr))


def esc_at_a_question_is_said(lang):
    """Esc at the question of a short ration ends the reign with its season
    (the winter of year 1 asks nothing else): the terminal then says that
    nothing was saved and nothing entered the hall of fame, and where the
    reign was recorded."""
    def run(game):
        t, texts = start_in_edition(game, lang)
        t.keys("Space")
        t.wait_for(texts["feeding"])
        t.type("0")
        t.keys("Enter")
        t.wait_for(texts["too_little"])
        t.keys("Escape")
        t.wait_for(lambda: texts["feeding"] in t.text() and texts["too_little"] not in t.text())
        t.type("20")
        t.keys("Enter")
        ends_with(t, 0, "the reign left by Esc must end with 0")
        said_after_the_game(t, texts["left_unsaved"])
        check(not any(n.endswith(".sav") for n in os.listdir(game.dir)), "something was saved")
        recording_said(t, game, texts)
    return run


def hall_of_fame_is_said(lang):
    """A reign quit into the hall of fame: its place is said, then where it
    was recorded and how to watch it."""
    def run(game):
        write_easy_scores(game.path("scores"))
        t, texts = start_in_edition(game, lang)
        t.keys("Escape")
        t.wait_for(texts["quit"])
        t.keys("1")
        t.wait_for(texts["save"])
        t.keys("Enter")
        t.wait_for(lambda: t.at(27, 11, 1) in ("/", "-", "\\", "|"))
        t.type("Ruler")
        t.keys("Enter")
        t.wait_for(texts["hall"])
        t.keys("Space")
        ends_with(t, 0, "the hall of fame must end with 0")
        said_after_the_game(t, texts["place"] + "10")
        rows = [r.rstrip() for r in t.lines()]
        check(texts["left_unsaved"] not in rows, "a reign in the hall of fame is said to have kept nothing", t)
        recording_said(t, game, texts)
    return run


for _lang in EDITIONS:
    SCENARIOS["esc_at_a_question_said_" + _lang] = esc_at_a_question_is_said(_lang)
    SCENARIOS["hall_of_fame_said_with_its_recording_" + _lang] = hall_of_fame_is_said(_lang)


@scenario
def missing_picture_runtime_error(game):
    os.unlink(game.path("main.asc"))
    t = game.start()
    to_load_offer(t, game)
    t.keys("0")
    check(t.exit_code() == 2, "a missing picture must end with 2", t)
    t.wait_for(lambda: re.search(r"Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\.", t.text()))
    t.check_usable()


@scenario
def new_year_snowfall(game):
    t = game.start()
    to_snowfall(t, game)
    # The snow falls while the game waits: white flakes appear and move.
    t.wait_for(lambda: len(flakes(t)) >= 5)
    first = flakes(t)
    t.wait_for(lambda: flakes(t) != first)
    # Hidden by a small terminal the game stops; grown again it goes on.
    t.resize(80, 24)
    t.wait_for("Terminal must be at least 80x25")
    t.resize(80, 25)
    t.wait_for("Закончился 1 год вашего правления.")
    later = flakes(t)
    t.wait_for(lambda: flakes(t) != later)
    t.keys("Space")
    t.wait_for("ESC - Выход из игры")
    quit_and_save(t, "after")
    ends_with(t, 0, "saving must end with 0")


class Player:
    """Plays a new game as a careful ruler: feeds everybody, sows the most
    that can be sown, trades no land, and presses a key at every notice.
    It recognises each screen by its texts and notes the ones it passed."""

    def __init__(self, t):
        self.t = t
        self.seen = []
        self.years_ended = []

    def number_after(self, col, row, unit):
        m = re.match(r"\s*(-?\d+)" + unit, self.t.row(row)[col - 1:])
        check(m, "no number at (%d,%d)" % (col, row), self.t)
        return int(m.group(1))

    def act(self, text):
        """One answer to the screen that is shown; returns what it was."""
        t = self.t
        # Snowflakes may sit in the blanks between the New Year's words.
        text = text.replace("∙", " ").replace("·", " ")
        if "Закончился " in text:
            year = int(re.search(r"Закончился (-?\d+) год", text).group(1))
            if year not in self.years_ended:
                self.years_ended.append(year)
            t.keys("Space")
            return "new year"
        if "ESC - Выход из игры" in text:
            t.keys("Space")
            return "winter menu"
        if "Продолжить? [1]-Да / [0]-Нет" in text:
            t.keys("1")
            return "feeding warning"
        if "Пожрать не найдется" in text:
            t.keys("0")
            return "ask the neighbours"
        if "? Сколько конопли отдать народу ?" in text:
            people = self.number_after(57, 3, "чел")
            weed = self.number_after(56, 6, "т")
            t.type(str(max(0, min(people, weed))))
            t.keys("Enter")
            return "feeding"
        if "! Не хватает" in text or "! Столько хемпа" in text:
            t.keys("Space")
            return "sowing refused"
        if "? Cколько конопли посеять ?" in text:
            weed = self.number_after(4, 3, "т")
            people = int(re.search(r"нефиг делать - (-?\d+)чел", text).group(1))
            free = self.number_after(4, 9, "га")
            t.type(str(max(0, min(weed, people, free))))
            t.keys("Enter")
            return "sowing"
        if "[1]-купить / [2]-продать" in text:
            t.keys("0")
            return "land market"
        if "Собрано " in text:
            t.keys("Space")
            return "harvest"
        if "Прирост населения" in text or "Умерло" in text or "От голода" in text:
            t.keys("Space")
            return "population"
        if "сожрал крыс" in text or "залез крыс" in text:
            t.keys("Space")
            return "rats"
        return None

    def play_until(self, done, limit=200):
        t = self.t
        for _ in range(limit):
            if done():
                return
            text = t.text()
            what = self.act(text)
            if what is None:
                time.sleep(0.1)
                continue
            self.seen.append(what)
            # The next screen, or the same one drawn again after a refusal
            # (a loaded machine may take its time to draw it).
            end = time.time() + 5.0
            while time.time() < end and t.text() == text:
                time.sleep(0.03)
            time.sleep(0.15)
        raise Failure("the player got stuck after %r\n--- screen ---\n%s" % (self.seen[-5:], t.text()))


@scenario
def first_three_years(game):
    """A new game played from year 1 to the end of year 3 through every
    screen of the farming year, then quit into the hall of fame."""
    write_easy_scores(game.path("scores"))
    t = game.start()
    to_load_offer(t, game)
    t.keys("0")
    p = Player(t)
    p.play_until(lambda: 3 in p.years_ended and "ESC - Выход из игры" in t.text())
    check(p.years_ended == [1, 2, 3], "the New Year came for years %r" % p.years_ended, t)
    for screen, times in (("winter menu", 3), ("feeding", 3), ("sowing", 3), ("harvest", 3),
                          ("population", 3), ("land market", 2), ("new year", 3)):
        check(p.seen.count(screen) >= times, "%s seen %d times, not %d: %r"
              % (screen, p.seen.count(screen), times, p.seen), t)
    to_save_field(t)
    t.keys("Enter")
    into_hall_of_fame(t, "Фермер")
    check("Фермер" in t.text(), "the ruler is not in the list", t)
    t.keys("Space")
    ends_with(t, 0, "the hall of fame must end with 0")


@scenario
def no_food_is_an_overthrow(game):
    """Giving the people nothing to eat ends the reign in the autumn, and the
    starved first reign's 20 people do not enter the shipped hall of fame:
    no name is asked for and the list is left as it was."""
    with open(game.path("scores"), "rb") as f:
        shipped = f.read()
    first = shipped.split(b"\r\n")[0].decode("cp866")
    t = game.start()
    to_winter_menu(t, game)
    t.keys("Space")
    t.wait_for("? Сколько конопли отдать народу ?")
    t.type("0")
    t.keys("Enter")
    t.wait_for("Мало хавчика. Народ не одобрит!")
    t.keys("1")
    t.wait_for("Пожрать не найдется")
    t.keys("0")
    t.wait_for("? Cколько конопли посеять ?")
    t.type("0")
    t.keys("Enter")
    t.wait_for("Собрано 0т. дури")
    t.keys("Space")
    t.wait_for("Вас свергли. Конец игры.")
    t.keys("Space")
    t.wait_for("=Лучшие правители=")
    check(t.at(16, 9, len(first)) == first, "the shipped list's first ruler is not on top", t)
    t.keys("Space")
    ends_with(t, 0, "the overthrow must end with 0")
    said_after_the_game(t, "В зал славы вы не попали.")
    with open(game.path("scores"), "rb") as f:
        check(f.read() == shipped, "the hall of fame was rewritten for a reign that did not enter it")


@scenario
def missing_ansi_picture(game):
    os.unlink(game.path("new_year.ans"))
    write_save(game.path("year2.sav"), year=2)
    t = game.start()
    load_game(t, game, "year2")
    t.wait_for("Ошибка открытия файла new_year.ans")
    t.keys("Space")
    ends_with(t, 2, "a missing ANSI picture must end with 2")


@scenario
def spinner_sends_only_changed_cells(game):
    t = game.start()
    to_load_field(t, game)
    # About 22 spinner steps a second, each changing one cell: a few dozen
    # bytes a step. The whole page would be some 6000 bytes a step.
    out = game.path("pane-output")
    t.tmux("pipe-pane", "-O", "-t", "game", "cat > '%s'" % out)
    time.sleep(1.0)
    t.tmux("pipe-pane", "-t", "game")
    time.sleep(0.2)
    size = os.path.getsize(out)
    check(0 < size < 3000, "%d bytes sent in a second of spinning" % size, t)
    t.keys("C-c")
    ends_with(t, 130, "Ctrl-C must end with 130")


@scenario
def larger_terminal(game):
    t = game.start(cols=100, rows=30)
    to_load_offer(t, game)
    check(t.at(48, 10, 16) == "Хотите загрузить", "the page is not at the top left", t)
    lines = t.lines()
    check(all(l.strip() == "" for l in lines[25:30]), "rows below the page are not blank", t)
    check(all(l[80:].strip() == "" for l in lines[:25]), "columns right of the page are not blank", t)
    t.keys("Escape")
    ends_with(t, 0, "Esc at the load offer must end with 0")


@scenario
def smaller_terminal_then_resized(game):
    t = game.start(cols=60, rows=20)
    t.wait_for("80x25")
    check("Нужен терминал" in t.text() and "Terminal must be at least 80x25" in t.text(),
          "no clear message on a small terminal", t)
    # The game waits while it cannot be seen: this key is not taken.
    t.keys("Space")
    t.resize(80, 25)
    at_title(t, game)
    time.sleep(0.3)
    check("ранее сохраненную" not in t.text(), "a key typed unseen was taken", t)
    t.keys("Space")
    t.wait_for("ранее сохраненную игру?")
    # Shrunk while waiting, and grown again: the page comes back.
    t.resize(79, 25)
    t.wait_for("Terminal must be at least 80x25")
    # In the terminal's own colours, not in those the page left behind.
    row = next(r for r in t.cells() if "".join(ch for ch, _ in r).find("Terminal must") >= 0)
    at = "".join(ch for ch, _ in row).find("Terminal must")
    check(row[at][1] == dict(fg=None, bg=None, bold=False, blink=False, reverse=False),
          "the size message is shown as %r" % row[at][1], t)
    t.resize(80, 25)
    t.wait_for("ранее сохраненную игру?")
    check(t.at(48, 10, 16) == "Хотите загрузить", "the page did not come back whole", t)
    t.keys("Escape")
    ends_with(t, 0, "Esc at the load offer must end with 0")


@scenario
def c_locale_eight_colours(game):
    # A locale without UTF-8 and a terminal with eight colours: the
    # Cyrillic texts still show, and bright colours come out bold.
    t = game.start(term="screen", env={"LC_ALL": "C", "LANG": "C"})
    to_load_offer(t, game)
    check(t.at(48, 10, 16) == "Хотите загрузить", "Cyrillic lost in the C locale", t)
    ch, look = t.cell(48, 10)
    check(look["fg"] == ANSI["black"] and look["bold"] and look["bg"] == ANSI["light_grey"],
          "dark grey on light grey shown as %r" % look, t)
    t.keys("Escape")
    ends_with(t, 0, "Esc at the load offer must end with 0")


@scenario
def not_a_terminal(game):
    r = subprocess.run([game.binary], stdin=subprocess.DEVNULL, capture_output=True,
                       cwd=game.dir, timeout=TIMEOUT)
    check(r.returncode == 1, "exit code %d without a terminal" % r.returncode)
    err = r.stderr.decode()
    check(err.count("\n") == 1 and "terminal" in err, "error message %r" % err)
    check(r.stdout == b"", "output without a terminal: %r" % r.stdout)
    # Standard input a terminal, output redirected: refused too, before the
    # terminal is touched.
    t = game.start(command="%s > out.txt" % game.binary)
    check(t.exit_code() == 1, "exit code with output redirected", t)
    check(os.path.getsize(game.path("out.txt")) == 0, "the game wrote into the redirected output")
    t.check_usable()
    check("must be a terminal" in t.text(), "no message on the terminal", t)


@scenario
def unknown_terminal_type(game):
    # A type without a description, and one that cannot move its cursor
    # (the page would come out as one garbled line): both refused.
    for term, message in (("nosuchterm", 'the terminal type "nosuchterm" is not known'),
                          ("dumb", 'the terminal type "dumb" cannot move the cursor')):
        t = game.start(command="TERM=%s %s" % (term, game.binary))
        ends_with(t, 1, "exit code with the terminal type %s" % term)
        check(message in t.text(), "no clear message for %s" % term, t)


# Signals while the game waits, in a menu and in a spinning input field.
# Every signal that would end the process gives the terminal back first,
# and the game then ends by that signal: its parent sees it killed by it.

def signal_scenario(signo, where, how):
    def run(game):
        t = game.start(report=True)
        if where == "menu":
            to_winter_menu(t, game)
        elif where == "load field":
            to_load_field(t, game)
            t.type("ab")
        elif where == "snowfall":
            to_snowfall(t, game)
            t.wait_for(lambda: len(flakes(t)) >= 5)
        elif where == "save field":
            to_winter_menu(t, game)
            to_save_field(t)
            t.type("half")
        time.sleep(0.2)
        if how == "keys":
            t.keys("C-c")
        else:
            os.kill(t.game_pid(), signo)
        code = t.exit_code()
        check(code == 128 + signo, "exit code %d after signal %d" % (code, signo), t)
        check(t.ended_by() == "signal %d" % signo,
              "after signal %d the game ended by %r" % (signo, t.ended_by()), t)
        t.check_usable()
        left = [n for n in os.listdir(game.dir)
                if (n.endswith(".sav") and n != "year2.sav") or ".tmp" in n]
        check(not left, "files left after the signal: %r" % left)
    return run


for name, signo, where, how in [
        ("ctrl_c_in_menu", signal.SIGINT, "menu", "keys"),
        ("ctrl_c_in_load_field", signal.SIGINT, "load field", "keys"),
        ("ctrl_c_in_snowfall", signal.SIGINT, "snowfall", "keys"),
        ("sigterm_in_snowfall", signal.SIGTERM, "snowfall", "kill"),
        ("sighup_in_snowfall", signal.SIGHUP, "snowfall", "kill"),
        ("sigterm_in_menu", signal.SIGTERM, "menu", "kill"),
        ("sigterm_in_save_field", signal.SIGTERM, "save field", "kill"),
        ("sighup_in_menu", signal.SIGHUP, "menu", "kill"),
        ("sighup_in_load_field", signal.SIGHUP, "load field", "kill"),
        ("sigquit_in_menu", signal.SIGQUIT, "menu", "kill"),
        ("sigusr1_in_menu", signal.SIGUSR1, "menu", "kill"),
        ("sigusr2_in_load_field", signal.SIGUSR2, "load field", "kill"),
        ("sigalrm_in_snowfall", signal.SIGALRM, "snowfall", "kill"),
        ("sigpipe_in_menu", signal.SIGPIPE, "menu", "kill"),
        ("sigxcpu_in_load_field", signal.SIGXCPU, "load field", "kill"),
        ("sigvtalrm_in_menu", signal.SIGVTALRM, "menu", "kill"),
        ("sigprof_in_snowfall", signal.SIGPROF, "snowfall", "kill"),
        ("sigrtmin_in_menu", signal.SIGRTMIN, "menu", "kill"),
        ("sigsegv_in_menu", signal.SIGSEGV, "menu", "kill"),
        ("sigabrt_in_load_field", signal.SIGABRT, "load field", "kill")]:
    SCENARIOS[name] = signal_scenario(int(signo), where, how)


@scenario
def sigterm_with_output_stopped(game):
    """Ctrl-S stops the terminal's output, so the game's next frame blocks
    in its write; a SIGTERM still ends it within moments, the terminal
    given back (its output started again)."""
    t = game.start(report=True)
    to_snowfall(t, game)
    t.wait_for(lambda: len(flakes(t)) >= 5)
    t.keys("C-s")
    # The snowfall fills what the terminal holds of its output, then waits.
    time.sleep(3.0)
    started = time.time()
    os.kill(t.game_pid(), signal.SIGTERM)
    check(t.ended_by() == "signal 15", "the game ended by %r" % t.ended_by(), t)
    check(time.time() - started < 5.0, "the game took %.1f s to end" % (time.time() - started), t)
    # Had the game found its last frames room without waiting, the
    # player's Ctrl-S would still hold the shell's output: Ctrl-Q.
    t.keys("C-q")
    t.check_usable()


# Files that are no small regular file where the game reads one.

@scenario
def fifo_saved_game_then_sigterm(game):
    """A FIFO named like a saved game is refused at once; the game goes on
    and a SIGTERM still ends it."""
    os.mkfifo(game.path("fifo.sav"))
    t = game.start(report=True)
    load_game(t, game, "fifo")
    t.wait_for("! Файл есть, но не открывается")
    check(t.at(50, 17, 8).strip(" /-\\|") == "", "the name field was not cleared", t)
    os.kill(t.game_pid(), signal.SIGTERM)
    check(t.ended_by() == "signal 15", "the game ended by %r" % t.ended_by(), t)
    t.check_usable()


@scenario
def fifo_scores_at_hall_of_fame(game):
    os.unlink(game.path("scores"))
    os.mkfifo(game.path("scores"))
    t = game.start()
    to_winter_menu(t, game)
    to_save_field(t)
    t.keys("Enter")
    check(t.exit_code() == 5, "a FIFO for scores must end with 5", t)
    t.wait_for(lambda: re.search(r"Runtime error 5 at [0-9A-F]{4}:[0-9A-F]{4}\.", t.text()))
    t.check_usable()


def peak_memory_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise Failure("no VmHWM for the game")


@scenario
def huge_sparse_saved_games(game):
    """50 GB and 2 GiB of hole named like saved games: each refused at
    once as damaged, and the game stays small."""
    for name, size in (("big", 50 << 30), ("two", 2 << 30)):
        with open(game.path(name + ".sav"), "wb") as f:
            f.truncate(size)
    t = game.start()
    to_load_field(t, game)
    for name in ("big", "two"):
        t.type(name)
        started = time.time()
        t.keys("Enter")
        t.wait_for("! Файл испорчен, не читается")
        check(time.time() - started < 3.0, "%s.sav took %.1f s" % (name, time.time() - started), t)
        t.wait_for(lambda: t.at(50, 17, 8).strip() in ("", "/", "-", "\\", "|"))
        # The next try's message must be its own: the row is cleared first.
        t.tmux("send-keys", "-t", "game", "-l", "")
    kb = peak_memory_kb(t.game_pid())
    check(kb < 10 * 1024, "the game's peak memory is %d kB" % kb, t)
    t.keys("C-c")
    ends_with(t, 130, "Ctrl-C must end with 130")


@scenario
def two_games_one_folder_hall_of_fame(game):
    """Two games in one folder both at the hall of fame's name field: the
    first enters, then the second; both rulers are in "scores"."""
    write_cp866(game.path("scores"), ["Иван", "(Город)", "500", "Пётр", "(Деревня)", "10"]
                + ["", "", "0"] * 8)
    first, second = game.start(), game.start()
    for t in (first, second):
        to_winter_menu(t, game)
        to_save_field(t)
        t.keys("Enter")
        t.wait_for(lambda: t.at(27, 11, 1) in "/-\\|" and t.at(27, 11, 1) != " ")
    for t, name in ((first, "Первый"), (second, "Второй")):
        t.type(name)
        t.keys("Enter")
        t.wait_for("=Лучшие правители=")
    check(second.at(16, 10, 6) in ("Первый", "Второй") and second.at(16, 11, 6) in ("Первый", "Второй"),
          "the second game's list lacks a ruler", second)
    for t in (first, second):
        t.keys("Space")
        ends_with(t, 0, "the hall of fame must end with 0")
    with open(game.path("scores"), "rb") as f:
        stored = f.read().split(b"\r\n")
    names = stored[0:30:3]
    for name in ("Первый", "Второй", "Иван", "Пётр"):
        check(cp866(name) in names, "scores lost %s: %r" % (name, names))
    check(not game.leftovers(), "temporary files left: %r" % game.leftovers())


@scenario
def symlinked_scores_and_save(game):
    """A hall of fame and a saved game that are links into a folder shared
    by several players: the game writes through them, the links stay."""
    shared = tempfile.mkdtemp(prefix="kelvoran-e2e-shared-")
    try:
        write_easy_scores(os.path.join(shared, "scores"))
        write_save(os.path.join(shared, "slot.sav"), people=11)
        os.unlink(game.path("scores"))
        os.symlink(os.path.join(shared, "scores"), game.path("scores"))
        os.symlink(os.path.join(shared, "slot.sav"), game.path("slot.sav"))

        t = game.start()
        to_winter_menu(t, game)
        quit_and_save(t, "slot")
        ends_with(t, 0, "a save must end with 0")
        check(os.path.islink(game.path("slot.sav")), "the saved game's link was replaced by a file")
        check(read_save(os.path.join(shared, "slot.sav"))[9] == 20,
              "the shared save was not written: %r" % read_save(os.path.join(shared, "slot.sav")))

        t = game.start()
        to_winter_menu(t, game)
        to_save_field(t)
        t.keys("Enter")
        into_hall_of_fame(t, "Общий")
        t.keys("Space")
        ends_with(t, 0, "the hall of fame must end with 0")
        check(os.path.islink(game.path("scores")), "the hall of fame's link was replaced by a file")
        with open(os.path.join(shared, "scores"), "rb") as f:
            stored = f.read().split(b"\r\n")
        check(cp866("Общий") in stored[0:30:3], "the shared list lacks the ruler: %r" % stored[0:30:3])
        check(not game.leftovers(), "temporary files left: %r" % game.leftovers())
        left = [n for n in os.listdir(shared) if ".tmp" in n]
        check(not left, "temporary files left in the shared folder: %r" % left)
    finally:
        shutil.rmtree(shared, ignore_errors=True)


LOCK_MESSAGE = "Файл scores занят другой программой, ждём..."


def lock_held_scenario(then):
    """Another program holds the folder's lock when the ruler's name has
    been typed: the game says so and waits, and stays closable (SIGTERM,
    SIGHUP) throughout; once the lock is let go it enters the ruler."""
    def run(game):
        import fcntl
        write_easy_scores(game.path("scores"))
        with open(game.path("scores"), "rb") as f:
            before = f.read()
        t = game.start(report=True)
        to_winter_menu(t, game)
        to_save_field(t)
        t.keys("Enter")
        t.wait_for(lambda: t.at(27, 11, 1) in ("/", "-", "\\", "|"))
        holder = os.open(game.dir, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            t.type("Ждун")
            t.keys("Enter")
            t.wait_for(lambda: t.at(19, 7, len(LOCK_MESSAGE)) == LOCK_MESSAGE)
            time.sleep(1.0)
            check(t.at(19, 7, len(LOCK_MESSAGE)) == LOCK_MESSAGE, "the game stopped waiting", t)
            if then == "let go":
                os.close(holder)
                holder = None
                t.wait_for("=Лучшие правители=", timeout=3.0)
                t.keys("Space")
                ends_with(t, 0, "the hall of fame must end with 0")
                with open(game.path("scores"), "rb") as f:
                    names = f.read().split(b"\r\n")[0:30:3]
                check(cp866("Ждун") in names, "scores lacks the ruler: %r" % names)
            else:
                started = time.time()
                os.kill(t.game_pid(), then)
                check(t.ended_by() == "signal %d" % then, "the game ended by %r" % t.ended_by(), t)
                check(time.time() - started < 2.0, "the game took %.1f s to end" % (time.time() - started))
                t.check_usable()
                with open(game.path("scores"), "rb") as f:
                    check(f.read() == before, "scores changed though the game was ended")
        finally:
            if holder is not None:
                os.close(holder)
        check(not game.leftovers(), "temporary files left: %r" % game.leftovers())
    return run


for name, then in [("lock_held_then_let_go", "let go"),
                   ("lock_held_then_sigterm", int(signal.SIGTERM)),
                   ("lock_held_then_sighup", int(signal.SIGHUP))]:
    SCENARIOS[name] = lock_held_scenario(then)


@scenario
def paste_2000_characters(game):
    """2000 characters pasted into the 8-character name field: the keyboard
    buffer keeps 15 and drops the rest, so the game answers at once."""
    t = game.start()
    to_load_field(t, game)
    # Pasted as a terminal pastes: the whole text in one write.
    t.tmux("set-buffer", "-b", "paste", "a" * 2000)
    t.tmux("paste-buffer", "-b", "paste", "-t", "game")
    t.wait_for(lambda: t.at(50, 17, 8) == "a" * 8)
    # What the buffer kept is handled within a second (15 spinner steps).
    time.sleep(1.5)
    started = time.time()
    t.keys("Enter")
    t.wait_for("! Нет такой сохраненной игры", timeout=5.0)
    check(time.time() - started < 3.0, "Enter was answered after %.1f s" % (time.time() - started), t)
    t.keys("C-c")
    ends_with(t, 130, "Ctrl-C must end with 130")


@scenario
def save_with_no_room_for_files(game):
    """With `ulimit -f 0` the save's write fails: the game says so and asks
    again, instead of dying by SIGXFSZ with the terminal left raw."""
    # Wide enough for the recording's path on one row.
    t = game.start(cols=140, command="(ulimit -f 0; exec %s)" % game.binary)
    to_winter_menu(t, game)
    quit_and_save(t, "slot")
    t.wait_for("! Не удалось записать файл")
    check(not os.path.exists(game.path("slot.sav")), "a save was written")
    check(not game.leftovers(), "temporary files left: %r" % game.leftovers())
    t.keys("C-c")
    ends_with(t, 130, "Ctrl-C must end with 130")
    # Nor could the recording be written beyond its first bytes: said once.
    names = os.listdir(game.path("replays"))
    check(len(names) == 1, "replays/ holds %r" % names)
    said_once_after_the_game(t, "Запись партии оборвалась: не удалось дописать " +
                             os.path.realpath(game.path(os.path.join("replays", names[0]))))


def said_once_after_the_game(t, line):
    said_after_the_game(t, line)
    rows = [r.rstrip() for r in t.lines()]
    check(rows.count(line) == 1, "%r is said %d times" % (line, rows.count(line)), t)


@scenario
def reign_that_cannot_be_recorded_says_so(game):
    """A file where the recordings' folder should be: the reign is played,
    and after it the terminal says, once, that it was not recorded."""
    with open(game.path("replays"), "w") as f:
        f.write("not a folder\n")
    t = game.start()
    to_winter_menu(t, game)
    quit_and_save(t, "slot")
    ends_with(t, 0, "saving must end with 0")
    said_once_after_the_game(t, "Партия не записана: нельзя писать в папку " + os.path.realpath(game.path("replays")))


# ---------------------------------------------------------------- main


def wait_status(status_file, argv):
    """Runs the game as a child and records how it ended: "signal N" when
    a signal killed it, "exit N" otherwise. Ctrl-C and Ctrl-\\ reach the
    whole foreground group; this parent lives on (its handlers are not
    inherited by the game)."""
    for signo in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(signo, lambda *_: None)
    # restore_signals gives the game SIGPIPE and SIGXFSZ at their defaults.
    rc = subprocess.Popen(argv, restore_signals=True).wait()
    with open(status_file, "w") as f:
        f.write("signal %d\n" % -rc if rc < 0 else "exit %d\n" % rc)
    return 128 - rc if rc < 0 else rc


def run_driver(scenarios):
    """The tmux scenarios' command line (tests/scenario_driver.py)."""
    return scenario_driver.run_driver(scenarios, Game, ["tmux"])


def main():
    if len(sys.argv) > 3 and sys.argv[1] == "--wait-status":
        return wait_status(sys.argv[2], sys.argv[3:])
    return run_driver(SCENARIOS)


if __name__ == "__main__":
    sys.exit(main())
