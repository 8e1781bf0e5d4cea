#!/usr/bin/env python3
"""Soak of the settings file on a shared machine, outside CI: real files, real races, real
signals, many times over. Run as root (uid 65534 plays the other user):
    soak/races.py [BINARY] [--tries N] [--forms --show,--set,screens]
(default build/release/zelkora, 2000 tries, every case; --forms: only those swap races)
Prints one line per case with its counts; exits 1 when any case leaked or broke a file.
  swap race      uid 65534 swaps its own VELTRANE.INI with its own link to a root-only file
                 (renameat2 RENAME_EXCHANGE in a loop) while root runs --show, --set and the
                 screens there: no secret line may be shown or written anywhere.
  signals        SIGINT and SIGUSR1 at random moments of --set, on the rename path and on the
                 in-place path (a 30 MB file of uid 65534 in a directory that refuses new
                 names): the file is the old one or the new one, and no .tmp is left.
  ulimit -f 2    a --set whose file outgrows the limit: "Disk full", the old file, no .tmp.
"""
import ctypes
import os
import pty
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

NOBODY = 65534
# Root's file: its network ID is what the settings screen shows of it, its other lines what
# --show and a saved file would show.
SECRET_ID = b"31337"
SECRET = b"VELT" + SECRET_ID + b"\r\n" + b"".join(b"SECRET %d\r\n" % n for n in range(32))
libc = ctypes.CDLL(None, use_errno=True)
RENAME_EXCHANGE = 2
AT_FDCWD = -100


def default_signals():
    """A shell's background job ignores SIGINT and SIGQUIT; the runs here must not."""
    for sig in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(sig, signal.SIG_DFL)


def lines(prefix, count=33):
    return b"".join(b"%s%d\r\n" % (prefix, n) for n in range(count))


def files_holding(directory, needle):
    found = []
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        try:
            fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
        except OSError:
            continue
        try:
            if needle in os.read(fd, 1 << 16):
                found.append(name)
        finally:
            os.close(fd)
    return found


def start_swapper(shared, secret):
    pid = os.fork()
    if pid == 0:
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)
        os.chdir(shared)
        with open("VELTRANE.INI", "wb") as f:
            f.write(lines(b"NOBODY "))
        os.symlink(secret, "bait")
        swap = libc.renameat2
        a, b = b"VELTRANE.INI", b"bait"
        while True:
            swap(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE)
    return pid


def screen_run(binary, directory):
    """A screen run in a pseudo-terminal, past the first screen; the bytes it showed."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        os.environ["TERM"] = "xterm"
        os.execv(binary, [binary])
    shown = b""
    deadline = time.monotonic() + 1.5
    sent = False
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
            if b"\x1b[6n" in chunk or b"\x1b[c" in chunk:
                os.write(fd, b"\x1b[25;80R\x1b[?62c")
        elif shown and not sent:
            os.write(fd, b"\r")  # past the instructions, to the settings and their values
            sent = True
            deadline = min(deadline, time.monotonic() + 0.4)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    return shown


def swap_race(binary, base, tries, forms):
    victim = os.path.join(base, "victim")
    shared = os.path.join(base, "shared")
    os.mkdir(victim, 0o700)
    secret = os.path.join(victim, "secret")
    with open(secret, "wb") as f:
        f.write(SECRET)
    os.chmod(secret, 0o600)
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    swapper = start_swapper(shared, secret)
    time.sleep(0.2)
    restarts = 0
    results = {}
    setting = ["--set", "network-id=VELT123"]
    for form in forms:
        leaks = 0
        statuses = {}
        for _ in range(tries):
            # A save may have put its file over the link's name: race again with a new link.
            if sum(os.path.islink(os.path.join(shared, n)) for n in ("VELTRANE.INI", "bait")) != 1:
                os.kill(swapper, signal.SIGKILL)
                os.waitpid(swapper, 0)
                for name in os.listdir(shared):
                    os.unlink(os.path.join(shared, name))
                swapper = start_swapper(shared, secret)
                time.sleep(0.05)
                restarts += 1
            if form == "screens":
                shown = screen_run(binary, shared)
                status = "run"
            else:
                run = subprocess.run([binary] + ([form] if form == "--show" else setting),
                                     cwd=shared, capture_output=True)
                shown = run.stdout + run.stderr
                status = run.returncode
            statuses[status] = statuses.get(status, 0) + 1
            written = files_holding(shared, b"SECRET")
            if b"SECRET" in shown or SECRET_ID in shown or written:
                leaks += 1
        with open(secret, "rb") as f:
            intact = f.read() == SECRET
        statuses["new links"] = restarts
        results[form] = (leaks, statuses, intact)
    os.kill(swapper, signal.SIGKILL)
    os.waitpid(swapper, 0)
    return results


def signal_loop(binary, base, sig, tries, in_place):
    directory = os.path.join(base, "signals-%s-%d" % ("inplace" if in_place else "rename", sig))
    os.mkdir(directory)
    target = os.path.join(directory, "VELTRANE.INI")
    base_file = (b"VELT123\r\nNODE\r\nC:\\IN\\\r\nC:\\OUT\\\r\nC:\\LOG\\\r\n\r\n"
                 b"PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\\r\n" + b"\r\n" * 26)
    old = base_file
    if in_place:  # 30 MB: the values of line 33 run long
        old = base_file[:-2] + b"Y" * (30 << 20) + b"\r\n"
    args = [binary, "--set", "log-directory=C:\\NEW\\"]
    # What a completed run writes.
    with open(target, "wb") as f:
        f.write(old)
    subprocess.run(args, cwd=directory, check=True, capture_output=True)
    with open(target, "rb") as f:
        new = f.read()
    counts = {"old": 0, "new": 0, "other": 0, "tmp left": 0}
    statuses = {}
    for _ in range(tries):
        subprocess.run(["chattr", "-i", directory], capture_output=True)
        with open(target, "wb") as f:
            f.write(old)
        if in_place:
            os.chown(target, NOBODY, NOBODY)
            subprocess.run(["chattr", "+i", directory], check=True)  # no new name: in place
        child = subprocess.Popen(args, cwd=directory, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, preexec_fn=default_signals)
        time.sleep(random.uniform(0, 0.4 if in_place else 0.004))
        child.send_signal(sig)
        status = child.wait()
        statuses[status] = statuses.get(status, 0) + 1
        with open(target, "rb") as f:
            now = f.read()
        counts["old" if now == old else "new" if now == new else "other"] += 1
        counts["tmp left"] += sum(name.endswith(".tmp") for name in os.listdir(directory))
        for name in os.listdir(directory):
            if name.endswith(".tmp"):
                subprocess.run(["chattr", "-i", directory], capture_output=True)
                os.unlink(os.path.join(directory, name))
    subprocess.run(["chattr", "-i", directory], capture_output=True)
    return counts, statuses


def file_size_limit(binary, base):
    directory = os.path.join(base, "ulimit")
    os.mkdir(directory)
    target = os.path.join(directory, "VELTRANE.INI")
    long_directory = b"C:\\" + b"L" * 700 + b"\\\r\n"  # three of them: past 2,048 bytes
    old = (b"VELT123\r\nNODE\r\n" + long_directory * 3 + b"\r\n"
           b"PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\\r\n" + b"\r\n" * 26)
    with open(target, "wb") as f:
        f.write(old)
    run = subprocess.run(["bash", "-c", 'ulimit -f 2; exec "$0" --set network-id=VELT124', binary],
                         cwd=directory, capture_output=True)
    with open(target, "rb") as f:
        kept = f.read() == old
    tmps = [n for n in os.listdir(directory) if n.endswith(".tmp")]
    return run.returncode, run.stderr.decode(errors="replace").strip(), len(old), kept, tmps


def main():
    args = sys.argv[1:]
    tries = 2000
    if "--tries" in args:
        i = args.index("--tries")
        tries = int(args[i + 1])
        del args[i:i + 2]
    forms = ("--show", "--set", "screens")
    if "--forms" in args:  # a comma-separated choice of them, and nothing else
        i = args.index("--forms")
        forms = tuple(args[i + 1].split(","))
        del args[i:i + 2]
    binary = os.path.abspath(args[0] if args else "build/release/zelkora")
    if os.geteuid() != 0:
        sys.exit("soak/races.py: needs root, to act as uid 65534 too")
    base = tempfile.mkdtemp(prefix="zelkora-soak-")
    os.chmod(base, 0o755)
    bad = False
    try:
        for form, (leaks, statuses, intact) in swap_race(binary, base, tries, forms).items():
            print("swap race, %s, %d tries: %d disclosures; secret intact: %s; outcomes %s"
                  % (form, tries, leaks, intact, statuses))
            bad |= leaks > 0 or not intact
        if forms == ("--show", "--set", "screens"):
            bad |= other_cases(binary, base, tries)
    finally:
        subprocess.run(["chattr", "-R", "-i", base], capture_output=True)
        shutil.rmtree(base, ignore_errors=True)
    sys.exit(1 if bad else 0)


def other_cases(binary, base, tries):
    """ulimit -f 2 and the signal loops; True when one of them broke a file."""
    code, message, size, kept, tmps = file_size_limit(binary, base)
    print("ulimit -f 2: status %d, %r, old file (%d bytes) kept: %s, .tmp left: %d"
          % (code, message, size, kept, len(tmps)))
    bad = not kept or bool(tmps) or code != 255
    for in_place in (False, True):
        for sig, count in ((signal.SIGINT, tries * 3 // 20), (signal.SIGUSR1, tries // 10)):
            counts, statuses = signal_loop(binary, base, sig, count, in_place)
            print("%s during --set, %s path, %d tries: %s; statuses %s"
                  % (signal.Signals(sig).name, "in-place" if in_place else "rename", count,
                     counts, statuses))
            bad |= counts["other"] > 0 or counts["tmp left"] > 0
    return bad


if __name__ == "__main__":
    main()
