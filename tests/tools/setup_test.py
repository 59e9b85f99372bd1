#!/usr/bin/env python3
"""tools/play's and tools/run-tests' set-up, run on made-up machines.

Each machine is a PATH of its own and a folder standing for its files
(KELVORAN_PROBE_ROOT), with stand-ins for apt-get, sudo and npm that record
what they are asked and, like the real ones, make the installed package's
commands and files appear. The cases: a bare machine gets every package its
purposes need (tools/needs), a full one nothing, a machine lacking one
package gets that one, and without sudo or network the scripts stop with
the command to run."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
RUNTIME_DIR = "/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux"
CLANG_MAJOR = "14"
# What each script sets up, by purposes of tools/needs.
PLAY_PURPOSES = ["play"]
PLAY_SAYS = ["window"]
RUN_TESTS_PURPOSES = ["play", "window", "tests", "sanitize", "fuzz", "web", "hall"]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what)


def read_needs():
    needs = []
    with open(os.path.join(ROOT, "tools", "needs"), encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                purpose, probe, package = fields
                needs.append((purpose, probe, package.replace("{clang}", CLANG_MAJOR)))
    return needs


NEEDS = read_needs()


def packages_of(purposes, kind="debian"):
    found = []
    for purpose, _, package in NEEDS:
        is_npm = package.startswith("npm-ci:")
        if purpose in purposes and is_npm == (kind == "npm") and package not in found:
            found.append(package)
    return found


ALL_DEBIAN = packages_of(RUN_TESTS_PURPOSES)
ALL_NPM = packages_of(RUN_TESTS_PURPOSES, "npm")

APT_GET = r'''#!%(python)s
import json, os, sys
log, provides, fails = sys.argv[0] + ".log", json.load(open(%(provides)r)), os.path.exists(%(fails)r)
with open(%(log)r, "a") as f:
    f.write(json.dumps(["apt-get"] + sys.argv[1:]) + "\n")
if "install" in sys.argv:
    if fails:
        sys.exit(100)
    for package in sys.argv[sys.argv.index("install") + 1:]:
        if not package.startswith("-"):
            for path, text in provides[package]:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as out:
                    out.write(text)
                os.chmod(path, 0o755)
'''

NPM = r'''#!%(python)s
import json, os, sys
with open(%(log)r, "a") as f:
    f.write(json.dumps(["npm"] + sys.argv[1:] +
                       ["PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=" + os.environ.get("PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD", "")]) + "\n")
prefix = sys.argv[sys.argv.index("--prefix") + 1]
for installed in %(npm_probes)r.get(prefix, []):
    os.makedirs(os.path.dirname(%(root)r + installed), exist_ok=True)
    open(%(root)r + installed, "w").close()
'''

SUDO = r'''#!%(python)s
import json, os, sys
with open(%(log)r, "a") as f:
    f.write(json.dumps(["sudo"] + sys.argv[1:]) + "\n")
os.execvp(sys.argv[1], sys.argv[1:])
'''

CLANG = '''#!/bin/sh
case "$1" in
  -dumpversion) echo %s.0.6 ;;
  -print-runtime-dir) echo %s ;;
esac
''' % (CLANG_MAJOR, RUNTIME_DIR)


def npm_record(probe):
    """The file npm ci leaves for an npm-lock:DIR probe."""
    assert probe.startswith("npm-lock:"), probe
    return ROOT + "/" + probe[len("npm-lock:"):] + "/node_modules/.package-lock.json"


class Machine:
    """A made-up machine: present(package) puts a package's commands and
    files there, as installing it would."""

    def __init__(self, uid=0, sudo=True, network=True):
        self.dir = tempfile.mkdtemp(prefix="kelvoran-setup-")
        self.bin = os.path.join(self.dir, "bin")
        self.root = os.path.join(self.dir, "root")
        self.log = os.path.join(self.dir, "asked.log")
        os.makedirs(self.bin)
        os.makedirs(self.root)
        # What the scripts themselves run.
        for tool in ("bash", "env", "dirname", "nproc"):
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        self.write(os.path.join(self.bin, "id"), "#!/bin/sh\necho %d\n" % uid)
        fails = os.path.join(self.dir, "no-network")
        if not network:
            open(fails, "w").close()
        provides = os.path.join(self.dir, "provides.json")
        # What npm ci leaves for each folder: the record of what it installed.
        npm_probes = {}
        for _, probe, p in NEEDS:
            if p.startswith("npm-ci:"):
                npm_probes.setdefault(ROOT + "/" + p[len("npm-ci:"):], []).append(npm_record(probe))
        self.subst = {"python": sys.executable, "log": self.log, "provides": provides, "fails": fails,
                      "root": self.root, "npm_probes": npm_probes}
        with open(provides, "w") as f:
            json.dump({p: self.files_of(p) for p in ALL_DEBIAN}, f)
        self.write(os.path.join(self.bin, "apt-get"), APT_GET % self.subst)
        if sudo:
            self.write(os.path.join(self.bin, "sudo"), SUDO % self.subst)

    @staticmethod
    def write(path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)

    def files_of(self, package):
        files = []
        for _, probe, p in NEEDS:
            if p != package:
                continue
            if probe.startswith("clang-runtime:"):
                glob = probe[len("clang-runtime:"):]
                files.append((self.root + RUNTIME_DIR + "/" + glob.replace("*", "-x86_64.a"), ""))
            elif probe.startswith("/"):
                files.append((self.root + probe, ""))
            elif "/" in probe:
                files.append((self.root + ROOT + "/" + probe, ""))
            else:
                text = {"clang++": CLANG, "npm": NPM % self.subst}.get(probe, "#!/bin/sh\n")
                files.append((os.path.join(self.bin, probe), text))
        return list(dict.fromkeys(files))

    def present(self, package):
        if package.startswith("npm-ci:"):
            for _, probe, p in NEEDS:
                if p == package:
                    self.write(self.root + npm_record(probe), "")
            return
        for path, text in self.files_of(package):
            self.write(path, text)

    def run(self, *command):
        if os.path.exists(self.log):
            os.remove(self.log)
        env = {"PATH": self.bin, "KELVORAN_PROBE_ROOT": self.root, "HOME": self.dir, "LANG": "C.UTF-8"}
        r = subprocess.run([os.path.join(ROOT, command[0])] + list(command[1:]), env=env, cwd=self.dir,
                           capture_output=True, text=True, timeout=60)
        asked = []
        if os.path.exists(self.log):
            with open(self.log) as f:
                asked = [json.loads(line) for line in f]
        return r, asked

    def remove(self):
        shutil.rmtree(self.dir)


def installed(asked):
    """The Debian packages that apt-get install was asked for, in order."""
    packages = []
    for call in asked:
        if call[0] == "apt-get" and "install" in call:
            packages += [a for a in call[call.index("install") + 1:] if not a.startswith("-")]
    return packages


def npm_calls(asked):
    return [call for call in asked if call[0] == "npm"]


def full_machine(**kw):
    m = Machine(**kw)
    for package in ALL_DEBIAN + ALL_NPM:
        m.present(package)
    return m


def bare_machine():
    m = Machine()
    r, asked = m.run("tools/play", "--setup")
    check(r.returncode == 0, "play on a bare machine: exit %d\n%s" % (r.returncode, r.stderr))
    check(sorted(installed(asked)) == sorted(packages_of(PLAY_PURPOSES)),
          "play on a bare machine asks for %s, not %s" % (packages_of(PLAY_PURPOSES), installed(asked)))
    check(not npm_calls(asked), "play runs no npm")
    check(not any(call[0] == "sudo" for call in asked), "play as root uses no sudo")
    said = [line for line in r.stdout.splitlines() if "the window needs" in line]
    check(len(said) == 1 and all(p in said[0] for p in packages_of(PLAY_SAYS)),
          "play says in one line what the window needs: %r" % r.stdout)
    check(all("installing" not in line or p not in line for line in r.stdout.splitlines()
              for p in packages_of(PLAY_SAYS)), "play installs nothing for the window")

    r, asked = m.run("tools/run-tests", "setup")
    check(r.returncode == 0, "run-tests setup on a bare machine: exit %d\n%s" % (r.returncode, r.stderr))
    wanted = [p for p in ALL_DEBIAN if p not in packages_of(PLAY_PURPOSES)]
    check(sorted(installed(asked)) == sorted(wanted),
          "run-tests asks for every package left, once each: %s, not %s" % (wanted, installed(asked)))
    check("libclang-rt-%s-dev" % CLANG_MAJOR in installed(asked), "run-tests asks for clang's runtime")
    web = os.path.join(ROOT, "tests", "web")
    check(npm_calls(asked) and all(c[1] == "ci" and c[c.index("--prefix") + 1] == web
                                   and c[-1] == "PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1" for c in npm_calls(asked)),
          "run-tests runs npm ci in tests/web without a browser download: %s" % npm_calls(asked))
    check(all("installing" in r.stdout and p in r.stdout for p in wanted), "run-tests says what it installs")

    # Now everything is there.
    for command in (("tools/play", "--setup"), ("tools/run-tests", "setup")):
        r, asked = m.run(*command)
        check(r.returncode == 0 and not asked, "%s again asks for nothing: %s" % (command[0], asked))
    m.remove()


def full():
    m = full_machine(uid=1000)
    for command in (("tools/play", "--setup"), ("tools/run-tests", "setup")):
        r, asked = m.run(*command)
        check(r.returncode == 0 and not asked and "the window needs" not in r.stdout,
              "%s on a full machine asks and says nothing: %s %r" % (command[0], asked, r.stdout))
    m.remove()


def one_missing():
    # Each package missing alone is asked for alone, by the script whose
    # purposes need it; play only names the window's.
    def lacking(package):
        m = full_machine()
        if not package.startswith("npm-ci:"):
            for path, _ in m.files_of(package):
                os.remove(path)
        else:
            shutil.rmtree(m.root + ROOT + "/" + package[len("npm-ci:"):] + "/node_modules")
        return m

    for package in ALL_DEBIAN + ALL_NPM:
        m = lacking(package)
        r, asked = m.run("tools/run-tests", "setup")
        m.remove()
        if package.startswith("npm-ci:"):
            check(installed(asked) == [] and len(npm_calls(asked)) == 1, "run-tests without %s: %s" % (package, asked))
        else:
            check(installed(asked) == [package] and not npm_calls(asked),
                  "run-tests without %s asks for it alone: %s" % (package, asked))
        m = lacking(package)
        r, asked = m.run("tools/play", "--setup")
        wanted = [package] if package in packages_of(PLAY_PURPOSES) else []
        check(r.returncode == 0 and installed(asked) == wanted,
              "play without %s asks for %s: %s" % (package, wanted, asked))
        said = package in packages_of(PLAY_SAYS) and package not in packages_of(PLAY_PURPOSES)
        check(("the window needs " + package in r.stdout) == said,
              "play without %s %s the window's need: %r" % (package, "says" if said else "does not say", r.stdout))
        m.remove()


def cannot_install():
    # Not root: through sudo. No sudo, or apt-get failing: the command to run.
    play = " ".join(packages_of(PLAY_PURPOSES))
    line = "apt-get update && apt-get install -y --no-install-recommends " + play
    cases = [
        # uid, sudo, network, exit 0?, the command shown, apt-get run through sudo
        (1000, True, True, True, None, True),
        (1000, False, True, False, "su -c '%s'" % line, False),
        (0, True, False, False, line, False),
        (1000, True, False, False, "sudo sh -c '%s'" % line, True),
    ]
    for uid, sudo, network, ok, shown, through_sudo in cases:
        name = "uid %d, %s, %s" % (uid, "sudo" if sudo else "no sudo", "network" if network else "no network")
        m = Machine(uid=uid, sudo=sudo, network=network)
        r, asked = m.run("tools/play", "--setup")
        check((r.returncode == 0) == ok, "%s: play exits %d\n%s" % (name, r.returncode, r.stderr))
        if shown:
            check(shown in r.stderr.splitlines()[-1], "%s: play ends with %r:\n%s" % (name, shown, r.stderr))
        apt = [i for i, c in enumerate(asked) if c[0] == "apt-get"]
        check(bool(apt) == sudo, "%s: apt-get run: %s" % (name, asked))
        check(all(i > 0 and asked[i - 1][0] == "sudo" for i in apt) == through_sudo or not apt,
              "%s: apt-get %s through sudo: %s" % (name, "goes" if through_sudo else "does not go", asked))
        m.remove()
    # npm ci failing: its command is shown.
    m = full_machine()
    shutil.rmtree(m.root + ROOT + "/tests/web/node_modules")
    m.write(os.path.join(m.bin, "npm"), "#!/bin/sh\nexit 1\n")
    r, _ = m.run("tools/run-tests", "setup")
    shown = "PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix " + os.path.join(ROOT, "tests", "web")
    check(r.returncode != 0 and shown in r.stderr.splitlines()[-1],
          "npm ci failing: run-tests ends with %r:\n%s" % (shown, r.stderr))
    m.remove()


def stale_node_packages():
    # A lock file newer than the last npm ci (a merge brought a package):
    # npm ci again, once.
    m = full_machine()
    for _, probe, p in NEEDS:
        if p.startswith("npm-ci:"):
            os.utime(m.root + npm_record(probe), (1, 1))
    r, asked = m.run("tools/run-tests", "setup")
    check(r.returncode == 0 and installed(asked) == [] and len(npm_calls(asked)) == 1,
          "run-tests with node packages older than their lock file: %s" % asked)
    r, asked = m.run("tools/run-tests", "setup")
    check(r.returncode == 0 and not asked, "run-tests after npm ci asks for nothing: %s" % asked)
    m.remove()


def named_stages():
    # Named stages install only what they need.
    m = Machine()
    r, asked = m.run("tools/run-tests", "sanitize")
    wanted = packages_of(["play", "tests", "sanitize", "hall"])
    check(sorted(installed(asked)) == sorted(wanted) and not npm_calls(asked),
          "run-tests sanitize asks for %s: %s" % (wanted, asked))
    m.remove()


# The node the pins are meant for: Debian 12's.
DEBIAN_NODE = (18, 19, 0)


def version_of(text):
    parts = [int(p) for p in text.lstrip("v=").split(".")]
    return tuple(parts + [0] * (3 - len(parts)))


def node_satisfies(node, wanted):
    """Whether the node version meets an `engines` range: alternatives
    (||) of comparisons (>=, >, <=, <, =, ^, ~, x-ranges) joined by
    blanks. A range of another shape raises, so that no pin passes
    unread."""
    def one(term):
        for op in (">=", "<=", ">", "<", "^", "~", "="):
            if term.startswith(op):
                v = term[len(op):]
                break
        else:
            op, v = "=", term
        if v in ("*", "x", ""):
            return True
        fields = v.split(".")
        if not all(f.isdigit() or f in ("x", "*") for f in fields) or len(fields) > 3:
            raise ValueError("an engines range this test cannot read: %r" % wanted)
        known = [int(f) for f in fields if f.isdigit()]
        low = tuple(known + [0] * (3 - len(known)))
        if op == ">=":
            return node >= low
        if op == ">":
            return node > low
        if op == "<=":
            return node <= low if len(known) == 3 else node[:len(known)] <= tuple(known)
        if op == "<":
            return node < low
        if op == "^":
            return node >= low and node[0] == low[0]
        if op == "~" or len(known) < 3:
            return node >= low and node[:max(1, min(len(known), 2))] == low[:max(1, min(len(known), 2))]
        return node == low

    return any(all(one(t) for t in alt.split()) for alt in wanted.split("||"))


def engines_cases():
    # The reading of a range, on the forms the registry's packages use.
    cases = [(">=18", True), (">=22.12.0", False), (">= 14.17", True), ("^18.12.0 || >=20", True),
             ("^16 || ^20", False), (">=12 <18", False), ("18.x", True), ("*", True), ("~18.19.0", True),
             (">=4", True)]
    for wanted, holds in cases:
        got = node_satisfies(DEBIAN_NODE, wanted.replace(">= ", ">="))
        check(got == holds, "node %s against %r: %s" % (DEBIAN_NODE, wanted, got))
    try:
        node_satisfies(DEBIAN_NODE, "latest")
        check(False, "an unreadable engines range passed")
    except ValueError:
        pass


def pins_fit_debian_node():
    # Every package pinned in a lock file of the tree installs on Debian
    # 12's node without an engine warning.
    engines_cases()
    locks = []
    for top, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in ("node_modules", ".git") and not d.startswith("build")]
        locks += [os.path.join(top, "package-lock.json")] if "package-lock.json" in files else []
    check(locks, "no package-lock.json in the tree")
    for lock in locks:
        with open(lock, encoding="utf-8") as f:
            packages = json.load(f).get("packages", {})
        for name, package in packages.items():
            wanted = (package.get("engines") or {}).get("node") if isinstance(package.get("engines"), dict) else None
            if wanted:
                check(node_satisfies(DEBIAN_NODE, wanted.replace(">= ", ">=")),
                      "%s: %s %s wants node %s" % (os.path.relpath(lock, ROOT), name or "(the project)",
                                                    package.get("version", ""), wanted))


ALL_CASES = ["bare_machine", "full", "one_missing", "cannot_install", "stale_node_packages", "named_stages",
             "pins_fit_debian_node"]

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print("\n".join(ALL_CASES))
        sys.exit(0)
    for name in sys.argv[1:] or ALL_CASES:
        globals()[name]()
    print("%d failed" % len(failures) if failures else "passed")
    sys.exit(1 if failures else 0)
