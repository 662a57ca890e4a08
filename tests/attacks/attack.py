#!/usr/bin/env python3
"""Reruns the attacks on the batch commands, the saves and the signals.

usage: attack.py ZEB [NAME...]   (all attacks when no NAME is given)
Each attack prints: NAME tries=N failures=F [what]."""
import ctypes, os, random, shutil, signal, subprocess, sys, tempfile, time

ZEB = os.path.abspath(sys.argv[1])
ROOT = tempfile.mkdtemp(prefix="zeb-attack-")
libc = ctypes.CDLL(None, use_errno=True)
RENAME_EXCHANGE = 2


def fresh(name):
    d = os.path.join(ROOT, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return d


def report(name, tries, failures, what=""):
    print(f"{name}: tries={tries} failures={failures} {what}".rstrip(), flush=True)


def exchange(a, b):
    return libc.renameat2(-100, a.encode(), -100, b.encode(), RENAME_EXCHANGE)


def script(path, text):
    with open(path, "w") as f:
        f.write(text)
    return path


def keyboard_signals_default():
    # A job started in the background keeps SIGINT and SIGQUIT ignored, and
    # so would zeb: the attack is on an editor started in the foreground.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)


def play(args, cwd, env=None, **kw):
    return subprocess.Popen([ZEB, "--play"] + args, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, preexec_fn=keyboard_signals_default, **kw)


def wait_file(path, proc, deadline=20):
    end = time.time() + deadline
    while not os.path.exists(path) and time.time() < end and proc.poll() is None:
        time.sleep(0.002)
    return os.path.exists(path)


READY = "poll 30\ntype Rescue me\npoll 300\nsnap {ready}\npoll 1000000000\n"


# 1. --optimize with the directory swapped for a link (atomic exchange) while it runs.
def optimize_swap(tries=300):
    failures = 0
    for t in range(tries):
        d = fresh("swap")
        art, outside, link = (os.path.join(d, n) for n in ("art", "outside", "link"))
        os.makedirs(art)
        os.makedirs(outside)
        for i in range(20):
            open(os.path.join(art, f"F{i:02}.ANS"), "w").write("x" * 50)
            open(os.path.join(outside, f"F{i:02}.ANS"), "w").write("secret")
        os.symlink(outside, link)
        p = subprocess.Popen([ZEB, "--optimize", art], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Once it has the directory open (before that, art being a link is
        # the user naming one), at some moment of its work.
        fd_dir = f"/proc/{p.pid}/fd"
        while p.poll() is None:
            try:
                if any(os.readlink(os.path.join(fd_dir, x)) == art for x in os.listdir(fd_dir)):
                    break
            except OSError:
                pass
        time.sleep(random.uniform(0, 0.003))
        exchange(art, link)  # art is now the link to outside
        p.wait()
        if any(n.endswith(".AN5") for n in os.listdir(outside)):
            failures += 1
    report("optimize-swap", tries, failures, "(runs that wrote in outside/)")


# 2. A planted link among the inputs of --optimize and --render-dir.
def input_link(tries=20):
    failures = 0
    for t in range(tries):
        d = fresh("link")
        art, pngs = os.path.join(d, "art"), os.path.join(d, "pngs")
        os.makedirs(art)
        open(os.path.join(d, "secret.ans"), "w").write("the secret")
        open(os.path.join(art, "good.ans"), "w").write("g")
        os.symlink(os.path.join(d, "secret.ans"), os.path.join(art, "evil.ans"))
        subprocess.run([ZEB, "--optimize", art], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([ZEB, "--render-dir", art, pngs], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if os.path.exists(os.path.join(art, "evil.an5")) or os.path.exists(os.path.join(pngs, "evil.ans.png")):
            failures += 1
    report("input-link", tries, failures, "(outputs made from the link)")


def huge_picture_script(save):
    # Every cell a new colour: a file of some 250 kB.
    lines = ["poll 20"]
    for r in range(0, 22):
        lines.append("to %d %d" % (4, r * 16 + 24))
    text = "".join(chr(ord('a') + i % 26) for i in range(78))
    return "\n".join(lines) + "\n"


# 3 and 11. kill -9 during a Save of a hard-linked file (written over in place),
# then a start on the file: nothing lost, the copy restored, no temp left.
def kill_save(tries=400):
    d0 = fresh("killsave-ref")
    ref = os.path.join(d0, "pic.ans")
    # A big picture: the ANSI of 400 rows of changing colours.
    body = "".join("".join("\x1b[%d;%dm%c" % (30 + (c + r) % 8, 40 + (c * 3 + r) % 8, 97 + (c + r) % 26)
                           for c in range(79)) + "\r\n" for r in range(400))
    open(ref, "w").write(body)
    spliced = lost = left = during = 0
    for t in range(tries):
        d = fresh("killsave")
        pic, other = os.path.join(d, "pic.ans"), os.path.join(d, "other.ans")
        shutil.copy(ref, pic)
        os.link(pic, other)
        old = open(pic, "rb").read()
        s = script(os.path.join(ROOT, "save.txt"), "poll 20\ntype Z\npoll 20\n" + MENU_SAVE + "poll 100000\n")
        p = play([s, pic], d)
        # Until the save has begun (its temporary file is there), then a while.
        end = time.time() + 5
        while time.time() < end and p.poll() is None and not any(
                n.endswith(".zeb-tmp") or n.endswith(".zeb-copy") for n in os.listdir(d)):
            pass
        time.sleep(random.uniform(0, 0.004))
        p.send_signal(signal.SIGKILL)
        p.wait()
        now = open(pic, "rb").read()
        copies = [n for n in os.listdir(d) if n.endswith(".zeb-copy")]
        temps = [n for n in os.listdir(d) if n.endswith(".zeb-tmp")]
        during += bool(copies or temps)
        torn = bool(copies) and now != old and now != open(os.path.join(d, copies[0]), "rb").read()
        spliced += torn
        # The next start: answers yes to a restore question if one comes.
        s2 = script(os.path.join(ROOT, "start.txt"), "poll 200\nkey y\npoll 50\n")
        subprocess.run([ZEB, "--play", s2, pic], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        after = open(pic, "rb").read()
        whole = after == old or (after.endswith(b"\x1a") or b"\x1aSAUCE" in after)
        if not whole or open(other, "rb").read() != after:
            lost += 1
        left += len([n for n in os.listdir(d) if n.endswith(".zeb-tmp") or n.endswith(".zeb-copy")])
    report("kill-save", tries, lost, f"(pictures lost; {during} kills fell in the save, {spliced} left the file "
           f"spliced, each restored at the next start; "
           f"{left} temporary files or copies left after the next start)")


MENU_SAVE = ("to 52 8\npoll 30\nbuttons 1\npoll 40\nto 84 56\npoll 30\nbuttons 0\npoll 40\n"
             "to 324 328\npoll 30\n")  # File, Save (as the tests' choose(6, 10, 3))


def run_ready(d, env=None, extra=None):
    ready = os.path.join(d, "ready.bin")
    s = script(os.path.join(d, "s.txt"), READY.format(ready=ready))
    p = play([s] + (extra or []), d, env=env)
    wait_file(ready, p)
    return p


# 4. SIGINT and SIGQUIT rescue; a second signal 0-5 ms after the first waits.
def signals(tries=80):
    failures = 0
    n = 0
    for sig in (signal.SIGINT, signal.SIGQUIT):
        for t in range(10):
            d = fresh("sig")
            p = run_ready(d)
            p.send_signal(sig)
            err = p.communicate()[1].decode()
            n += 1
            if "zeb-rescue-1.ans" not in err or "Rescue me" not in open(os.path.join(d, "zeb-rescue-1.ans")).read():
                failures += 1
    report("sigint-sigquit-rescue", n, failures)
    failures = 0
    for t in range(tries):
        d = fresh("pair")
        p = run_ready(d)
        p.send_signal(random.choice((signal.SIGTERM, signal.SIGHUP)))
        time.sleep(t * 0.005 / (tries - 1))
        p.send_signal(signal.SIGINT)
        err = p.communicate()[1].decode()
        r = os.path.join(d, "zeb-rescue-1.ans")
        if "zeb-rescue-1.ans" not in err or not os.path.exists(r) or "Rescue me" not in open(r).read():
            failures += 1
    report("sigint-during-rescue", tries, failures, "(lost or not named)")


# 5 and 8. Nowhere obvious to put the rescue; its mode.
def rescue_places():
    failures = tries = 0
    base = fresh("places")
    home = os.path.join(base, "h" * 100, "o" * 100)
    os.makedirs(home)
    runtime = os.path.join(base, "run")
    os.makedirs(runtime)
    cases = [{"HOME": home}, {"HOME": None, "XDG_RUNTIME_DIR": runtime}, {"HOME": "relative"},
             {"HOME": os.path.join(base, "gone")}]
    for env_change in cases:
        for t in range(5):
            tries += 1
            work = os.path.join(base, "work")
            os.makedirs(work, exist_ok=True)
            env = dict(os.environ)
            for k, v in env_change.items():
                if v is None:
                    env.pop(k, None)
                else:
                    env[k] = v
            ready = os.path.join(base, "ready.bin")
            if os.path.exists(ready):
                os.remove(ready)
            s = script(os.path.join(base, "s.txt"), READY.format(ready=ready))
            p = play([s], work, env=env)
            wait_file(ready, p)
            shutil.rmtree(work)  # the current directory takes no file now
            p.send_signal(signal.SIGTERM)
            err = p.communicate()[1].decode()
            path = err.split("written to ")[-1].strip() if "written to " in err else ""
            if not path or not os.path.exists(path) or "Rescue me" not in open(path).read():
                failures += 1
            elif path.startswith("/tmp/"):
                os.remove(path)
    report("rescue-places", tries, failures, "(cwd gone; long, unset, relative, missing HOME)")
    failures = 0
    for t in range(10):
        d = fresh("mode")
        pic = os.path.join(d, "pic.ans")
        open(pic, "w").write("old")
        os.chmod(pic, 0o600)
        p = run_ready(d, extra=[pic])
        p.send_signal(signal.SIGHUP)
        p.wait()
        r = os.path.join(d, "zeb-rescue-1.ans")
        if not os.path.exists(r) or os.stat(r).st_mode & 0o077:
            failures += 1
    report("rescue-mode", 10, failures, "(a 0600 picture rescued readable by others)")


# 6. Two editors on one file: A loads, B loads, changes, saves; A saves (and is asked).
def two_editors(tries=10):
    failures = 0
    for t in range(tries):
        d = fresh("two")
        pic = os.path.join(d, "pic.ans")
        open(pic, "w").write("old")
        a_ready = os.path.join(d, "a.ready")
        a = play([script(os.path.join(d, "a.txt"), f"poll 30\ntype A\npoll 100\nsnap {a_ready}\npoll 1000000\n" +
                         MENU_SAVE + "poll 30\nkey n\npoll 50\n"), pic], d)
        wait_file(a_ready, a)
        a.send_signal(signal.SIGSTOP)  # A waits, loaded, while B works
        subprocess.run([ZEB, "--play", script(os.path.join(d, "b.txt"), "poll 30\ntype B\npoll 100\n" + MENU_SAVE +
                                              "poll 50\n"), pic], cwd=d, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        a.send_signal(signal.SIGCONT)
        a.wait()
        if b"B" not in open(pic, "rb").read():
            failures += 1
    report("two-editors", tries, failures, "(B's save lost; A is asked and answers no)")


# 7. Crafted names in error lines and logs.
def crafted_names():
    d = fresh("names")
    art = os.path.join(d, "art")
    os.makedirs(art)
    names = ["t\x1b]0;owned\x07.ans", "c\x1b[2J.ans", "u\xc2\x9b6n.ans".encode("latin-1").decode("utf-8"),
             "s\udc9b.ans"]
    for n in names:
        os.symlink("/nothing", os.path.join(art, n))
    outs = []
    outs.append(subprocess.run([ZEB, "--render-dir", art, os.path.join(d, "p")], capture_output=True).stderr)
    outs.append(subprocess.run([ZEB, "--optimize", art], capture_output=True).stdout)
    for n in names:
        outs.append(subprocess.run([ZEB, "--render", os.path.join(art, n), os.path.join(d, "x.png")],
                                   capture_output=True).stderr)
    bad = sum(1 for o in outs for b in o if (b < 0x20 and b not in (10, 13)) or 0x7f <= b <= 0x9f)
    report("crafted-names", len(outs), bad, "(control bytes that reached the terminal or the log)")


# 9. A long load stopped by a signal; a huge file; a long script.
def menu_load_of(d, name):
    """Script lines: Load from the File menu (yes to going on without saving
    the changes), then a press on name in the picker, as a user would."""
    at = lambda col, row: f"to {col * 8 + 4} {row * 16 + 8}\npoll 30\n"
    click = lambda col, row: at(col, row) + "buttons 1\npoll 40\nbuttons 0\npoll 40\n"
    names = [".", ".."] + sorted(n for n in os.listdir(d) if n.endswith(".ans") and n[0] != ".")
    i = names.index(name)
    return ("poll 10\n" + at(6, 0) + "buttons 1\npoll 40\n" + at(10, 2) + "buttons 0\npoll 40\n" +
            "key y\npoll 30\n" + click(3 + 15 * (i % 5) + 1, 4 + i // 5))


def open_by(pid, path, deadline=30):
    fd_dir = f"/proc/{pid}/fd"
    end = time.time() + deadline
    while time.time() < end:
        try:
            if any(os.readlink(os.path.join(fd_dir, x)) == path for x in os.listdir(fd_dir)):
                return True
        except OSError:
            pass
        time.sleep(0.001)
    return False


def bounded(rounds=3):
    d = fresh("bounded")
    big = os.path.join(d, "k.ans")
    with open(big, "wb") as f:
        f.write(b"\x1b[K" * (100 * 1024 * 1024 // 3))
    sparse = os.path.join(d, "sparse.ans")
    with open(sparse, "wb") as f:
        f.truncate(20 * 1024 ** 3)
    times = []
    failures = tries = 0
    for _ in range(rounds):
        for path in (big, sparse):
            for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                # The file named on the command line (nothing changed, no
                # rescue), and the file loaded from the menu after typing
                # (the typed picture must be rescued).
                for changed in (False, True):
                    tries += 1
                    for n in os.listdir(d):
                        if n.startswith("zeb-rescue-"):
                            os.remove(os.path.join(d, n))
                    if changed:
                        text = "poll 30\ntype Rescue me\npoll 300\n" + menu_load_of(d, os.path.basename(path))
                        p = play([script(os.path.join(d, "s.txt"), text + "poll 1000000\n")], d)
                    else:
                        p = play([script(os.path.join(d, "s.txt"), "poll 1000000\n"), path], d)
                    if not open_by(p.pid, path):
                        p.kill()
                        p.wait()
                        failures += 1
                        print(f"  the load of {path} never began", flush=True)
                        continue
                    t0 = time.time()
                    p.send_signal(sig)
                    try:
                        p.wait(timeout=30)
                    except subprocess.TimeoutExpired:
                        p.kill()
                        p.wait()
                    took = time.time() - t0
                    times.append(took)
                    rescue = os.path.join(d, "zeb-rescue-1.ans")
                    rescued = os.path.exists(rescue) and b"Rescue me" in open(rescue, "rb").read()
                    bad = took > 0.1 or p.returncode != 128 + sig or rescued != changed
                    if bad:
                        print(f"  {os.path.basename(path)} {signal.Signals(sig).name} changed={changed}: "
                              f"{took * 1000:.0f} ms, status {p.returncode}, rescued={rescued}", flush=True)
                    failures += bad
    times.sort()
    report("stop-load", tries, failures, f"(signal to end: median {times[len(times) // 2] * 1000:.1f} ms, "
           f"worst {times[-1] * 1000:.1f} ms; every changed picture rescued unless counted)")
    t0 = time.time()
    r = subprocess.run([ZEB, "--render", sparse, os.path.join(d, "s.png")], capture_output=True)
    report("sparse-20GB-render", 1, int(r.returncode != 0), f"({time.time() - t0:.1f} s: {r.stderr.decode().strip()})")
    s = os.path.join(d, "long.txt")
    with open(s, "w") as f:
        f.write("poll 5\ntype " + "a" * (60 * 1024 * 1024) + "\npoll 5\n")
    r = subprocess.run(["/usr/bin/time", "-f", "%M", ZEB, "--play", s], capture_output=True)
    kb = int(r.stderr.decode().strip().splitlines()[-1])
    report("play-60MB", 1, int(kb > 512 * 1024), f"(peak {kb // 1024} MB)")


# 10. SIGTSTP, SIGTTIN, SIGTTOU by kill: the terminal given back meanwhile.
def until(pred, deadline):
    end = time.time() + deadline
    while time.time() < end:
        if pred():
            return True
        time.sleep(0.02)
    return pred()


def state_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return "?"


def stops(rounds=5):
    failures = tries = 0
    d = fresh("stops")
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
    modes = "#{alternate_on}#{mouse_any_flag}"
    for sig in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
        for _ in range(rounds):
            tries += 1
            sock = f"zeb-attack-{os.getpid()}-{tries}"

            def tm(*a):
                return subprocess.run(["tmux", "-L", sock, "-f", "/dev/null"] + list(a), capture_output=True,
                                      text=True, env=env).stdout.strip()

            screen = lambda: tm("capture-pane", "-p", "-t", "t")
            pid = None
            why = ""
            try:
                # An interactive bash, as a user has it: job control, so that
                # the stop really stops the editor and fg brings it back.
                tm("new-session", "-d", "-s", "t", "-x", "80", "-y", "25", "-c", d,
                   f"env -i PATH=/usr/bin:/bin TERM=tmux-256color HOME={d} PS1='ready$ ' "
                   "/bin/bash --norc --noprofile -i")
                if not until(lambda: "ready$" in screen(), 20):
                    why = "no prompt"
                    continue
                shell = int(tm("display", "-p", "-t", "t", "#{pane_pid}"))
                tm("send-keys", "-t", "t", "-l", ZEB + " --console=terminal")
                tm("send-keys", "-t", "t", "Enter")
                if not until(lambda: "untitled.ans" in screen() and tm("display", "-p", "-t", "t", modes) == "11",
                             20):
                    why = "the editor did not start"
                    continue
                found = subprocess.run(["pgrep", "-P", str(shell), "-x", "zeb"], capture_output=True, text=True)
                pid = int(found.stdout.split()[0])
                os.kill(pid, sig)
                if not until(lambda: tm("display", "-p", "-t", "t", modes) == "00" and state_of(pid) == "T", 10):
                    why = f"while stopped: modes {tm('display', '-p', '-t', 't', modes)}, state {state_of(pid)}"
                    continue
                until(lambda: "Stopped" in screen(), 10)
                tm("send-keys", "-t", "t", "-l", "fg")
                tm("send-keys", "-t", "t", "Enter")
                if not until(lambda: tm("display", "-p", "-t", "t", modes) == "11" and "untitled.ans" in screen()
                             and state_of(pid) in "RS", 10):
                    why = f"after fg: modes {tm('display', '-p', '-t', 't', modes)}, state {state_of(pid)}"
                    continue
            finally:
                if why:
                    failures += 1
                    print(f"  {signal.Signals(sig).name}: {why}", flush=True)
                if pid:
                    os.kill(pid, signal.SIGKILL)
                tm("kill-server")
    report("stop-signals", tries, failures, "(alternate screen or mouse left on while stopped, or not back)")


ATTACKS = {"optimize-swap": optimize_swap, "input-link": input_link, "kill-save": kill_save, "signals": signals,
           "rescue-places": rescue_places, "two-editors": two_editors, "crafted-names": crafted_names,
           "bounded": bounded, "stops": stops}

if __name__ == "__main__":
    for name in sys.argv[2:] or ATTACKS:
        ATTACKS[name]()
    shutil.rmtree(ROOT, ignore_errors=True)
