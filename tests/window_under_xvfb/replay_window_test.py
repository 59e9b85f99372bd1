#!/usr/bin/env python3
"""A reign played in the window under Xvfb (a load, the New Year snow, a
few random keys, a quit into the hall of fame) played back with
`kelvoran --window --replay`: the same screens in the same order, the same
ending and hall of fame entry, nothing written.

    replay_window_test.py --binary build/kelvoran --data data --font build/generated/vga_font.cpp SCENARIO
    replay_window_test.py --list

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or xwd).
"""
import os
import random
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test as wt  # noqa: E402
import xshot  # noqa: E402
from window_test import Failure, check  # noqa: E402

# The spinner of a field and the snowflakes move with the time the screen
# was looked at; the rest of a screen is the game's.
MOVING = re.compile(r"[/\\|∙·-]")


def steady(text):
    """The screen's text without what moves (and the blanks it leaves at
    the ends of rows)."""
    return "\n".join(line.rstrip() for line in MOVING.sub(" ", text).split("\n"))


def screen(w):
    w.take()
    return steady(w.text())


def dump(w):
    """The window's pixels as xwd gives them, not yet read: a few
    hundredths of a second, where reading them as cells takes tenths."""
    return subprocess.run(["xwd", "-silent", "-id", str(w.id)], check=True, capture_output=True,
                          env={"DISPLAY": w.x.display}, timeout=20).stdout


def screen_of(w, pixels):
    """The steady text of a dump, read as Window.take reads a shot."""
    shoot = xshot.shoot
    xshot.shoot = lambda display, window_id: xshot.parse_xwd(pixels)
    try:
        return screen(w)
    finally:
        xshot.shoot = shoot


def in_order(wanted, shown):
    i = 0
    for s in wanted:
        while i < len(shown) and shown[i] != s:
            i += 1
        if i == len(shown):
            return s
    return None


def write_easy_scores(path):
    """A hall of fame that the 20 people of a short reign enter."""
    lines = []
    for i, people in enumerate([300, 250, 200, 150, 120, 100, 80, 60, 40, 10], 1):
        lines += ["Ruler %d" % i, "(Поселок    )" if people > 55 else "(Деревня    )", str(people)]
    with open(path, "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp866"))


def window_reign_replays_the_same_screens(game):
    write_easy_scores(os.path.join(game.dir, "scores"))
    w = game.start()
    seen = []

    # Each screen noted stays a second and a half before the next key, so
    # that the playback (at the same pace) shows it long enough for a
    # screenshot even when a loaded machine reads a moving screen (the
    # snow, a field's spinner) slowly.
    def look():
        s = screen(w)
        if not seen or seen[-1] != s:
            seen.append(s)
        time.sleep(1.5)

    # A saved game loaded, its New Year's snow, the information menu.
    wt.to_snowfall(w, game)
    time.sleep(1.0)
    look()
    w.keys("space")
    w.wait_for("ESC - Выход из игры")
    look()
    w.keys("F1")
    w.wait_for("1 - Разведданные")
    look()
    w.keys("1")
    w.wait_for("Наша тусовка:")
    look()
    w.keys("space")
    w.wait_for("2 - Дополнительные расходы")
    look()
    w.keys("0")
    w.wait_for("ESC - Выход из игры")
    look()
    w.keys("Escape")
    w.wait_for("Стопудово хочешь выйти?")
    look()
    w.keys("1")
    w.wait_for("для сохранения игры:")
    look()
    w.keys("Return")
    w.wait_for("Впишите свое имя в Зал славы:")
    look()
    w.type("Okno")
    w.keys("Return")
    w.wait_for("=Лучшие правители=")
    look()
    w.keys("space")
    check(w.exit_code() == 0, "the reign must end with 0")
    scores = open(os.path.join(game.dir, "scores"), "rb").read()
    check(b"Okno" in scores, "the ruler is not in the hall of fame")
    names = os.listdir(os.path.join(game.dir, "replays"))
    check(len(names) == 1, "recordings: %r" % names)
    rec = os.path.join("replays", names[0])
    line = subprocess.run([game.args.binary, "--verify", rec], cwd=game.dir, capture_output=True, text=True,
                          timeout=30).stdout.strip()
    check("hall of fame: place" in line, "the recording verifies as %r" % line)

    # The playback is watched as fast as xwd goes: a dump the same as the
    # last one is the same screen and is not read again, so that a screen
    # that stays still is never missed for the reading of the one before.
    p = game.start("--replay", rec)
    shown = []
    titles = set()
    last = None
    deadline = time.time() + 150
    while p.proc.poll() is None and time.time() < deadline:
        # The playback's state in the window's title, outside the page.
        titles.add(p.x.run("xdotool", "getwindowname", str(p.id)).stdout.strip())
        try:
            pixels = dump(p)
            if pixels == last:
                time.sleep(0.05)
                continue
            last = pixels
            s = screen_of(p, pixels)
        except Exception:  # the window went between the look and the shot
            break
        if not shown or shown[-1] != s:
            shown.append(s)
    check(p.exit_code() == 0, "the playback must end with 0")
    keys = ". Пробел-пауза S-сезон F-быстрее Q-выход"
    check(any(re.fullmatch(r"Kelvoran - Запись: идёт x1, год 2, зима" + re.escape(keys), t) for t in titles),
          "the window's title never showed the playback's state: %r" % sorted(titles))
    missing = in_order(seen, shown)
    check(missing is None, "the playback does not show, in its place:\n%s" % missing)
    out = p.proc.stdout.read().decode()
    check(out.strip() == line, "the playback says %r, --verify %r" % (out, line))
    check(open(os.path.join(game.dir, "scores"), "rb").read() == scores, "the playback wrote the hall of fame")
    check(os.listdir(os.path.join(game.dir, "replays")) == names, "the playback was recorded")


SCENARIOS = {"window_reign_replays_the_same_screens": window_reign_replays_the_same_screens}


def main():
    return wt.scenario_driver.run_driver(SCENARIOS, wt.Game, ["Xvfb", "xdotool", "xwd"], options=[("--font", {}), ("--screenshot", {})],
                                         paths=["font"])


if __name__ == "__main__":
    sys.exit(main())
