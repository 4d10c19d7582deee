#!/usr/bin/env python3
"""Memory of the running program around video generations.

Starts the program on a display of its own (Xvfb, 1920 x 1080, no window
manager) with the sample book, then makes the same video several times as a
user does: the toolbar's "Auto animate in 2D" settings (F2), "Current page",
"Generate video file" at the size the dialog offers first (1080p), the
dialog's transition and stop times, Ok, a new file name in the save dialog.
The success message is answered by the program's test answers. After each
generation, once the wait window is gone, the resident memory (VmRSS of
/proc/PID/status) is read; the figures are printed with the difference to
the memory before the first generation.

    python3 bench/video_memory.py [--program build/talvermind-zavu] [--runs 3] [--limit-mb 100]

Exits with 1 when the memory after the last generation is more than
--limit-mb above the memory before the first, 2 when a generation did not
finish. Needs Xvfb, xdotool and ffprobe.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from xvfb import start_xvfb, stop

# The animation settings dialog: 1200 wide, centred on the 1920-pixel main
# window, top 100; points in its client area.
DIALOG_LEFT = (1920 - 1200) // 2
DIALOG_TOP = 100
CURRENT_PAGE = (277, 75)
GENERATE_VIDEO = (280, 245)
OK_BUTTON = (600, 685)
WAIT_TITLE = "Please wait..."


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def xdotool(env, *arguments, pause=0.4):
    subprocess.run(["xdotool", *arguments], env=env, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(pause)


def click(env, point):
    xdotool(env, "mousemove", str(DIALOG_LEFT + point[0]), str(DIALOG_TOP + point[1]), "click", "1")


def wait_window_open(env):
    found = subprocess.run(["xdotool", "search", "--name", WAIT_TITLE], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return bool(found.stdout.strip())


def frames_of(path):
    probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=nb_read_frames", "-of", "csv=p=0", path],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return probe.stdout.strip() if probe.returncode == 0 else ""


def generate(env, pid, path, timeout):
    """One generation through the settings dialog; returns the seconds it took."""
    # F2 reaches the editor with the mouse over its page.
    xdotool(env, "mousemove", "900", "600")
    xdotool(env, "key", "F2", pause=1.5)
    click(env, CURRENT_PAGE)
    click(env, GENERATE_VIDEO)
    click(env, OK_BUTTON)
    time.sleep(1.5)
    # The save dialog has its file name box focused.
    xdotool(env, "type", "--delay", "20", path)
    start = time.monotonic()
    xdotool(env, "key", "Return", pause=2.0)
    while time.monotonic() - start < timeout:
        if not os.path.exists(f"/proc/{pid}"):
            raise RuntimeError("the program ended")
        if not wait_window_open(env) and os.path.exists(path):
            return time.monotonic() - start
        time.sleep(1.0)
    raise RuntimeError("the generation did not end in time")


def settled_rss(pid, seconds=5.0):
    """The resident memory once the program is idle again (the last of a few reads)."""
    values = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        values.append(rss_kb(pid))
        time.sleep(0.5)
    return values[-1]


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(here, "build", "talvermind-zavu"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit-mb", type=float, default=100.0)
    parser.add_argument("--timeout", type=float, default=1200.0, help="seconds one generation may take")
    arguments = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "ffprobe"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")

    home = tempfile.mkdtemp(prefix="zavu_video_memory_")
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=home,
               TALVERMIND_ZAVU_TEST_ANSWERS="Sample Talvermind book=yes;Very important warning=ok;Attention=ok")
    program = subprocess.Popen([arguments.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    status = 0
    try:
        time.sleep(8.0)
        if program.poll() is not None:
            raise RuntimeError("the program did not start")
        before = settled_rss(program.pid)
        print(f"before        RSS {before / 1024:7.1f} MB")
        after = before
        for run in range(1, arguments.runs + 1):
            path = os.path.join(home, f"video{run}.webm")
            seconds = generate(env, program.pid, path, arguments.timeout)
            after = settled_rss(program.pid)
            print(f"generation {run}  RSS {after / 1024:7.1f} MB  ({(after - before) / 1024:+7.1f} MB)  "
                  f"{frames_of(path) or '?'} frames in {seconds:.0f} s", flush=True)
            os.remove(path)
        if (after - before) / 1024 > arguments.limit_mb:
            print(f"more than {arguments.limit_mb:.0f} MB above the start")
            status = 1
    except RuntimeError as error:
        print(f"failed: {error}")
        status = 2
    finally:
        stop(program, xvfb, home)
    return status


if __name__ == "__main__":
    sys.exit(main())
