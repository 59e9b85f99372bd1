#!/usr/bin/env python3
"""The game in a terminal of an 8-bit character set: under a KOI8-R or a
CP866 locale it writes its screens and reads its keys in that set (a name
typed in it becomes the saved game's file name, the end note comes in it
too); under a locale whose set cannot show the game (Latin-1) it refuses at
the start with one clear line. The locales are made for the test with
localedef in a scratch folder (LOCPATH); the game runs on a pseudo-terminal
of its own, whose bytes are read as they come (tmux would take them for
UTF-8).

    locale_charsets.py --binary KELVORAN --data DATA_DIR [SCENARIO...]
    locale_charsets.py --list
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

SKIP = 77
TIMEOUT = 20.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Game:
    """The game started in a scratch folder on a pseudo-terminal of 80x25."""

    def __init__(self, binary, data, env):
        self.dir = tempfile.mkdtemp(prefix="kelvoran-charset-")
        for name in os.listdir(data):
            if os.path.isfile(os.path.join(data, name)):
                shutil.copy(os.path.join(data, name), self.dir)
        self.out = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            try:
                os.chdir(self.dir)
                os.execve(binary, [binary, "--no-record"], env)
            finally:
                os._exit(127)
        self.code = None

    def read(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([self.fd], [], [], max(0.0, end - time.time()))
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                self.ended()
                return
            self.out += chunk

    def wait_for(self, wanted):
        """Until the bytes come (after what was read so far is looked at)."""
        end = time.time() + TIMEOUT
        while wanted not in self.out and time.time() < end and self.code is None:
            self.read(0.2)
        check(wanted in self.out, "the game never wrote %r; it wrote %r" % (wanted, self.out[-300:]))

    def quiet(self):
        """Until the game has written nothing for a moment, or for two
        seconds at most (a field's spinner turns for as long as it waits)."""
        before = None
        end = time.time() + 2.0
        while before != len(self.out) and self.code is None and time.time() < end:
            before = len(self.out)
            self.read(0.4)

    def keys(self, data):
        os.write(self.fd, data)

    def ended(self):
        if self.code is None:
            _, status = os.waitpid(self.pid, 0)
            self.code = os.waitstatus_to_exitcode(status)
        return self.code

    def exit_code(self):
        end = time.time() + TIMEOUT
        while self.code is None and time.time() < end:
            self.read(0.2)
        check(self.code is not None, "the game did not end")
        return self.code

    def close(self):
        if self.code is None:
            os.kill(self.pid, 9)
            self.ended()
        os.close(self.fd)
        shutil.rmtree(self.dir, ignore_errors=True)


def locale_env(locales, name):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env.update({"LOCPATH": locales, "LC_ALL": name, "TERM": "xterm"})
    return env


def played_in(charset, locale):
    def run(args, locales):
        g = Game(args.binary, args.data, locale_env(locales, locale))
        try:
            g.quiet()
            g.keys(b" ")
            g.wait_for("сохраненную".encode(charset))
            check("сохраненную".encode("utf-8") not in g.out, "the screen came in UTF-8")
            g.keys(b"0")
            g.wait_for("Выход".encode(charset))
            g.keys(b"\x1b")
            g.wait_for("Стопудово".encode(charset))
            g.keys(b"1")
            g.wait_for("сохранения".encode(charset))
            g.quiet()
            g.keys("игра".encode(charset))
            g.quiet()
            g.keys(b"\r")
            code = g.exit_code()
            check(code == 0, "the game ended with %d" % code)
            check(os.path.exists(os.path.join(g.dir, "игра.sav")),
                  "the name typed in %s was not read: the folder holds %r" % (charset, os.listdir(g.dir)))
            check("Игра сохранена в файл".encode(charset) in g.out, "the end note is not in %s" % charset)
        finally:
            g.close()
    return run


def refused(charset, locale):
    def run(args, locales):
        g = Game(args.binary, args.data, locale_env(locales, locale))
        try:
            code = g.exit_code()
            text = g.out.decode("ascii", errors="replace").strip()
            check(code == 1, "the game under %s ended with %d, not 1: %r" % (charset, code, text))
            check(len(text.splitlines()) == 1 and "cannot show the game" in text and charset in text,
                  "not one clear line: %r" % text)
        finally:
            g.close()
    return run


SCENARIOS = {
    "koi8_r_locale": ("ru_RU", "KOI8-R", played_in("koi8_r", "ru_RU.KOI8-R")),
    "cp866_locale": ("ru_RU", "IBM866", played_in("cp866", "ru_RU.IBM866")),
    "latin1_locale_refused": ("en_US", "ISO-8859-1", refused("ISO-8859-1", "en_US.ISO-8859-1")),
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary")
    ap.add_argument("--data")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("scenario", nargs="*")
    args = ap.parse_args()
    for name in ("binary", "data"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    if args.list:
        print("\n".join(SCENARIOS))
        return 0
    if shutil.which("localedef") is None:
        print("localedef is not installed (package locales): skipped")
        return SKIP
    failed = 0
    for name in args.scenario or list(SCENARIOS):
        source, charmap, run = SCENARIOS[name]
        locales = tempfile.mkdtemp(prefix="kelvoran-locales-")
        try:
            made = subprocess.run(["localedef", "-i", source, "-f", charmap,
                                   os.path.join(locales, "%s.%s" % (source, charmap))],
                                  capture_output=True, text=True)
            if not os.path.isdir(os.path.join(locales, "%s.%s" % (source, charmap))):
                print("the locale %s.%s cannot be made here: skipped (%s)" % (source, charmap, made.stderr.strip()))
                return SKIP
            run(args, locales)
            print("PASS %s" % name)
        except Failure as e:
            failed += 1
            print("FAIL %s: %s" % (name, e))
        finally:
            shutil.rmtree(locales, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
