#!/usr/bin/env python3
"""Recorded reigns played back by the real game in tmux: a reign played
with random keys, snowfalls, a save and a load shows the same screens
again under `kelvoran --replay`, ends the same way with the same hall of
fame entry, and the playback's keys pause it, step a season, speed it up
and leave it.

    replay_e2e.py --binary build/kelvoran --data data SCENARIO
    replay_e2e.py --list

Exit status: 0 passed, 1 failed, 77 skipped (no tmux).
"""
import os
import random
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, check, ends_with, load_game, to_load_offer, write_easy_scores, write_save  # noqa: E402

# The spinner of a field and the snowflakes move with the time the screen
# was looked at; the rest of a screen is the game's.
MOVING = re.compile(r"[/\\|∙·-]")


def steady(text):
    """The screen's text without what moves (and the blanks it leaves at
    the ends of rows)."""
    return "\n".join(line.rstrip() for line in MOVING.sub(" ", text).split("\n"))


def screen(t):
    return steady(t.text())


class Seen:
    """The screens a player saw, in order, each once. A screen counts once
    it has stood still a while: the playback shows it for as long as the
    player took to answer it, and a screen answered the moment it came up
    (a loaded machine drawing it late) would pass there too fast to be
    looked at."""

    HOLD = 0.3      # how long a screen stands before the player answers it
    REACTION = 0.6  # the longest wait for a key to change the screen

    def __init__(self, t):
        self.t = t
        self.screens = []

    def look(self):
        """The screen's text once it has stood still for HOLD, noted."""
        text = self.t.text()
        since = time.time()
        end = since + 10.0
        while time.time() < end:
            time.sleep(0.05)
            now = self.t.text()
            if steady(now) != steady(text):
                text, since = now, time.time()
            elif time.time() - since >= self.HOLD:
                break
        s = steady(text)
        if not self.screens or self.screens[-1] != s:
            self.screens.append(s)
        return text

    def answered(self, before):
        """After a key: the screen it brings, or the one it left as it was
        when none comes."""
        end = time.time() + self.REACTION
        while time.time() < end and steady(self.t.text()) == steady(before):
            time.sleep(0.03)


def game_over(t):
    return os.path.exists(t.exit_file) and open(t.exit_file).read().strip() != ""


def random_keys(t, seen, rng, presses):
    """Keys a careless player presses, each once the screen has come up
    and stood a while: digits, Enter, Space, Backspace, now and then
    waiting in the snow."""
    for _ in range(presses):
        if game_over(t):
            return
        text = seen.look()
        if "Закончился " in text:
            time.sleep(rng.uniform(0.3, 1.2))
        if "ESC - Выход из игры" in text or "Стопудово" in text:
            key = rng.choice(["Space", "Enter", "0"])
        else:
            key = rng.choice(["0", "1", "2", "5", "9", "Enter", "Enter", "Space", "BSpace"])
        t.keys(key)
        seen.answered(text)
        time.sleep(rng.uniform(0.1, 0.35))


def steer(t, seen, rng, until):
    """Keys that bring the reign to `until`: "save" (quit and save as
    rec) or "hall" (quit into the hall of fame, or whatever ending comes)."""
    farmer = e2e.Player(t)
    for _ in range(300):
        if game_over(t):
            return
        text = seen.look()
        if "=Лучшие правители=" in text:
            t.keys("Space")
        elif "Введите имя файла" in text and "для сохранения игры:" in text:
            if until == "save":
                t.type("rec")
            t.keys("Enter")
        elif "Стопудово хочешь выйти?" in text:
            t.keys("1")
        elif "ESC - Выход из игры" in text:
            t.keys("Escape")
        elif (text.split("\n") + [""] * 25)[10][26:27] in ("/", "-", "\\", "|") and "Лучшие" not in text:
            t.type("Запись")
            t.keys("Enter")
        elif farmer.act(text) is None:
            t.keys(rng.choice(["0", "Enter", "Space"]))
        # Nothing more until the game has taken the keys: a screen read
        # before it has would be answered twice.
        seen.answered(text)
    raise Failure("the reign did not end\n--- screen ---\n" + t.text())


def recordings(game):
    folder = game.path("replays")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def verify(game, name):
    r = subprocess.run([game.binary, "--verify", os.path.join("replays", name)], cwd=game.dir,
                       capture_output=True, text=True, timeout=30)
    check(r.returncode == 0, "--verify of %s: %d %r %r" % (name, r.returncode, r.stdout, r.stderr))
    return r.stdout.strip()


def play_two_reigns(game):
    """A new reign played at random and saved as rec, then rec loaded,
    played at random through its snowfalls and ended into the hall of
    fame. Returns the screens of each and the names of their recordings."""
    write_easy_scores(game.path("scores"))
    rng = random.Random(19)
    t = game.start()
    seen1 = Seen(t)
    to_load_offer(t, game)
    t.keys("0")
    t.wait_for("ESC - Выход из игры")
    random_keys(t, seen1, rng, 20)
    steer(t, seen1, rng, "save")
    ends_with(t, 0, "the saved reign must end with 0")
    check(os.path.exists(game.path("rec.sav")), "the reign was not saved", t)
    first = recordings(game)
    check(len(first) == 1, "recordings after the first reign: %r" % first)

    t = game.start()
    seen2 = Seen(t)
    load_game(t, game, "rec")
    t.wait_for("Закончился ")
    time.sleep(1.0)  # the snow falls a while
    random_keys(t, seen2, rng, 30)
    steer(t, seen2, rng, "hall")
    ends_with(t, 0, "the second reign must end with 0")
    both = recordings(game)
    check(len(both) == 2, "recordings after the second reign: %r" % both)
    return (seen1.screens, both[0]), (seen2.screens, both[1])


def watch(t, timeout):
    """Every screen of a playback until the game is over."""
    screens = []
    end = time.time() + timeout
    while not game_over(t):
        if time.time() > end:
            raise Failure("the playback did not end\n--- screen ---\n" + t.text())
        s = screen(t)
        if not screens or screens[-1] != s:
            screens.append(s)
        time.sleep(0.01)
    return screens


def standing(t):
    """The screen once it has not changed for a second (the keys sent
    before may take a while on a loaded machine)."""
    text = t.text()
    since = time.time()
    end = since + 30.0
    while time.time() - since < 1.0:
        if time.time() > end:
            raise Failure("the screen never stood still\n--- screen ---\n" + text)
        time.sleep(0.05)
        now = t.text()
        if now != text:
            text, since = now, time.time()
    return text


def in_order(wanted, shown):
    """The first of the wanted screens that the shown ones lack in order."""
    i = 0
    for w in wanted:
        while i < len(shown) and shown[i] != w:
            i += 1
        if i == len(shown):
            return w
    return None


SCENARIOS = {}


def scenario(fn):
    SCENARIOS[fn.__name__] = fn
    return fn


@scenario
def recorded_reigns_replay_the_same_screens(game):
    (screens1, rec1), (screens2, rec2) = play_two_reigns(game)
    scores = open(game.path("scores"), "rb").read()
    check("Запись" in scores.decode("cp866"), "the ruler did not enter the hall of fame")
    for screens, rec in ((screens1, rec1), (screens2, rec2)):
        line = verify(game, rec)
        t = game.start(command="%s --replay replays/%s" % (game.binary, rec))
        shown = watch(t, 120)
        missing = in_order(screens, shown)
        check(missing is None, "the playback of %s does not show, in its place:\n%s" % (rec, missing), t)
        check(t.exit_code() == 0, "the playback must end with 0", t)
        e2e.said_after_the_game(t, line)
    check("hall of fame: place" in line, "the second reign ended as %r" % line)
    check(open(game.path("scores"), "rb").read() == scores, "a playback wrote the hall of fame")
    check(sorted(os.listdir(game.path("replays"))) == sorted([rec1, rec2]), "a playback was recorded")


@scenario
def playback_keys_pause_step_faster_leave(game):
    (screens, rec), _ = play_two_reigns(game)
    # At 16 times the pace the whole reign plays in a fraction of its time.
    # (The title passes as fast as it was played: the keys go at once.)
    t = game.start(command="%s --replay replays/%s" % (game.binary, rec))
    started = time.time()
    time.sleep(0.2)
    t.keys("f")
    t.keys("f")
    watch(t, 60)
    fast = time.time() - started
    check(t.exit_code() == 0, "the fast playback must end with 0", t)

    # Paused, the screen stands still; S plays up to the next season and
    # pauses again (at 16 times the pace, so that a second of standing
    # still is many of the reign's); Q leaves at once.
    t = game.start(command="%s --replay replays/%s" % (game.binary, rec))
    t.wait_for("ESC - Выход из игры")
    t.keys("Space")
    still = standing(t)
    time.sleep(1.5)
    check(t.text() == still and not game_over(t), "the paused playback went on", t)
    t.keys("f", "f", "s")
    t.wait_for(lambda: t.text() != still)
    stepped = standing(t)
    time.sleep(1.5)
    check(t.text() == stepped and not game_over(t), "the playback did not pause after the season", t)
    t.keys("s")
    t.wait_for(lambda: t.text() != stepped)
    t.keys("q")
    check(t.exit_code() == 0, "Q must leave the playback with 0", t)
    check(fast < 20, "16 times faster took %.1f s" % fast)


@scenario
def playback_of_another_data_file_stops_naming_the_season(game):
    """A recording of the suite played where a picture differs from the
    one it was played with: the playback stops there, gives the terminal
    back and says where, with exit 1."""
    suite = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "recorded_reigns", "overthrow.rec")
    shutil.copy(suite, game.path("overthrow.rec"))
    with open(game.path("main.asc"), "rb") as f:
        picture = bytearray(f.read())
    picture[100] = ord("x") if picture[100] != ord("x") else ord("y")
    with open(game.path("main.asc"), "wb") as f:
        f.write(picture)
    t = game.start(command="%s --replay overthrow.rec" % game.binary)
    check(t.exit_code(timeout=30) == 1, "the playback must end with 1", t)
    t.wait_for("GAME-OVER")
    said = "".join(r.rstrip() + " " for r in t.lines()).replace("  ", " ")
    check("kelvoran: the playback stops: year 1, winter: the data file main.asc is not the one the reign was "
          "played with" in said, "the terminal says " + said, t)
    t.check_usable()


@scenario
def playback_state_shown_outside_the_page(game):
    """A playback says outside the 80x25 page whether it is paused, its
    speed, the season and the keys: in the terminal's title, and on the
    26th row of a terminal that has one."""
    suite = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "recorded_reigns", "overthrow.rec")
    shutil.copy(suite, game.path("overthrow.rec"))
    t = game.start(rows=26, command="%s --replay overthrow.rec" % game.binary)
    keys = ". Пробел-пауза S-сезон F-быстрее Q-выход"

    def shows(state):
        line = "Запись: " + state + keys
        t.wait_for(lambda: t.display("#{pane_title}") == line and t.row(26).rstrip() == line)

    shows("идёт x1, год 1, зима")
    t.keys("Space")
    shows("пауза x1, год 1, зима")
    t.keys("f")
    shows("пауза x4, год 1, зима")
    check(t.row(1).rstrip() != "" and len(t.lines()) >= 26, "the page is not shown above the line", t)
    t.keys("s")
    shows("пауза x4, год 1, весна")
    t.keys("q")
    check(t.exit_code() == 0, "Q must leave the playback with 0", t)
    t.check_usable()


@scenario
def cut_short_playback_ends_with_3(game):
    """A recording whose end was cut off (a killed game) plays up to the cut,
    then says so with the exit status --verify and the browser give it."""
    suite = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "recorded_reigns", "death.rec")
    with open(suite, "rb") as f:
        lines = f.read().split(b"\n")
    with open(game.path("cut.rec"), "wb") as f:
        f.write(b"\n".join(l for l in lines if not l.startswith(b"end ")))
    t = game.start(command="%s --replay cut.rec" % game.binary)
    time.sleep(0.3)
    t.keys("f", "f")
    check(t.exit_code(timeout=120) == 3, "the cut-short playback must end with 3", t)
    t.wait_for("GAME-OVER")
    check(any(r.startswith("cut short (year ") for r in t.lines()), "the cut is not said", t)
    t.check_usable()


def main():
    return e2e.run_driver(SCENARIOS)


if __name__ == "__main__":
    sys.exit(main())
