#!/usr/bin/env python3
"""The installed game: `cmake --install` of the built tree into a scratch
prefix, then the `kelvoran` launcher played in tmux with a scratch HOME as
a player would, twice, with the hall of fame in between; the player's game
folder (the player's own files alone: the game reads the installed data),
the edition and its first hall of fame chosen by the game, the launcher's
refusals, the man page, the desktop entry and a DESTDIR staging.

    installed_game.py --cmake cmake --build BUILD_DIR

Exit status: 0 passed, 1 failed, 77 skipped (no tmux, or no man to render
the page with; everything else is checked first).
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

# The helpers of the tmux scenarios; no bytecode left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, Terminal, check, cp866, ends_with, into_hall_of_fame  # noqa: E402

NOT_A_TERMINAL = "kelvoran: standard input and output must be a terminal\n"


class Installed:
    """What the steps of e2e.py need of a game: its pictures, here the
    installed ones."""

    def __init__(self, data):
        self.dir = data

    def path(self, name):
        return os.path.join(self.dir, name)

    picture_line = e2e.Game.picture_line


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def install(cmake, build, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    # The build's install_manifest.txt, if any, is the record of a real
    # installation (for uninstalling); it is put back.
    manifest = os.path.join(build, "install_manifest.txt")
    kept = read(manifest) if os.path.exists(manifest) else None
    try:
        r = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                           capture_output=True, text=True, env=env)
    finally:
        if kept is None:
            if os.path.exists(manifest):
                os.unlink(manifest)
        else:
            write(manifest, kept)
    check(r.returncode == 0, "cmake --install failed:\n%s%s" % (r.stdout, r.stderr))


def launch(launcher, env, cwd, args=()):
    """The launcher without a terminal: it sets up the folder and starts
    the game, which refuses to run without a terminal."""
    base = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
    base.update(env)
    return subprocess.run([launcher, *args], env=base, cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=e2e.TIMEOUT)


class Test:
    def __init__(self, args, root):
        self.cmake = args.cmake
        self.build = args.build
        self.window = args.window
        self.root = root
        # Blanks in the prefix and in HOME, as in many real ones.
        self.prefix = os.path.join(root, "usr local")
        self.data = os.path.join(self.prefix, "share", "kelvoran")
        self.launcher = os.path.join(self.prefix, "bin", "kelvoran")
        self.home = os.path.join(root, "home of player")
        self.folder = os.path.join(self.home, ".local", "share", "kelvoran")
        self.termdir = os.path.join(root, "term")
        os.makedirs(self.home)
        os.makedirs(self.termdir)
        self.terms = []

    def close(self):
        for t in self.terms:
            t.close()

    def play(self):
        """The launcher in tmux, HOME the scratch one, XDG_DATA_HOME unset."""
        command = "env -u XDG_DATA_HOME HOME=%s %s" % (shlex.quote(self.home),
                                                       shlex.quote(self.launcher))
        t = Terminal(self.termdir, command, env={"LC_ALL": "C.UTF-8"})
        self.terms.append(t)
        game = Installed(self.data)
        e2e.to_winter_menu(t, game)
        e2e.to_save_field(t)
        t.keys("Enter")  # no name: the reign goes to the hall of fame
        return t

    def run(self):
        install(self.cmake, self.build, self.prefix)
        for path in (self.launcher, os.path.join(self.prefix, "libexec", "kelvoran", "kelvoran")):
            check(os.access(path, os.X_OK), "%s is not installed as a program" % path)
        source_data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
        # Every edition's files: data/ itself and data/en/ beside it.
        def walk(top):
            return sorted(os.path.relpath(os.path.join(d, f), top) for d, _, fs in os.walk(top) for f in fs)
        self.shipped = walk(source_data)
        installed = walk(self.data)
        check(installed == self.shipped, "installed data files %r" % installed)
        # The shipped hall of fame asks for a good reign; the installed one
        # is swapped for a list a new game's 20 people enter at place 10.
        e2e.write_easy_scores(os.path.join(self.data, "scores"))
        self.first_reign()
        self.second_reign()
        self.where_the_folder_is()
        self.english_edition()
        self.refusals()
        self.desktop_entry()
        self.arguments_passed_on()
        self.staged_install()
        return self.man_page()

    def first_reign(self):
        # The 20 people of a new game go to place 10 of the shipped list.
        t = self.play()
        into_hall_of_fame(t, "Первый")
        check(t.at(16, 18, 6) == "Первый", "the ruler is not tenth", t)
        t.keys("Space")
        ends_with(t, 0, "the hall of fame through the launcher must end with 0")

        # The player's own files alone: the game reads the installed data.
        names = sorted(os.listdir(self.folder))
        check(names == ["replays", "scores"], "the game folder holds %r" % names)
        # The reign was recorded; the launcher finds a recording named
        # relative to where it is run, though the game runs in its folder.
        replays = os.path.join(self.folder, "replays")
        recordings = os.listdir(replays)
        check(len(recordings) == 1 and recordings[0].endswith(".rec"), "the recordings are %r" % recordings)
        env = dict(os.environ, HOME=self.home)
        env.pop("XDG_DATA_HOME", None)
        r = subprocess.run([self.launcher, "--verify", recordings[0]], capture_output=True, text=True, env=env,
                           timeout=30, stdin=subprocess.DEVNULL, cwd=replays)
        check(r.returncode == 0 and r.stdout == "quit, year 1, 20 people, hall of fame: place 10\n",
              "the recorded reign does not verify: %d %r %r" % (r.returncode, r.stdout, r.stderr))
        scores = read(os.path.join(self.folder, "scores")).split(b"\r\n")
        check(scores[27] == cp866("Первый"), "scores holds %r as the tenth name" % scores[27])
        check(read(os.path.join(self.data, "scores")) != read(os.path.join(self.folder, "scores")),
              "the installed scores was written")

    def second_reign(self):
        # A folder an older launcher filled with copies of the data: the
        # game reads the installed files, not the stale copies, and keeps
        # the player's hall of fame and saved games.
        folder = self.folder
        write(os.path.join(folder, "kelvoran.asc"), b"a stale copy of the title\r\n")
        write(os.path.join(folder, "keep.sav"), b"2\r\n")
        scores = read(os.path.join(folder, "scores"))
        # 20 people again: no more than the tenth ruler, so no name is asked
        # for and the list is shown as it is.
        t = self.play()
        t.wait_for("=Лучшие правители=")
        check(t.at(16, 18, 6) == "Первый", "the first reign's ruler is gone", t)
        t.keys("Space")
        ends_with(t, 0, "the hall of fame through the launcher must end with 0")
        check(read(os.path.join(folder, "scores")) == scores, "the hall of fame changed")
        check(read(os.path.join(folder, "keep.sav")) == b"2\r\n", "the saved game changed")
        check(read(os.path.join(folder, "kelvoran.asc")) == b"a stale copy of the title\r\n",
              "the launcher touched a file of the player's folder")
        left = [n for n in os.listdir(folder) if ".tmp" in n]
        check(not left, "temporary files left in the game folder: %r" % left)

    def where_the_folder_is(self):
        # (XDG_DATA_HOME, the game folder it gives under a fresh HOME)
        cases = [
            ("", "home/.local/share/kelvoran"),
            ("relative/data", "home/.local/share/kelvoran"),
            ("{case}/xdg data", "xdg data/kelvoran"),
        ]
        for i, (xdg, where) in enumerate(cases):
            case = os.path.join(self.root, "folder %d" % i)
            xdg = xdg.format(case=case)
            home = os.path.join(case, "home")
            os.makedirs(home)
            r = launch(self.launcher, {"HOME": home, "XDG_DATA_HOME": xdg}, cwd=case)
            check(r.returncode == 1 and r.stderr == NOT_A_TERMINAL,
                  "XDG_DATA_HOME=%r: the game was not started: %d %r" % (xdg, r.returncode, r.stderr))
            folder = os.path.join(case, where)
            check(os.path.isdir(folder), "XDG_DATA_HOME=%r: no game folder at %s" % (xdg, folder))
            check(not os.path.exists(os.path.join(case, "relative")),
                  "a relative XDG_DATA_HOME was used")

    def english_edition(self):
        # The launcher passes the locale and the arguments on and decides
        # nothing itself: a new folder holds nothing before the game writes.
        for i, (args, locale) in enumerate([((), {"LANG": "en_GB.UTF-8"}), (("--lang", "en"), {})]):
            home = os.path.join(self.root, "english %d" % i)
            os.makedirs(home)
            env = dict({"HOME": home, "LC_ALL": "", "LC_MESSAGES": "", "LANG": ""}, **locale)
            r = launch(self.launcher, env, cwd=home, args=args)
            check(r.returncode == 1 and r.stderr == NOT_A_TERMINAL,
                  "%r %r: the game was not started: %d %r" % (args, locale, r.returncode, r.stderr))
            folder = os.path.join(home, ".local", "share", "kelvoran")
            check(os.listdir(folder) == [], "%r %r: the launcher wrote %r" % (args, locale, os.listdir(folder)))
        # In a terminal, with an English locale, the game plays the English
        # edition from where its pictures are installed, and a new folder's
        # hall of fame is the one that edition ships.
        home = os.path.join(self.root, "english in a terminal")
        os.makedirs(home)
        command = "env -u XDG_DATA_HOME HOME=%s %s" % (shlex.quote(home), shlex.quote(self.launcher))
        t = Terminal(self.termdir, command, env={"LC_ALL": "", "LANG": "en_GB.UTF-8"})
        self.terms.append(t)
        texts = e2e.edition_texts("en")
        t.wait_for(lambda: "[ press any key ]" in t.text())
        t.keys("Space")
        t.wait_for(texts["load"])
        t.keys("0")
        t.wait_for(texts["winter"])
        t.keys("Escape")
        t.wait_for(texts["quit"])
        t.keys("1")
        t.wait_for(texts["save"])
        t.keys("Enter")
        t.wait_for(texts["hall"])
        first = read(os.path.join(self.data, "en", "scores")).split(b"\r\n")[0].decode("cp866")
        check(t.at(16, 9, len(first)) == first, "the first hall of fame is not the English edition's", t)
        t.keys("Space")
        ends_with(t, 0, "the English hall of fame must end with 0")

    def refusals(self):
        blocker = os.path.join(self.root, "a file")
        write(blocker, b"")
        readonly = os.path.join(self.root, "read only")
        os.makedirs(os.path.join(readonly, "kelvoran"))
        # (environment, what the one line says)
        cases = [
            ({"HOME": self.home, "XDG_DATA_HOME": blocker}, "cannot make the game folder"),
            ({}, "HOME is not set"),
        ]
        # Permissions do not stop root.
        if os.geteuid() != 0:
            cases.append(({"HOME": self.home, "XDG_DATA_HOME": readonly},
                          "cannot write into the game folder"))
        os.chmod(os.path.join(readonly, "kelvoran"), 0o555)
        try:
            for env, message in cases:
                r = launch(self.launcher, env, cwd=self.root)
                check(r.returncode == 1, "%r: exit code %d" % (env, r.returncode))
                check(r.stderr.count("\n") == 1 and r.stderr.startswith("kelvoran: " + message),
                      "%r: the message is %r" % (env, r.stderr))
                check(r.stdout == "", "%r: output %r" % (env, r.stdout))
        finally:
            os.chmod(os.path.join(readonly, "kelvoran"), 0o755)

    def desktop_entry(self):
        path = os.path.join(self.prefix, "share", "applications", "kelvoran.desktop")
        lines = read(path).decode().splitlines()
        check(lines[0] == "[Desktop Entry]", "the desktop entry starts with %r" % lines[0])
        keys = dict(l.split("=", 1) for l in lines[1:] if "=" in l)
        # With a window the entry opens it and needs no terminal.
        exec_line, terminal = ("kelvoran --window", "false") if self.window else ("kelvoran", "true")
        for key, value in (("Type", "Application"), ("Exec", exec_line), ("Terminal", terminal),
                           ("Categories", "Game;StrategyGame;")):
            check(keys.get(key) == value, "the desktop entry has %s=%r" % (key, keys.get(key)))
        if shutil.which("desktop-file-validate"):
            r = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
            check(r.returncode == 0 and not r.stdout.strip(),
                  "desktop-file-validate: %s%s" % (r.stdout, r.stderr))

    def arguments_passed_on(self):
        # The launcher hands its arguments to the game (the desktop entry's
        # --window): one the game does not know gets its usage message.
        env = dict(os.environ, HOME=self.home)
        env.pop("XDG_DATA_HOME", None)
        r = subprocess.run([self.launcher, "--no-such-option"], capture_output=True, text=True, env=env,
                           timeout=30, stdin=subprocess.DEVNULL)
        check(r.returncode == 2 and r.stderr.startswith("usage: kelvoran"),
              "the launcher did not pass its argument on: %d %r" % (r.returncode, r.stderr))
        r = subprocess.run([self.launcher, "--help"], capture_output=True, text=True, env=env,
                           timeout=30, stdin=subprocess.DEVNULL)
        check(r.returncode == 0 and r.stdout.startswith("usage: kelvoran") and "--verify FILE" in r.stdout,
              "kelvoran --help: %d %r %r" % (r.returncode, r.stdout, r.stderr))

    def staged_install(self):
        # A package's staging: everything under DESTDIR, and the launcher and
        # the man page name the final places, not the staging ones.
        stage = os.path.join(self.root, "stage")
        install(self.cmake, self.build, "/usr", destdir=stage)
        files = sorted(os.path.relpath(os.path.join(d, f), stage)
                       for d, _, fs in os.walk(stage) for f in fs)
        # The world hall of fame's server, where the build has it.
        hall = ["usr/bin/kelvoran-hall", "usr/lib/systemd/system/kelvoran-hall.service",
                "usr/share/man/man1/kelvoran-hall.1"] if os.path.exists(os.path.join(self.build, "kelvoran-hall")) else []
        expected = sorted(["usr/bin/kelvoran", "usr/libexec/kelvoran/kelvoran",
                           "usr/share/applications/kelvoran.desktop",
                           "usr/share/man/man6/kelvoran.6"] + hall
                          + ["usr/share/kelvoran/" + n for n in self.shipped])
        check(files == expected, "staged files %r" % files)
        if hall:
            with open(os.path.join(stage, hall[1]), encoding="utf-8") as f:
                unit = f.read()
            check('ExecStart="/usr/bin/kelvoran-hall" serve' in unit and '--data "/usr/share/kelvoran"' in unit,
                  "the staged unit names other places: %r" % unit)
        launcher = read(os.path.join(stage, "usr/bin/kelvoran")).decode()
        for line in ("game='/usr/libexec/kelvoran/kelvoran'", "data='/usr/share/kelvoran'"):
            check(line in launcher.splitlines(), "the staged launcher lacks %s" % line)
        page = read(os.path.join(stage, "usr/share/man/man6/kelvoran.6")).decode()
        check(stage not in launcher and stage not in page, "the staging directory leaked in")

    def man_page(self):
        if shutil.which("man") is None:
            print("man is not installed (Debian package man-db): the page is not rendered")
            return e2e.SKIP
        page = os.path.join(self.prefix, "share", "man", "man6", "kelvoran.6")
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        r = subprocess.run(["man", "-l", "--warnings", page], capture_output=True, text=True,
                           env=env, timeout=30)
        check(r.returncode == 0 and r.stderr == "",
              "man -l: exit code %d, %r" % (r.returncode, r.stderr))
        # Hyphens come out as U+2010 or minus signs on some systems.
        out = r.stdout.replace("\u2010", "-").replace("\u2212", "-")
        for text in ("SYNOPSIS", "ПО-РУССКИ", "Клавиши", "IN ENGLISH", "EXIT STATUS",
                     self.data + "/"):
            check(text in out, "the rendered page lacks %r:\n%s" % (text, out))
        return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("--build", required=True)
    ap.add_argument("--window", action="store_true", help="the build has the window front end")
    args = ap.parse_args()
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        return e2e.SKIP
    root = tempfile.mkdtemp(prefix="kelvoran-install-")
    test = Test(args, root)
    try:
        code = test.run()
        print("PASS installed game" if code == 0 else "SKIP installed game")
        return code
    except Failure as e:
        print("FAIL installed game: %s" % e)
        return 1
    finally:
        test.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
