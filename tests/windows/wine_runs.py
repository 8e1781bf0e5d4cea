#!/usr/bin/env python3
"""Runs the same sessions through the Linux program and through zelkora.exe under Wine, each
in a fresh 80 x 25 tmux pane, and compares what they leave: VELTRANE.INI byte for byte, the
exit status, and at every step the screen's text and colours (read back with capture-pane).

The Windows program gets TERM=dumb and ZELKORA_CHARSET=ascii, which it must ignore. Wine's
renderer sometimes sends the PC's light grey on black as the terminal's default colours, so
a default foreground reads as 7 and a default background as 0; a blank cell's foreground
cannot be seen and is not compared, nor are the colours of the shell's line after the end.
Every wait is for a condition, with a generous bound.

usage: wine_runs.py LINUX_BINARY WINDOWS_EXE WORK_DIRECTORY   (WINEPREFIX set by the caller;
ONLY="editing keys", say, runs that session alone)
"""
import os
import re
import shlex
import subprocess
import sys
import time

STEP_BOUND_S = 90  # a step's screen must settle within this (a cold Wine takes seconds)
SETTLE_S = 0.4  # two equal captures this far apart: the screen has settled
MATCH_BOUND_S = 15  # how long a settled screen may take to become the reference's
AGAIN_S = 2  # a key wait's key is pressed again when the screen has not moved on by then
runs = 0  # each run gets a tmux server of its own (see run)

# (what the screen shows once the step is reached, the keys that leave it). Keys are
# tmux send-keys words; "lit:" sends the rest literally; "again:" is a key wait's key,
# pressed until the next step shows, since the wait drops keys pressed before it began.
TYPICAL = [
    ("<Y/n>", ["Enter"]),
    ("Enter Your 3-digit Veltrane ID:", ["lit:123", "Enter"]),
    ("(Example:  c:\\veltin):", ["lit:c:\\veltin", "Enter"]),
    ("(Example:  c:\\veltout):", ["lit:c:\\veltout", "Enter"]),
    ("(Example:  c:\\utility):", ["lit:c:\\utility", "Enter"]),
    ("Enter an X when you have finished", ["lit:1", "Enter"]),
    ("Enter the CFG file name:", ["lit:game.cfg", "Enter", "lit:c:\\doors\\game", "Enter"]),
    ("\u221a", ["lit:x", "Enter"]),  # door 1 marked
    ("VELTRANE.INI Created/Updated!", ["Space"]),
    ("EXIT=", []),
]
HUB = [
    ("<Y/n>", ["lit:y", "Enter"]),
    ("(Example:  c:\\veltin):", ["lit:c:\\in", "Enter"]),
    ("(Example:  c:\\veltout):", ["lit:c:\\out", "Enter"]),
    ("(Example:  c:\\utility):", ["lit:c:\\log", "Enter"]),
    ("Enter an X when you have finished", ["lit:25", "Enter"]),
    ("Enter the CFG file name:", ["lit:hub.cfg", "Enter", "lit:c:\\hubdoor", "Enter"]),
    ("\u221a", ["lit:x", "Enter"]),
    ("VELTRANE.INI Created/Updated!", ["lit:q"]),
    ("EXIT=", []),
]
BREAK = [
    ("<Y/n>", ["Enter"]),
    ("Enter Your 3-digit Veltrane ID:", ["lit:12"]),
    # Under Wine a typed ^C is a signal, which overtakes keys not yet read: send it only
    # once the answer shows. It arrives as a Ctrl-C event, not as a key.
    ("Veltrane ID: 12", ["C-c"]),
    ("Hit any key to return to system", ["again:k"]),
    ("EXIT=", []),
]
# The editing keys through Wine's key records. tmux's Home and End reach a Windows program
# under Wine without a key code, so they are sent as ESC [ H and ESC [ F.
HOME, END = "lit:\x1b[H", "lit:\x1b[F"
EDITING = [
    ("<Y/n>", ["Enter"]),
    ("Enter Your 3-digit Veltrane ID:", ["lit:1x3"]),
    ("line:Enter Your 3-digit Veltrane ID: 1x3", ["Left", "Left", "DC"]),
    ("line:Enter Your 3-digit Veltrane ID: 13", ["IC", "lit:2"]),
    ("line:Enter Your 3-digit Veltrane ID: 123", [HOME, "lit:9"]),
    ("line:Enter Your 3-digit Veltrane ID: 923", [END, "BSpace"]),
    ("line:Enter Your 3-digit Veltrane ID: 92", ["Escape"]),
    ("line:Enter Your 3-digit Veltrane ID:", ["lit:456", "C-Left", "lit:7"]),
    ("line:Enter Your 3-digit Veltrane ID: 756", ["Enter"]),
    ("(Example:  c:\\veltin):", ["lit:c:\\in", "Tab", "Enter"]),
    ("(Example:  c:\\veltout):", ["lit:c:\\out", "Enter"]),
    ("(Example:  c:\\utility):", ["lit:c:\\log", "Enter"]),
    ("Enter an X when you have finished", ["lit:2", "Enter"]),
    ("Enter the CFG file name:", ["lit:b.cfg", "Enter", "lit:c:\\b", "Enter"]),
    ("\u221a", ["lit:x", "Enter"]),
    ("VELTRANE.INI Created/Updated!", ["Space"]),
    ("EXIT=", []),
]
# The plain lines: the terminal's own line editing on Linux, the cooked console under Wine.
PLAIN = [
    ("<Y/n>", ["Enter"]),
    ("Enter Your 3-digit Veltrane ID:", ["lit:12", "BSpace", "lit:23", "Enter"]),
    ("(Example:  c:\\veltin):", ["lit:c:\\veltin", "Enter"]),
    ("(Example:  c:\\veltout):", ["lit:c:\\veltout", "Enter"]),
    ("(Example:  c:\\utility):", ["lit:c:\\utility", "Enter"]),
    ("Enter an X when you have finished", ["lit:1", "Enter"]),
    ("Enter the CFG file name:", ["lit:game.cfg", "Enter"]),
    ("Door directory:", ["lit:c:\\doors\\game", "Enter"]),
    ("Pebble Pyramid Run \u221a", ["lit:x", "Enter"]),
    ("Hit Enter to return to system", ["Enter"]),
    ("EXIT=", []),
]
# The hub directory beyond ASCII: é reaches the Linux program as UTF-8 and zelkora.exe as
# UTF-16, and both store code 130 on line 6.
SCENARIOS = [("typical run", [], TYPICAL), ("hub run", ["c:\\hub"], HUB),
             ("hub run beyond ASCII", ["c:\\h\u00e9"], HUB),
             ("Ctrl-C", [], BREAK), ("editing keys", [], EDITING),
             ("plain lines", ["--plain"], PLAIN)]
if os.environ.get("ONLY"):
    SCENARIOS = [x for x in SCENARIOS if x[0] == os.environ["ONLY"]]


def tmux(*args, check=True):
    socket = "zelkora-wine-%d-%d" % (os.getpid(), runs)
    return subprocess.run(["tmux", "-L", socket, *args], check=check, capture_output=True,
                          text=True).stdout


def capture():
    text = tmux("capture-pane", "-p", "-N", "-t", "run")
    colours = tmux("capture-pane", "-p", "-N", "-e", "-t", "run")
    return text, colours


def shows(text, expected):
    """Whether the screen shows `expected`: a text anywhere, or "line:" and a whole row."""
    if expected.startswith("line:"):
        return expected[5:] in (row.rstrip() for row in text.split("\n"))
    return expected in text


def settled(expected):
    """The pane's text and colours once it shows `expected` and stops changing."""
    deadline = time.monotonic() + STEP_BOUND_S
    last = None
    while time.monotonic() < deadline:
        now = capture()
        if shows(now[0], expected) and now == last:
            return now
        last = now
        time.sleep(SETTLE_S)
    raise RuntimeError("the screen never settled showing %r; it shows:\n%s" % (expected, last[0]))


def press_until(key, expected):
    """Presses the key until the pane shows `expected`, within STEP_BOUND_S."""
    deadline = time.monotonic() + STEP_BOUND_S
    while time.monotonic() < deadline:
        tmux("send-keys", "-t", "run", "-l", key)
        again = min(deadline, time.monotonic() + AGAIN_S)
        while time.monotonic() < again:
            if shows(capture()[0], expected):
                return
            time.sleep(0.1)
    raise RuntimeError("pressing %r never brought %r; the pane shows:\n%s" %
                       (key, expected, capture()[0]))


def run(command, directory, env, steps, reference=None):
    """Snapshots of every step, the exit status and VELTRANE.INI (None when absent). With a
    reference run, a settled screen that differs from the reference's is looked at again
    until it matches or MATCH_BOUND_S has passed: a loaded machine can pause Wine's renderer
    in the middle of a paint for longer than SETTLE_S."""
    # No echo: a key wait's key pressed once more as the program ended must not show.
    shell = "cd %s && stty -echo && env %s %s; echo EXIT=$?; sleep 3600" % (
        shlex.quote(directory), " ".join(shlex.quote(k + "=" + v) for k, v in env.items()),
        " ".join(shlex.quote(word) for word in command))
    # A server of its own: a new session on the last run's socket could reach that server
    # while it is still shutting down.
    global runs
    runs += 1
    tmux("-f", "/dev/null", "new-session", "-d", "-s", "run", "-x", "80", "-y", "25", shell)
    try:
        shots = []
        for step, (expected, keys) in enumerate(steps):
            shot = settled(expected)
            if reference is not None:
                deadline = time.monotonic() + MATCH_BOUND_S
                while differences(reference[step], shot) and time.monotonic() < deadline:
                    time.sleep(SETTLE_S)
                    shot = settled(expected)
            shots.append(shot)
            for key in keys:
                if key.startswith("again:"):
                    press_until(key[6:], steps[step + 1][0])
                elif key.startswith("lit:"):
                    tmux("send-keys", "-t", "run", "-l", key[4:])
                else:
                    tmux("send-keys", "-t", "run", key)
    finally:
        tmux("kill-server", check=False)
    status = re.search(r"EXIT=(\d+)", shots[-1][0])
    path = os.path.join(directory, "VELTRANE.INI")
    data = open(path, "rb").read() if os.path.exists(path) else None
    return shots, int(status.group(1)) if status else None, data


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells(colours):
    """Each row's cells as (character, foreground, background), ANSI colour numbers."""
    rows = []
    fg, bg = 7, 0
    for line in colours.split("\n")[:25]:
        row = []
        at = 0
        for match in SGR.finditer(line):
            row.extend((c, fg, bg) for c in line[at:match.start()])
            at = match.end()
            params = [int(p) if p else 0 for p in match.group(1).split(";")]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg = 7, 0
                elif p == 39:
                    fg = 7
                elif p == 49:
                    bg = 0
                elif 30 <= p <= 37:
                    fg = p - 30
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 40 <= p <= 47:
                    bg = p - 40
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                    if p == 38:
                        fg = params[i + 2]
                    else:
                        bg = params[i + 2]
                    i += 2
                i += 1
        row.extend((c, fg, bg) for c in line[at:])
        rows.append(row)
    return rows


def differences(linux, windows):
    found = []
    text_l, colours_l = linux
    text_w, colours_w = windows
    lines_l, lines_w = text_l.split("\n")[:25], text_w.split("\n")[:25]
    for n, (a, b) in enumerate(zip(lines_l, lines_w), 1):
        if a.rstrip() != b.rstrip():
            found.append("row %d text:\n  linux   %r\n  windows %r" % (n, a.rstrip(), b.rstrip()))
    for n, (a, b) in enumerate(zip(cells(colours_l), cells(colours_w)), 1):
        if lines_l[n - 1].startswith("EXIT="):
            # The shell's line after the end: it reaches tmux past Wine's console, in
            # whatever colours Wine's renderer sent last.
            continue
        for column, (x, y) in enumerate(zip(a, b), 1):
            if x[0] != y[0]:
                continue  # reported with the text
            if x[2] != y[2] or (x[0] != " " and x[1] != y[1]):
                found.append("row %d column %d %r: linux %d/%d, windows %d/%d" %
                             (n, column, x[0], x[1], x[2], y[1], y[2]))
                break
    return found


def main():
    linux, windows, work = sys.argv[1:4]
    locale = {"LANG": "C.UTF-8", "LC_ALL": ""}  # Wine's renderer needs a UTF-8 locale
    failures = 0
    for name, words, steps in SCENARIOS:
        directories = {}
        for side in ("linux", "windows"):
            directories[side] = os.path.join(work, re.sub(r"\W+", "-", name) + "-" + side)
            os.makedirs(directories[side])
        result_l = run([linux, *words], directories["linux"], dict(locale), steps)
        result_w = run(["wine", windows, *words], directories["windows"],
                       dict(locale, TERM="dumb", ZELKORA_CHARSET="ascii"), steps, result_l[0])
        problems = []
        if result_l[1] != result_w[1]:
            problems.append("exit status: linux %s, windows %s" % (result_l[1], result_w[1]))
        if name == "hub run beyond ASCII" and (result_l[2] or b"").split(b"\r\n")[5] != b"C:\\H\x82\\":
            problems.append("line 6 is not C:\\H, code 130, backslash: %r" % result_l[2])
        if result_l[2] != result_w[2]:
            problems.append("VELTRANE.INI differs:\n  linux   %r\n  windows %r" %
                            (result_l[2], result_w[2]))
        for step, (shot_l, shot_w) in enumerate(zip(result_l[0], result_w[0]), 1):
            for problem in differences(shot_l, shot_w):
                problems.append("step %d (%s): %s" % (step, steps[step - 1][0], problem))
        if problems:
            failures += 1
            print("FAILED %s under Wine:\n%s" % (name, "\n".join(problems[:20])))
        else:
            print("passed %s under Wine: %d screens, exit status %s, VELTRANE.INI %s" %
                  (name, len(steps), result_w[1],
                   "%d bytes, the same" % len(result_w[2]) if result_w[2] else "absent in both"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
