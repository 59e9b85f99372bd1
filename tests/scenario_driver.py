"""The one driver of the scenarios that play the real programs: the binary
in tmux (tests/e2e/) and the window under Xvfb (tests/window_under_xvfb/).
Each script lists its scenarios by name and hands them here with how to
make the scratch game each one plays in; this reads the command line, says
the scenarios (--list), skips when a tool the scenarios need is missing,
and plays each scenario asked for (or all) in a game of its own.

    SCRIPT --binary build/kelvoran --data data [OPTIONS] [SCENARIO...]
    SCRIPT --list

Exit status: 0 passed, 1 failed, 77 skipped.
"""
import argparse
import os
import shutil
import sys
import time

SKIP = 77


class Failure(Exception):
    pass


def check(condition, message, shown=None):
    """Fails the scenario with the message, and what the program showed
    (its screen's text) when it is given."""
    if not condition:
        if shown is not None:
            message += "\n--- screen ---\n" + shown.text()
        raise Failure(message)


def run_driver(scenarios, make_game, needs, options=(), paths=(), chosen=None):
    """scenarios: name -> function(game). make_game(args) makes the game a
    scenario plays in (it has close()). needs: the programs the scenarios
    run. options: (flag, argparse keywords) of the script's own; paths: the
    options that name files, made absolute. chosen(args): the (name,
    function) pairs to play, when the script chooses them itself."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary")
    ap.add_argument("--data")
    ap.add_argument("--list", action="store_true")
    for flag, keywords in options:
        ap.add_argument(flag, **keywords)
    ap.add_argument("scenario", nargs="*")
    args = ap.parse_args()
    for name in ("binary", "data") + tuple(paths):
        if getattr(args, name, None):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    if args.list:
        print("\n".join(scenarios))
        return 0
    for tool in needs:
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return SKIP
    plays = chosen(args) if chosen else [(n, scenarios[n]) for n in args.scenario or list(scenarios)]
    failed = 0
    for name, play in plays:
        game = make_game(args)
        started = time.time()
        try:
            play(game)
            print("PASS %s (%.1fs)" % (name, time.time() - started))
        except Failure as e:
            failed += 1
            print("FAIL %s: %s" % (name, e))
        finally:
            game.close()
    sys.stdout.flush()
    return 1 if failed else 0
