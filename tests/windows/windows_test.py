#!/usr/bin/env python3
"""The Windows build under wine: the in-process tests built for Windows,
and kelvoran.exe from the zip, unpacked into an empty folder and played in
a tmux pane that wine takes as its console (e2e.py's terminal), as a
player does: the title, the load offer, a save written and loaded again,
the hall of fame, the recordings the Linux game verifies and the Linux
game's recordings verified by the .exe, the English edition, a window too
small, Ctrl-C.

    windows_test.py --zip build-windows/kelvoran-windows.zip
                    --tests-exe build-windows/kelvoran_tests.exe
                    --linux build/kelvoran --data data [SCENARIO...]
    windows_test.py --list
    windows_test.py ... --figures   (the zip's size, the start-up to the
                                     title, idle processor time at a key
                                     beside the Linux terminal's)

One wine prefix for the whole run (WINEPREFIX, made once: the first one
takes a while), in the build folder; no X display is needed.

Exit status: 0 passed, 1 failed, 77 skipped (no wine or no tmux).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e  # noqa: E402
from e2e import Failure, check  # noqa: E402

SKIP = 77
TIMEOUT = 30.0  # wine starts slower than the game


def wine_env(prefix):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        # No downloads of .NET or the browser engine for the prefix.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "LC_ALL": "C.UTF-8",
    })
    env.pop("DISPLAY", None)
    return env


def make_prefix(prefix):
    """The run's wine prefix, made once, as a Russian Windows: code page 866
    the console's own."""
    if os.path.isfile(os.path.join(prefix, "system.reg")):
        return
    started = time.time()
    subprocess.run(["wineboot", "-i"], env=wine_env(prefix), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300, check=False)
    subprocess.run(["wine", "reg", "add", r"HKLM\System\CurrentControlSet\Control\Nls\CodePage", "/v", "OEMCP",
                    "/t", "REG_SZ", "/d", "866", "/f"], env=wine_env(prefix), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120, check=False)
    subprocess.run(["wineserver", "-w"], env=wine_env(prefix), timeout=120, check=False)
    print("wine prefix made in %.1fs" % (time.time() - started))


class Run:
    """The zip unpacked into an empty folder, the game played from there."""

    def __init__(self, args):
        self.args = args
        self.prefix = os.path.abspath(args.prefix)
        self.dir = tempfile.mkdtemp(prefix="kelvoran-windows-")
        with zipfile.ZipFile(args.zip) as z:
            z.extractall(self.dir)
        self.home = os.path.join(self.dir, "Kelvoran")
        self.exe = os.path.join(self.home, "kelvoran.exe")
        self.terms = []

    def path(self, name):
        return os.path.join(self.home, name)

    def wine_command(self, options=""):
        env = wine_env(self.prefix)
        exports = " ".join("%s=%s" % (k, env[k]) for k in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "LC_ALL"))
        return "env %s wine %s %s" % (exports, self.exe, options)

    def start(self, options="", cols=80, rows=25):
        # Started from the folder above: the game finds its own.
        t = e2e.Terminal(self.dir, self.wine_command(options), cols, rows, env={"LC_ALL": "C.UTF-8"})
        self.terms.append(t)
        return t

    def picture_line(self, name, n):
        with open(os.path.join(self.home, "data", name), "rb") as f:
            lines = f.read().split(b"\r\n")
        return lines[n - 1].decode("cp866") if n - 1 < len(lines) else ""

    def recordings(self):
        folder = self.path("replays")
        return sorted(os.path.join(folder, n) for n in os.listdir(folder)) if os.path.isdir(folder) else []

    def close(self):
        for t in self.terms:
            t.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_for(t, what, timeout=TIMEOUT):
    t.wait_for(what, timeout)


def at_title(t, run):
    first = run.picture_line("kelvoran.asc", 1).rstrip()
    wait_for(t, lambda: t.row(1).rstrip() == first)


def to_winter_menu(t, run):
    at_title(t, run)
    t.keys("Space")
    wait_for(t, "ранее сохраненную игру?")
    t.keys("0")
    wait_for(t, "ESC - Выход из игры")


def exit_code(t):
    return t.exit_code(TIMEOUT)


def linux_verifies(run, recording):
    """The Linux game verifies a recording made on Windows, in a folder laid
    out as the Windows game's: the player's own files apart from the data."""
    where = tempfile.mkdtemp(prefix="kelvoran-verify-", dir=run.dir)
    r = subprocess.run([os.path.abspath(run.args.linux), "--data", os.path.abspath(run.args.data), "--verify",
                        recording], cwd=where, capture_output=True, text=True, timeout=120)
    check(r.returncode == 0, "the Linux game does not verify %s: %s%s" % (recording, r.stdout, r.stderr))
    return r.stdout.strip()


SCENARIOS = {}


def scenario(fn):
    SCENARIOS[fn.__name__] = fn
    return fn


# The thousand-reign soaks take minutes under wine (each file opened goes
# through wine's server): they run on Linux, the same code on the same
# arithmetic, and are left out here so the stage stays short.
SOAKS = ("Replay.SoakReignsReplayExactly:EnglishEdition.RandomReignsShowNoRussianAndKeepEveryTextInItsRoom:"
         "Soak.*:Soak/*:Replay.ReignsFromExtremeSavesPlayBack")


@scenario
def in_process_tests(run):
    """The in-process tests, built for Windows, under wine."""
    r = subprocess.run(["wine", os.path.abspath(run.args.tests_exe), "--gtest_brief=1", "--gtest_filter=-" + SOAKS],
                       env=wine_env(run.prefix),
                       capture_output=True, text=True, timeout=900, cwd=run.dir)
    tail = "\n".join(r.stdout.strip().split("\n")[-15:])
    check(r.returncode == 0, "the in-process tests failed under wine:\n%s%s" % (tail, r.stderr[-2000:]))
    print("\n".join(l for l in r.stdout.split("\n") if l.startswith("[==========]") or l.startswith("[  PASSED")))


@scenario
def save_load_and_hall_of_fame(run):
    """From the unpacked zip: a reign saved under a Cyrillic name beside the
    .exe, loaded again and sent to the hall of fame; both reigns' recordings
    verify on Linux, and the save reads the same there."""
    t = run.start()
    to_winter_menu(t, run)
    t.keys("Escape")
    wait_for(t, "Стопудово хочешь выйти?")
    t.keys("1")
    wait_for(t, "для сохранения игры:")
    t.type("игра1")
    t.keys("Enter")
    check(exit_code(t) == 0, "saving must end with 0", t)
    # Said after the game, in the console's own code page.
    wait_for(t, "Игра сохранена в файл")
    save = run.path("игра1.sav")
    check(os.path.exists(save), "no save beside the .exe: %s" % os.listdir(run.home))
    values = e2e.read_save(save)
    check(values[0:2] == [1, 1] and values[9:13] == [20, 30, 30, 0], "the save holds %r" % values)
    # Two numbers changed, so that the screen shows the file was read.
    values[9], values[12] = 777, 4242
    with open(save, "wb") as f:
        f.write(b"".join(b"%d\r\n" % v for v in values))

    t = run.start()
    at_title(t, run)
    t.keys("Space")
    wait_for(t, "ранее сохраненную игру?")
    t.keys("1")
    wait_for(t, "сохраненной игры:")
    t.type("игра1")
    t.keys("Enter")
    wait_for(t, "ESC - Выход из игры")
    t.keys("F1")
    wait_for(t, "1 - Разведданные")
    t.keys("1")
    wait_for(t, "Наша тусовка:")
    check("Людей - 777чел." in t.text() and "Валюты - 4242 бутылок" in t.text(),
          "the loaded game is not the one saved", t)
    t.keys("Space")
    wait_for(t, "1 - Разведданные")
    t.keys("0")
    wait_for(t, "ESC - Выход из игры")
    t.keys("Escape")
    wait_for(t, "Стопудово хочешь выйти?")
    t.keys("1")
    wait_for(t, "для сохранения игры:")
    t.keys("Enter")  # no name: the reign goes to the hall of fame
    wait_for(t, lambda: t.at(27, 11, 1) in ("/", "-", "\\", "|") or t.at(27, 12, 1) in ("/", "-", "\\", "|"))
    t.type("Вася")
    t.keys("Enter")
    wait_for(t, "=Лучшие правители=")
    check("Вася" in t.text(), "the ruler is not in the hall of fame", t)
    t.keys("Space")
    check(exit_code(t) == 0, "the hall of fame must end with 0", t)
    with open(run.path("scores"), "rb") as f:
        stored = f.read().split(b"\r\n")
    check(e2e.cp866("Вася") in stored, "the hall of fame beside the .exe lacks the ruler: %r" % stored[:12])
    leftovers = [n for n in os.listdir(run.home) if ".tmp" in n]
    check(not leftovers, "temporary files left: %r" % leftovers)

    recordings = run.recordings()
    check(len(recordings) == 2, "two reigns, recordings %r" % recordings)
    said = [linux_verifies(run, r) for r in recordings]
    check(said[0].startswith("exact") or "saved" in said[0], "the first reign verifies as %r" % said[0])
    check("hall of fame" in said[1], "the second reign verifies as %r" % said[1])


@scenario
def linux_recordings_verify_on_windows(run):
    """The Linux game's recorded reigns verify under wine, saying what the
    Linux game says of them."""
    suite = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "recorded_reigns")
    names = sorted(n for n in os.listdir(suite) if n.endswith(".rec"))
    check(names, "no recorded reigns in %s" % suite)
    beside_data = os.path.join(run.dir, "beside-data", "kelvoran.exe")
    shutil.copytree(os.path.abspath(run.args.data), os.path.dirname(beside_data))
    shutil.copy(run.exe, beside_data)
    for name in names:
        rec = os.path.join(suite, name)
        # As ctest verifies the suite: in the data folder.
        r = subprocess.run([os.path.abspath(run.args.linux), "--verify", rec], cwd=os.path.abspath(run.args.data),
                           capture_output=True, text=True, timeout=120)
        check(r.returncode == 0, "the Linux game does not verify %s: %s%s" % (name, r.stdout, r.stderr))
        linux = r.stdout.strip()
        # And the .exe as a player keeps it in the data's folder: the
        # player's folder is the program's.
        r = subprocess.run(["wine", beside_data, "--verify", rec],
                           env=wine_env(run.prefix), capture_output=True, text=True, timeout=120, cwd=run.dir)
        check(r.returncode == 0, "%s does not verify under wine: %s%s" % (name, r.stdout, r.stderr))
        check(r.stdout.strip() == linux, "%s: wine says %r, Linux %r" % (name, r.stdout.strip(), linux))


@scenario
def replay_and_english_edition(run):
    """--lang en plays the English edition; --replay plays a recording
    back in the console."""
    t = run.start("--lang en")
    at_title(t, run)
    t.keys("Space")
    wait_for(t, "previously saved game?")
    t.keys("Escape")
    check(exit_code(t) == 0, "Esc at the load offer must end with 0", t)
    recordings = run.recordings()
    check(len(recordings) == 1, "recordings %r" % recordings)
    check("edition en" in open(recordings[0], encoding="ascii").read(), "not a recording of the English edition")
    t = run.start("--replay " + recordings[0])
    check(exit_code(t) == 0, "the playback must end with 0", t)


@scenario
def too_small_a_window(run):
    """A window smaller than 80x25 says so, in both languages, and the
    game waits unseen (keys dropped) until Ctrl-C ends it. (Wine's console
    does not follow a pane made larger, so the other half, the game shown
    once the window is large enough, cannot be seen here.)"""
    t = run.start(cols=70, rows=20)
    wait_for(t, "Terminal must be at least 80x25 (now 70x20)")
    check("Нужен терминал не меньше 80x25 (сейчас 70x20)" in t.text(), "the Russian line is missing", t)
    t.keys("Space")
    time.sleep(1)
    check("Terminal must be at least 80x25" in t.text(), "a key typed meanwhile showed the game", t)
    t.keys("C-c")
    check(exit_code(t) == 130, "Ctrl-C must end with 130", t)


@scenario
def ctrl_c_ends_in_order(run):
    """Ctrl-C at the winter menu ends the game with 130, its recording with
    its end line, which the Linux game verifies."""
    t = run.start()
    to_winter_menu(t, run)
    t.keys("C-c")
    check(exit_code(t) == 130, "Ctrl-C must end with 130", t)
    recordings = run.recordings()
    check(len(recordings) == 1, "recordings %r" % recordings)
    with open(recordings[0]) as f:
        last = f.read().strip().split("\n")[-1]
    check(last.startswith("end 130"), "the recording ends with %r" % last)
    said = linux_verifies(run, recordings[0])
    check("closed by signal 2" in said, "verified as %r" % said)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def processes_named(*names):
    found = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % d, "rb") as f:
                cmd = f.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        if any(n in cmd for n in names):
            found.append(int(d))
    return found


def idle_cpu(pids, seconds):
    before = {p: cpu_seconds(p) for p in pids}
    time.sleep(seconds)
    return sum(cpu_seconds(p) - before[p] for p in pids if os.path.exists("/proc/%d" % p))


def figures(args):
    """Printed, not gated."""
    run = Run(args)
    try:
        print("windows_zip_size: %d KB" % (os.path.getsize(args.zip) // 1024))
        started = time.time()
        t = run.start()
        at_title(t, run)
        print("windows_startup_to_title_under_wine: %.0f ms" % ((time.time() - started) * 1000))
        t.keys("Space")
        wait_for(t, "ранее сохраненную игру?")
        time.sleep(1)
        pids = processes_named("kelvoran.exe")
        server = processes_named("wineserver")
        window = 5.0
        game = idle_cpu(pids + server, window)
        print("windows_idle_cpu_at_a_key_under_wine: %.1f ms/s (kelvoran.exe and wineserver)" % (game * 1000 / window))
        t.keys("Escape")
        exit_code(t)
        linux = e2e.Terminal(run.dir, "%s --data %s" % (os.path.abspath(args.linux), os.path.abspath(args.data)),
                             env={"LC_ALL": "C.UTF-8"})
        run.terms.append(linux)
        linux.wait_for("нажми любую клавишу", TIMEOUT)
        linux.keys("Space")
        linux.wait_for("ранее сохраненную игру?", TIMEOUT)
        time.sleep(1)
        pids = [p for p in processes_named(os.path.abspath(args.linux)) if p != os.getpid()]
        own = idle_cpu(pids, window)
        print("linux_terminal_idle_cpu_at_a_key: %.1f ms/s" % (own * 1000 / window))
        linux.keys("Escape")
    finally:
        run.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zip")
    ap.add_argument("--tests-exe")
    ap.add_argument("--linux")
    ap.add_argument("--data")
    ap.add_argument("--prefix", help="the wine prefix (default: beside the zip)")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--figures", action="store_true")
    ap.add_argument("scenario", nargs="*")
    args = ap.parse_args()
    if args.list:
        print("\n".join(SCENARIOS))
        return 0
    if shutil.which("wine") is None or shutil.which("tmux") is None:
        print("wine or tmux is not installed: skipped")
        return SKIP
    args.prefix = args.prefix or os.path.join(os.path.dirname(os.path.abspath(args.zip)), "wine")
    make_prefix(os.path.abspath(args.prefix))
    if args.figures:
        figures(args)
        return 0
    failed = 0
    for name in args.scenario or list(SCENARIOS):
        run = Run(args)
        started = time.time()
        try:
            SCENARIOS[name](run)
            print("PASS %s (%.1fs)" % (name, time.time() - started))
        except Failure as e:
            failed += 1
            print("FAIL %s: %s" % (name, e))
        finally:
            run.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
