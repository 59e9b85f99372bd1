#!/usr/bin/env python3
"""The game in its window, under a virtual X server (Xvfb): screenshots
read back cell by cell (each cell's pixels against the glyphs of the
game's own VGA font, and its exact colours), keys typed with xdotool, and
the window closed as a window manager closes it.

    window_test.py --binary build/kelvoran --data data --font build/generated/vga_font.cpp SCENARIO
    window_test.py --list
    window_test.py ... --screenshot docs/window.png   (the winter menu, as a PNG)
    window_test.py ... --figures                      (processor time and memory of the window)

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or xwd).
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import scenario_driver  # noqa: E402
import xshot  # noqa: E402
from scenario_driver import SKIP, Failure, check  # noqa: E402,F401

# How long a wait for a screen or an end may take before it fails: long,
# for a machine running every test at once; a wait that succeeds returns
# as soon as the screen is there.
TIMEOUT = 45.0
COLS, ROWS, CW, CH = 80, 25, 9, 16
VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
BLACK, BLUE, GREEN, LIGHT_GREY, DARK_GREY = VGA[0], VGA[1], VGA[2], VGA[7], VGA[8]




def load_font(path):
    """The 256 glyphs of the generated font source, 16 rows of 8 bits each."""
    glyphs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*\{\{([0-9A-Fx, ]+)\}\},\s*// ([0-9A-F]{2})h", line)
            if m:
                glyphs[int(m.group(2), 16)] = [int(v, 16) for v in m.group(1).split(",")]
    check(len(glyphs) == 256, "the font source has %d glyphs" % len(glyphs))
    return glyphs


def shape(rows):
    """A glyph's pixels as differences from its top-left pixel: the same
    whichever of two colours is the foreground."""
    first = rows[0] >> 7 & 1
    return tuple(tuple((r >> (7 - x) & 1) ^ first for x in range(8)) for r in rows)


# The X keysyms of the Cyrillic letters.
CYRILLIC_KEYSYMS = dict(zip("юабцдефгхийклмнопярстужвьызшэщчъ", range(0x6C0, 0x6E0)))
CYRILLIC_KEYSYMS.update({ch.upper(): k + 0x20 for ch, k in CYRILLIC_KEYSYMS.items()})
CYRILLIC_KEYSYMS.update({"ё": 0x6A3, "Ё": 0x6B3})


class X:
    """A virtual X server of our own."""

    def __init__(self, depth=24):
        r, w = os.pipe()
        # -noreset: by default the server starts anew whenever its last
        # client leaves (an xdotool or xwd just run, a game just ended),
        # refusing a game that connects meanwhile and forgetting the keys
        # bound below.
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x%d" % depth,
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        with os.fdopen(r, "rb") as f:
            while not number.endswith(b"\n"):
                c = f.read(1)
                if not c:
                    raise Failure("Xvfb did not start")
                number += c
        self.display = ":" + number.decode().strip()
        self.letter_keys = {}

    def letter_key(self, ch):
        """The keysym of a Cyrillic letter, bound (small and capital) to a
        spare key of its own for good. xdotool's type binds such a letter
        to a spare key only for the moment of its press and unbinds it
        after: a game reading the press after the unbinding (on a loaded
        machine) gets no letter at all."""
        low = ch.lower()
        if low not in self.letter_keys:
            x11 = ctypes.CDLL("libX11.so.6")
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
            x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
            x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                                ctypes.POINTER(ctypes.c_int)]
            x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
            x11.XFree.argtypes = [ctypes.c_void_p]
            x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
            x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
            d = x11.XOpenDisplay(self.display.encode())
            check(d, "cannot open the display to bind %r to a key" % ch)
            try:
                first, last, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
                x11.XDisplayKeycodes(d, ctypes.byref(first), ctypes.byref(last))
                count = last.value - first.value + 1
                table = x11.XGetKeyboardMapping(d, first.value, count, ctypes.byref(per))
                spare = [first.value + i for i in range(count)
                         if not any(table[i * per.value + j] for j in range(per.value))]
                x11.XFree(table)
                check(spare, "no spare key is left for %r" % ch)
                syms = (ctypes.c_ulong * 2)(CYRILLIC_KEYSYMS[low], CYRILLIC_KEYSYMS[low.upper()])
                x11.XChangeKeyboardMapping(d, spare[0], 2, syms, 1)
                x11.XSync(d, 0)
            finally:
                x11.XCloseDisplay(d)
            self.letter_keys[low] = spare[0]
        return "0x%x" % CYRILLIC_KEYSYMS[ch]

    def run(self, *args, **kw):
        return subprocess.run(list(args), env=dict(os.environ, DISPLAY=self.display), capture_output=True,
                              text=True, timeout=20, **kw)

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Window:
    """The game in its window: screenshots read as cells, keys, closing."""

    def __init__(self, x, binary, folder, font, extra=()):
        self.x = x
        self.font = font
        self.shapes = {}
        for code, rows in font.items():
            self.shapes.setdefault(shape(rows), code)
        # The Russian edition unless a scenario asks for another, whatever
        # the locale of the machine running the tests.
        self.proc = subprocess.Popen([binary, "--window", *extra], cwd=folder,
                                     env=dict(os.environ, DISPLAY=x.display, LC_ALL="C.UTF-8"), stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        deadline = time.time() + TIMEOUT
        self.id = None
        while time.time() < deadline and self.id is None:
            # The game's name, after which a playback shows its state.
            out = x.run("xdotool", "search", "--name", "^Kelvoran( - .*)?$").stdout.split()
            if out:
                self.id = int(out[0])
            else:
                time.sleep(0.1)
        if self.id is None:
            self.kill()
            out, err = self.proc.communicate()
            raise Failure("no window appeared (exit %s): %r" % (self.proc.returncode, err.decode()[-500:]))
        self.shot = None

    def take(self):
        # A screenshot refused while the game still runs (the server was
        # busy with the window, as on a loaded machine) is taken again; a
        # game that has ended fails the test with what it wrote.
        for attempt in range(5):
            try:
                self.shot = xshot.shoot(self.x.display, self.id)
                break
            except subprocess.CalledProcessError:
                if self.proc.poll() is not None:
                    err = self.proc.communicate()[1].decode(errors="replace")
                    raise Failure("the game ended (exit %d) while its window was watched: %s"
                                  % (self.proc.returncode, err[-500:]))
                if attempt == 4:
                    raise
                time.sleep(0.2)
        s = self.shot
        self.scale = max(1, min(s.width // (COLS * CW), s.height // (ROWS * CH)))
        self.left = (s.width - COLS * CW * self.scale) // 2
        self.top = (s.height - ROWS * CH * self.scale) // 2
        self.cells = None
        return s

    def pixel(self, col, row, x, y):
        """Pixel x, y (in VGA pixels) of cell col, row (from 1) of the last shot."""
        return self.shot.pixel(self.left + ((col - 1) * CW + x) * self.scale + self.scale // 2,
                               self.top + ((row - 1) * CH + y) * self.scale + self.scale // 2)

    def cell_shapes(self):
        """The shape of every cell of the last shot, row by row."""
        if self.cells is None:
            rgb, width, half = self.shot.rgb, self.shot.width, self.scale // 2
            self.cells = []
            for row in range(ROWS):
                line = []
                ys = [self.top + (row * CH + y) * self.scale + half for y in range(CH)]
                for col in range(COLS):
                    xs = [self.left + (col * CW + x) * self.scale + half for x in range(8)]
                    i0 = (ys[0] * width + xs[0]) * 3
                    first = rgb[i0:i0 + 3]
                    line.append(tuple(tuple(int(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] != first)
                                            for x in xs) for y in ys))
                self.cells.append(line)
        return self.cells

    def cell_shape(self, col, row):
        return self.cell_shapes()[row - 1][col - 1]

    def colours(self, col, row):
        """The cell's foreground and background: the background is the
        ninth column's colour for all but the line-drawing codes."""
        bg = self.pixel(col, row, 8, 0)
        fg = {self.pixel(col, row, x, y) for y in range(CH) for x in range(CW)} - {bg}
        return (fg.pop() if len(fg) == 1 else None), bg

    def text(self):
        """The screen as text (a Latin letter stands for its Cyrillic twin)."""
        return "\n".join("".join(cp866_char(self.shapes.get(c, 0x3F)) for c in line) for line in self.cell_shapes())

    def shows(self, col, row, text):
        """The cells from col, row have exactly the glyphs of the text."""
        want = [shape(self.font[b]) for b in text.encode("cp866")]
        return self.cell_shapes()[row - 1][col - 1:col - 1 + len(want)] == want

    def on_screen(self, text):
        want = [shape(self.font[b]) for b in text.encode("cp866")]
        return any(line[i:i + len(want)] == want for line in self.cell_shapes()
                   for i in range(COLS - len(want) + 1))

    def wait_for(self, what, col=None, row=None):
        deadline = time.time() + TIMEOUT
        while True:
            self.take()
            if self.on_screen(what) if col is None else self.shows(col, row, what):
                return
            if time.time() > deadline:
                raise Failure("%r never appeared; the window shows:\n%s" % (what, self.text()))
            time.sleep(0.2)

    def keys(self, *names):
        self.x.run("xdotool", "windowfocus", "--sync", str(self.id))
        for n in names:
            self.x.run("xdotool", "key", "--delay", "80", n)
            time.sleep(0.15)

    def type(self, text):
        """The text typed key by key: each Cyrillic letter on a key bound to
        it for good, each Latin letter and digit on its own key."""
        syms = [self.x.letter_key(ch) if ch in CYRILLIC_KEYSYMS else "0x%x" % ord(ch) for ch in text]
        check(all(ch in CYRILLIC_KEYSYMS or " " < ch < "\x7f" for ch in text), "cannot type %r" % text)
        self.x.run("xdotool", "windowfocus", "--sync", str(self.id))
        self.x.run("xdotool", "key", "--delay", "120", *syms)
        time.sleep(0.2)

    def close_request(self):
        """What a window manager sends when the player clicks the close
        button: a WM_DELETE_WINDOW client message."""
        close_window(self.x.display, self.id)

    def exit_code(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Failure("the game did not end")

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def end_with_ctrl_c(self):
        """Ctrl-C in the window ends the game (130); what it wrote."""
        self.keys("ctrl+c")
        code = self.exit_code()
        out, err = self.proc.communicate()
        check(code == 130, "Ctrl-C must end the game with 130, not %d: %r" % (code, err.decode()[-500:]))
        return out.decode(), err.decode()

    def peak_rss_kb(self):
        """The most memory the game has held so far (VmHWM)."""
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise Failure("the game's peak memory cannot be read")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def cp866_char(code):
    return bytes([code]).decode("cp866") if code >= 32 else " "


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close_window(display, window):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x11.XOpenDisplay(display.encode())
    check(d, "cannot open the display to close the window")
    ev = XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.display = d
    ev.xclient.window = window
    ev.xclient.message_type = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    ev.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(d, window, 0, 0, ctypes.byref(ev))
    x11.XFlush(d)
    x11.XCloseDisplay(d)


class Game:
    """A scratch folder with the data files, a virtual X server, the game."""

    def __init__(self, args):
        self.args = args
        self.font = load_font(args.font)
        self.dir = tempfile.mkdtemp(prefix="kelvoran-window-")
        for name in os.listdir(args.data):
            if os.path.isfile(os.path.join(args.data, name)):
                shutil.copy(os.path.join(args.data, name), self.dir)
        self.x = X()
        self.windows = []

    def start(self, *extra):
        w = Window(self.x, self.args.binary, self.dir, self.font, extra)
        self.windows.append(w)
        return w

    def picture_line(self, name, n):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read().split(b"\r\n")[n - 1].decode("cp866")

    def close(self):
        for w in self.windows:
            w.kill()
        self.x.close()
        shutil.rmtree(self.dir, ignore_errors=True)


SCENARIOS = {}


def scenario(fn):
    SCENARIOS[fn.__name__] = fn
    return fn


def to_winter_menu(w, game):
    first = game.picture_line("kelvoran.asc", 1).rstrip()
    w.wait_for(first, 1, 1)
    w.keys("space")
    w.wait_for("ранее сохраненную игру?")
    w.keys("0")
    w.wait_for("ESC - Выход из игры")


@scenario
def screens_colours_and_keys(game):
    w = game.start()
    first = game.picture_line("kelvoran.asc", 1).rstrip()
    w.wait_for(first, 1, 1)
    check(w.scale == 2, "the window is not drawn at twice the VGA size: %d" % w.scale)
    check((w.shot.width, w.shot.height) == (1440, 800), "window size %dx%d" % (w.shot.width, w.shot.height))
    # The title in green on black, as the VGA shows it.
    fg, bg = w.colours(1, 1)
    check(bg == BLACK and fg in (None, GREEN), "title colours %06x on %06x" % (fg or 0, bg))
    w.keys("space")
    w.wait_for("ранее сохраненную игру?")
    check(w.shows(48, 10, "Хотите загрузить"), "load offer misplaced:\n" + w.text())
    check(w.colours(48, 10) == (DARK_GREY, LIGHT_GREY), "load offer colours %r" % (w.colours(48, 10),))
    w.keys("0")
    w.wait_for("ESC - Выход из игры")
    check(w.shows(40, 6, "F1 - Посмотреть..."), "winter menu misplaced:\n" + w.text())
    check(w.colours(40, 6) == (BLUE, LIGHT_GREY), "winter menu colours %r" % (w.colours(40, 6),))
    # The glyph of F at 40, 6, pixel by pixel, foreground and background.
    f_rows = game.font[ord("F")]
    for y in range(CH):
        for x in range(CW):
            want = BLUE if x < 8 and f_rows[y] >> (7 - x) & 1 else LIGHT_GREY
            check(w.pixel(40, 6, x, y) == want, "pixel %d,%d of F is %06x" % (x, y, w.pixel(40, 6, x, y)))
    if game.args.screenshot:
        w.shot.save_png(game.args.screenshot)
    w.keys("F1")
    w.wait_for("1 - Разведданные")
    w.keys("1")
    w.wait_for("Наша тусовка:")
    w.take()
    for text in ("Людей - 20чел.", "Земли - 30га.", "Травки - 30т."):
        check(w.on_screen(text), "the report lacks %r:\n%s" % (text, w.text()))
    w.keys("space")
    w.wait_for("2 - Дополнительные расходы")
    w.keys("0")
    w.wait_for("ESC - Выход из игры")
    # Quit, save under a Cyrillic name typed as text.
    w.keys("Escape")
    w.wait_for("Стопудово хочешь выйти?")
    w.keys("1")
    w.wait_for("для сохранения игры:")
    w.type("игра1")
    w.wait_for("игра1")
    w.keys("BackSpace")
    w.type("2")
    w.keys("Return")
    check(w.exit_code() == 0, "saving must end with 0")
    check(os.path.exists(os.path.join(game.dir, "игра2.sav")), "no игра2.sav: %r" % os.listdir(game.dir))


@scenario
def english_edition(game):
    # The English edition's data read where --data says, the player's files
    # written in the game's folder.
    w = game.start("--lang", "en", "--data", game.args.data)
    with open(os.path.join(game.args.data, "en", "kelvoran.asc"), "rb") as f:
        first = f.read().split(b"\r\n")[0].decode("cp866").rstrip()
    w.wait_for(first, 1, 1)
    w.keys("space")
    w.wait_for("previously saved game?")
    check(w.shows(48, 10, "Want to load a"), "load offer misplaced:\n" + w.text())
    w.keys("0")
    w.wait_for("ESC - Quit the game")
    check(w.colours(40, 6) == (BLUE, LIGHT_GREY), "winter menu colours %r" % (w.colours(40, 6),))
    check(not any("\u0400" <= ch <= "\u04ff" for ch in w.text()), "Cyrillic on the English screen:\n" + w.text())
    w.keys("Escape")
    w.wait_for("Quit? Like, for real?")
    w.keys("1")
    w.wait_for("to save the game:")
    w.type("Eng1")
    w.wait_for("Eng1")
    w.keys("Return")
    check(w.exit_code() == 0, "saving must end with 0")
    check(os.path.exists(os.path.join(game.dir, "Eng1.sav")), "no Eng1.sav: %r" % os.listdir(game.dir))


@scenario
def yo_typed_arrives_as_ye(game):
    """Ё and ё typed in a name come as Е and е: the fields refuse the codes
    where code page 866 keeps them."""
    w = game.start()
    to_winter_menu(w, game)
    w.keys("Escape")
    w.wait_for("Стопудово хочешь выйти?")
    w.keys("1")
    w.wait_for("для сохранения игры:")
    w.type("Ёжё")
    w.wait_for("Еже")
    w.keys("Return")
    check(w.exit_code() == 0, "saving must end with 0")
    check(os.path.exists(os.path.join(game.dir, "Еже.sav")), "no Еже.sav: %r" % os.listdir(game.dir))


@scenario
def closing_the_window_ends_the_game(game):
    w = game.start()
    to_winter_menu(w, game)
    w.close_request()
    code = w.exit_code()
    err = w.proc.communicate()[1].decode(errors="replace") if code != 129 else ""
    check(code == 129, "closing the window must end the game as a lost terminal (129), not %d: %s" % (code, err[-500:]))
    left = [n for n in os.listdir(game.dir) if n.endswith(".sav") or ".tmp" in n]
    check(not left, "closing left files behind: %r" % left)


def lock_held_window(end):
    """Another program holds the folder's lock as the ruler's name is
    entered: the window says what it waits for and still ends at once on
    its close button (129) or on SIGTERM, leaving the list as it was."""
    def run(game):
        import fcntl
        import signal
        scores = os.path.join(game.dir, "scores")
        counts = [300, 250, 200, 150, 120, 100, 80, 60, 40, 10]
        with open(scores, "wb") as f:
            for i, people in enumerate(counts, 1):
                f.write(("Правитель %d\r\n(Деревня    )\r\n%d\r\n" % (i, people)).encode("cp866"))
        with open(scores, "rb") as f:
            before = f.read()
        w = game.start()
        to_winter_menu(w, game)
        w.keys("Escape")
        w.wait_for("Стопудово хочешь выйти?")
        w.keys("1")
        w.wait_for("для сохранения игры:")
        w.keys("Return")
        w.wait_for("Впишите свое имя в Зал славы:")
        holder = os.open(game.dir, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            w.type("Zhdun")
            w.keys("Return")
            w.wait_for("Файл scores занят другой программой, ждём...", 19, 7)
            started = time.time()
            if end == "close":
                w.close_request()
                want = (129,)
            else:
                w.proc.send_signal(signal.SIGTERM)
                want = (143, -signal.SIGTERM)
            code = w.exit_code(timeout=5.0)
            check(code in want, "the waiting window ended with %d, not %r" % (code, want))
            check(time.time() - started < 3.0, "the window took %.1f s to end" % (time.time() - started))
        finally:
            os.close(holder)
        with open(scores, "rb") as f:
            check(f.read() == before, "scores changed though the game was ended")
    return run


SCENARIOS["lock_held_close_button"] = lock_held_window("close")
SCENARIOS["lock_held_sigterm"] = lock_held_window("sigterm")


def recording_of(game):
    """The one recording the game made in replays/, as text."""
    folder = os.path.join(game.dir, "replays")
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check(len(names) == 1, "replays/ holds %r, not one recording" % names)
    with open(os.path.join(folder, names[0]), "rb") as f:
        return os.path.join(folder, names[0]), f.read().decode("ascii", errors="replace")


def verified(game, path):
    """kelvoran --verify of a recording: its exit code and line."""
    r = subprocess.run([game.args.binary, "--verify", path], cwd=game.dir, capture_output=True, text=True, timeout=60)
    return r.returncode, (r.stdout + r.stderr).strip()


def signal_sent(name):
    """A signal sent to the process is taken as the terminal takes it: SIGXFSZ
    is ignored and the game goes on; SIGUSR1 and SIGPIPE end the game in
    order, its recording gets its end line, and the process then ends by
    the signal."""
    def run(game):
        import signal
        signo = getattr(signal, name)
        w = game.start()
        to_winter_menu(w, game)
        w.proc.send_signal(signo)
        if signo == signal.SIGXFSZ:
            time.sleep(0.5)
            check(w.proc.poll() is None, "SIGXFSZ ended the window (%s)" % w.proc.poll())
            w.keys("Escape")
            w.wait_for("Стопудово хочешь выйти?")
            w.close_request()
            want = (129,)
            ending = "closed by signal 1"
        else:
            want = (-signo, 128 + signo)
            ending = "closed by signal %d" % signo
        code = w.exit_code(timeout=5.0)
        err = w.proc.communicate()[1].decode(errors="replace")
        check(code in want, "%s: the window ended with %d, not %r: %s" % (name, code, want, err[-300:]))
        path, text = recording_of(game)
        lines = text.rstrip("\n").split("\n")
        check(lines[-1].startswith("end %d " % (want[-1] & 255)), "%s: the recording ends %r" % (name, lines[-1][:60]))
        vcode, line = verified(game, path)
        check(vcode == 0 and line.startswith(ending), "%s: --verify says %r (%d)" % (name, line, vcode))
    return run


@scenario
def x_server_gone(game):
    """The X server going away ends the game as a closed window does (129),
    its recording with its end line, which --verify plays to the end."""
    w = game.start()
    to_winter_menu(w, game)
    game.x.proc.kill()
    game.x.proc.wait(timeout=10)
    code = w.exit_code(timeout=5.0)
    err = w.proc.communicate()[1].decode(errors="replace")
    check(code == 129, "the window ended with %d, not 129, when the X server went: %s" % (code, err[-300:]))
    path, text = recording_of(game)
    last = text.rstrip("\n").split("\n")[-1]
    check(last.startswith("end 129 "), "the recording ends %r" % last[:60])
    vcode, line = verified(game, path)
    check(vcode == 0 and line.startswith("closed by signal 1"), "--verify says %r (%d)" % (line, vcode))


for _name in ("SIGXFSZ", "SIGUSR1", "SIGPIPE"):
    SCENARIOS["signal_" + _name.lower()] = signal_sent(_name)


@scenario
def stretched_and_scaled(game):
    w = game.start("--scale", "1", "--stretch")
    deadline = time.time() + TIMEOUT
    while True:
        s = w.take()
        if (s.width, s.height) == (720, 540) or time.time() > deadline:
            break
        time.sleep(0.2)
    check((s.width, s.height) == (720, 540), "a stretched window at scale 1 is 720x540, not %dx%d"
          % (s.width, s.height))
    # Cells are read at their stretched place too: rows of 16 VGA lines
    # become 21.6 window lines, so only the first row is checked, whose
    # lines fall on whole window lines.
    w.keys("space")
    deadline = time.time() + TIMEOUT
    while True:
        w.take()
        # The load offer's light grey background, 4:3 or not.
        if w.shot.pixel(700, 530) == LIGHT_GREY or time.time() > deadline:
            break
        time.sleep(0.2)
    check(w.shot.pixel(700, 530) == LIGHT_GREY, "the stretched picture does not fill the window")
    w.keys("Escape")
    check(w.exit_code() == 0, "Esc at the load offer must end with 0")


@scenario
def resized_window_stays_sharp(game):
    w = game.start()
    first = game.picture_line("kelvoran.asc", 1).rstrip()
    w.wait_for(first, 1, 1)
    # Smaller, then larger: the picture at the largest whole scale that
    # fits, centred on black, every cell still exactly its glyph; then a
    # key, whose changed cells alone are sent into the resized window.
    for size, scale, left, top in (((800, 500), 1, 40, 50), ((1500, 880), 2, 30, 40)):
        w.x.run("xdotool", "windowsize", str(w.id), str(size[0]), str(size[1]))
        deadline = time.time() + TIMEOUT
        while True:
            s = w.take()
            if ((s.width, s.height) == size and w.shows(1, 1, first)) or time.time() > deadline:
                break
            time.sleep(0.2)
        check((s.width, s.height) == size, "the window is %dx%d, not %dx%d" % (s.width, s.height, *size))
        check((w.scale, w.left, w.top) == (scale, left, top), "scale %d at %d,%d" % (w.scale, w.left, w.top))
        check(w.shows(1, 1, first), "the title is not sharp at scale %d:\n%s" % (scale, w.text()))
        check(s.pixel(left - 1, top) == BLACK and s.pixel(0, 0) == BLACK, "the border is not black")
        check(s.pixel(left, top) == w.pixel(1, 1, 0, 0), "the picture does not start at %d,%d" % (left, top))
    w.keys("space")
    w.wait_for("ранее сохраненную игру?")
    check(w.shows(48, 10, "Хотите загрузить") and w.colours(48, 10) == (DARK_GREY, LIGHT_GREY),
          "the load offer after resizing:\n" + w.text())
    w.keys("Escape")
    check(w.exit_code() == 0, "Esc at the load offer must end with 0")


@scenario
def sixteen_bit_display(game):
    # The window's pixels are not 32-bit there: the picture is drawn into
    # a 32-bit copy and converted as it is sent.
    x = X(depth=16)
    try:
        w = Window(x, game.args.binary, game.dir, game.font)
        game.windows.append(w)
        w.wait_for(game.picture_line("kelvoran.asc", 1).rstrip(), 1, 1)
        w.keys("space")
        w.wait_for("ранее сохраненную игру?")
        check(w.shows(48, 10, "Хотите загрузить"), "load offer misplaced:\n" + w.text())
        # Each colour as near as 5 and 6 bits a channel come to it.
        for got, want in zip(w.colours(48, 10), (DARK_GREY, LIGHT_GREY)):
            check(got is not None and all(abs((got >> k & 255) - (want >> k & 255)) <= 8 for k in (0, 8, 16)),
                  "load offer colours %r" % (w.colours(48, 10),))
        w.keys("Escape")
        check(w.exit_code() == 0, "Esc at the load offer must end with 0")
    finally:
        x.close()


@scenario
def too_large_a_scale_falls_back_to_what_the_display_shows(game):
    # The virtual display is 1600x1000: scale 2 is the largest that fits,
    # or scale 1 for the 4:3 picture (1080 lines at scale 2).
    for extra, size in ((("--scale", "16"), (1440, 800)), (("--scale", "3"), (1440, 800)),
                        (("--scale", "2", "--stretch"), (720, 540))):
        w = game.start(*extra)
        first = game.picture_line("kelvoran.asc", 1).rstrip()
        if "--stretch" not in extra:
            w.wait_for(first, 1, 1)
        s = w.take()
        check((s.width, s.height) == size, "%s opened %dx%d, not %dx%d" % (" ".join(extra), s.width, s.height,
                                                                           *size))
        _, err = w.end_with_ctrl_c()
        check("--scale" in err and "scale %d" % (size[0] // 720) in err,
              "%s does not say which scale it took: %r" % (" ".join(extra), err))


@scenario
def scales_not_whole_numbers_from_1_to_16_are_refused(game):
    # With a display there: a scale taken in part would open a window.
    for scale in ("2abc", "4294967298", "", "-2", "0", "17"):
        try:
            run = subprocess.run([game.args.binary, "--window", "--scale", scale], cwd=game.dir,
                                 env=dict(os.environ, DISPLAY=game.x.display), capture_output=True, text=True,
                                 timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("--scale %r was taken: the game ran" % scale)
        check(run.returncode == 2 and run.stderr.startswith("usage: kelvoran"),
              "--scale %r: exit %d, %r" % (scale, run.returncode, run.stderr))


def unused_display():
    for n in range(90, 1000):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise Failure("no display number is free")


@scenario
def no_display_no_window(game):
    # SDL would open its offscreen driver, which shows nothing, and the
    # game would play on unseen.
    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    base["XDG_RUNTIME_DIR"] = game.dir  # no Wayland compositor there either
    cases = (("DISPLAY unset", {}, "DISPLAY is not set"),
             ("nothing at the display", {"DISPLAY": unused_display()}, "cannot be reached"),
             ("garbage", {"DISPLAY": "garbage!!"}, "cannot be reached"))
    for what, env, why in cases:
        try:
            run = subprocess.run([game.args.binary, "--window"], cwd=game.dir, env=dict(base, **env),
                                 capture_output=True, text=True, timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("%s: the game ran on with no window" % what)
        check(run.returncode == 1, "%s: exit %d, not 1" % (what, run.returncode))
        check("kelvoran: no window can be opened" in run.stderr and why in run.stderr,
              "%s: the game says %r" % (what, run.stderr))
        check(run.stdout == "", "%s: the game wrote %r" % (what, run.stdout))


def write_save(path, year=1, season=1, people=20, weed=30, land=30, bottles=0):
    """A saved game as the game writes it: 21 numbers, CR LF after each."""
    values = [year, season, 0, 0, 0, 0, 0, 0, 0, people, weed, land, bottles, 0, 0,
              35, 60, 200, 50, 0, 0]
    with open(path, "wb") as f:
        f.write(b"".join(b"%d\r\n" % v for v in values))


def to_snowfall(w, game):
    """A game saved in the winter of year 2 opens with the New Year."""
    write_save(os.path.join(game.dir, "year2.sav"), year=2)
    w.wait_for(game.picture_line("kelvoran.asc", 1).rstrip(), 1, 1)
    w.keys("space")
    w.wait_for("ранее сохраненную игру?")
    w.keys("1")
    w.wait_for("сохраненной игры:")
    w.type("year2")
    w.keys("Return")
    w.wait_for("Закончился 1 год вашего правления.")


def figures(game, seconds=5.0):
    """The window's processor time per wall second at the title, in the
    feeding field (its spinner turning) and in the New Year's snowfall,
    and the most memory it held in any of them."""
    def cpu_percent(w, settle):
        time.sleep(settle)
        start_cpu, start = w.cpu_seconds(), time.time()
        time.sleep(seconds)
        return (w.cpu_seconds() - start_cpu) / (time.time() - start) * 100

    w = game.start()
    w.wait_for(game.picture_line("kelvoran.asc", 1).rstrip(), 1, 1)
    print("window_idle_cpu_percent_key_wait: %.2f %%" % cpu_percent(w, 1.0))
    w.keys("space")
    w.wait_for("ранее сохраненную игру?")
    w.keys("0")
    w.wait_for("ESC - Выход из игры")
    w.keys("space")
    w.wait_for("Сколько")
    print("window_cpu_percent_input_field: %.2f %%" % cpu_percent(w, 0.5))
    peak = w.peak_rss_kb()
    w.kill()
    w = game.start()
    to_snowfall(w, game)
    print("window_cpu_percent_snowfall: %.2f %%" % cpu_percent(w, 0.5))
    peak = max(peak, w.peak_rss_kb())
    print("window_peak_rss_kb: %d kB" % peak)


def main():
    def chosen(args):
        names = args.scenario or ([] if args.figures else list(SCENARIOS))
        return [(n, SCENARIOS[n]) for n in names] + ([("figures", figures)] if args.figures else [])
    return scenario_driver.run_driver(
        SCENARIOS, Game, ["Xvfb", "xdotool", "xwd"],
        options=[("--font", {}), ("--screenshot", {}), ("--figures", {"action": "store_true"})],
        paths=["font", "screenshot"], chosen=chosen)


if __name__ == "__main__":
    sys.exit(main())
