#!/usr/bin/env python3
"""Memory of the running program while a heavy book and the sample are opened in turn.

Writes the heavy book: one page with two elements joined by 5000 branches
(the most a book may have), each branch labelled with 20 lines of 40
characters. Starts the program on a display of its own (Xvfb, 1920 x 1080,
no window manager) without the sample, then opens the heavy book and the
sample in turn as a user does: File > Open, the path typed into the file
dialog, Return. Once the program is idle after each open, the resident
memory (VmRSS of /proc/PID/status) is read; after the last open it is read
once more after a longer idle time.

    python3 bench/reopen_memory.py [--program build/talvermind-zavu] [--cycles 8] [--idle 35]

Exits with 1 when the memory after the last sample open is more than
--limit-mb above the memory after the first, 2 when the program stopped or
an open did not finish. Needs Xvfb and xdotool.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import quoteattr

from idle_cpu import cpu_seconds, wait_for
from video_memory import rss_kb, settled_rss, xdotool
from xvfb import start_xvfb, stop

HERE = os.path.dirname(os.path.abspath(__file__))
OPEN_TITLE = "Open Talvermind book"
BRANCHES = 5000
# The open dialog's file name box, this many pixels above the dialog's bottom edge.
FILE_NAME_FROM_BOTTOM = 53


def write_heavy_book(path):
    """The heavy book: two elements, BRANCHES one-branch connections between them."""
    label = "\r\n".join(f"{line:02d} " + "abcdefghij klmnopqrst uvwxyz ABCDEFG"[:37] for line in range(20))
    element = ('<PE x="{x}" y="100.000000" w="150.000000" h="100.000000" en="Square" t="{text}" tb="0" ti="0" '
               'tu="0" ts="0" ta="C" bgs="S" bh1="0.600000" bs1="0.500000" bb1="0.500000">\n</PE>\n')
    branch = ('<C t="1" sa="1">\n<Bs>\n<B s="0" lt=' + quoteattr(label) +
              ' lb="0" li="0" lu="0" ls="0" lp="B">\n</B>\n</Bs>\n</C>\n')
    with open(path, "w", newline="") as book:
        book.write('<?xml version="1.0" encoding="UTF-8"?>\n<TalvermindBook TbxType="TBXT_ANIM_AA" >\n')
        book.write('<AD>\n</AD>\n<Ps>\n<P n="Heavy">\n<PEs>\n')
        book.write(element.format(x="100.000000", text="From"))
        book.write(element.format(x="1500.000000", text="To"))
        book.write('</PEs>\n<Cs>\n')
        book.write(branch * BRANCHES)
        book.write('</Cs>\n</P>\n</Ps>\n<Ms>\n</Ms>\n</TalvermindBook>\n')


def menu_points(titlebar):
    """File's title and its Open item, laid out as the program lays out its menu."""
    width = 121 * titlebar // 50
    title = (7 * titlebar + width // 2, titlebar // 2)
    top = (9 * titlebar + 9) // 10 + (titlebar + 4 * titlebar // 100) * 1 + 10
    item = (350 * titlebar // 50 + 10 + 758 * titlebar // 100 // 2, top + titlebar // 2)
    return title, item


def window_shown(env, title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return found.stdout.split()[0] if found.stdout.strip() else ""


def wait_idle(pid, seconds, quiet=1.5):
    """Waits until the program used less than a tenth of a core for quiet seconds."""
    end = time.monotonic() + seconds
    last = cpu_seconds(pid)
    calm = 0.0
    while time.monotonic() < end:
        time.sleep(0.5)
        now = cpu_seconds(pid)
        calm = calm + 0.5 if now - last < 0.05 else 0.0
        last = now
        if calm >= quiet:
            return True
    return False


def open_book(env, pid, path, titlebar, timeout):
    """File > Open, the path typed and Return; returns the seconds until the program is idle again."""
    title, item = menu_points(titlebar)
    xdotool(env, "mousemove", str(title[0]), str(title[1]), "click", "1", pause=0.8)
    xdotool(env, "mousemove", str(item[0]), str(item[1]), "click", "1", pause=0.5)
    if not wait_for(lambda: window_shown(env, OPEN_TITLE), 30):
        raise RuntimeError("the open dialog did not come")
    time.sleep(0.5)
    # The file name box, across the dialog's bottom: a click gives it the keys.
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_shown(env, OPEN_TITLE)], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    box = dict(line.split("=", 1) for line in geometry.split())
    xdotool(env, "mousemove", str(int(box["X"]) + int(box["WIDTH"]) // 2),
            str(int(box["Y"]) + int(box["HEIGHT"]) - FILE_NAME_FROM_BOTTOM), "click", "1", pause=0.3)
    xdotool(env, "key", "ctrl+a", pause=0.2)
    xdotool(env, "type", "--delay", "10", path, pause=0.8)
    start = time.monotonic()
    xdotool(env, "key", "Return", pause=0.2)
    if not wait_for(lambda: not window_shown(env, OPEN_TITLE), 30):
        raise RuntimeError("the open dialog stayed")
    if not wait_idle(pid, timeout):
        raise RuntimeError("the program did not become idle")
    if not os.path.exists(f"/proc/{pid}"):
        raise RuntimeError("the program ended")
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(os.path.dirname(HERE), "build", "talvermind-zavu"))
    parser.add_argument("--cycles", type=int, default=8, help="heavy and sample opens")
    parser.add_argument("--idle", type=float, default=35.0, help="seconds idle before the last figure")
    parser.add_argument("--limit-mb", type=float, default=100.0)
    parser.add_argument("--titlebar", type=int, default=37,
                        help="the menu bar's height in pixels (50 times the pixel scale; 37 on Xvfb's 96 DPI)")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds one open may take")
    parser.add_argument("--screenshot", help="a PNG of the screen after the first heavy open")
    arguments = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")

    home = tempfile.mkdtemp(prefix="zavu_reopen_memory_")
    heavy = os.path.join(home, "heavy.tbx")
    sample = os.path.join(home, "sample.tbx")
    write_heavy_book(heavy)
    shutil.copyfile(os.path.join(os.path.dirname(HERE), "resources", "sample.tbx"), sample)
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=home,
               TALVERMIND_ZAVU_TEST_ANSWERS="Sample Talvermind book=no;In File menu=ok;Very important warning=ok;Attention=ok;"
                                            "Warning - Document closing=yes;Warning - Unsaved changes=no;Successful=ok")
    program = subprocess.Popen([arguments.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    status = 0
    try:
        time.sleep(5.0)
        if program.poll() is not None:
            raise RuntimeError("the program did not start")
        wait_idle(program.pid, 30)
        start = settled_rss(program.pid, 2.0)
        print(f"empty book        RSS {start / 1024:7.1f} MB", flush=True)
        first = None
        after = start
        for cycle in range(1, arguments.cycles + 1):
            for name, path in (("heavy", heavy), ("sample", sample)):
                seconds = open_book(env, program.pid, path, arguments.titlebar, arguments.timeout)
                if cycle == 1 and name == "heavy" and arguments.screenshot:
                    subprocess.run(["import", "-window", "root", arguments.screenshot], env=env, check=False)
                after = settled_rss(program.pid, 2.0)
                if name == "sample" and first is None:
                    first = after
                print(f"cycle {cycle} {name:6s}  RSS {after / 1024:7.1f} MB  ({(after - start) / 1024:+7.1f} MB)  "
                      f"open {seconds:5.1f} s", flush=True)
        time.sleep(arguments.idle)
        idle = rss_kb(program.pid)
        print(f"after {arguments.idle:.0f} s idle  RSS {idle / 1024:7.1f} MB  ({(idle - start) / 1024:+7.1f} MB)")
        if first is not None and (idle - first) / 1024 > arguments.limit_mb:
            print(f"more than {arguments.limit_mb:.0f} MB above the first sample open")
            status = 1
    except RuntimeError as error:
        print(f"failed: {error}")
        status = 2
    finally:
        stop(program, xvfb, home)
    return status


if __name__ == "__main__":
    sys.exit(main())
