#!/usr/bin/env python3
"""What the running program costs while it shows the sample and while it plays
a 2D presentation.

Starts its own Xvfb (1920x1080x24), starts the program on it with the sample
accepted, and samples /proc/PID/stat of the program and of the X server:
  idle          the sample's first page, the mouse still over the view;
  presentation  F2, Ok: the automatic 2D animation of all pages, full screen.
Frames are counted from the program's frame log (TALVERMIND_ZAVU_FRAME_LOG:
one line per buffer swap, with its time and the swapping context): the rate
and the longest gaps between presented frames tell whether the animation
still comes at the display's rate.

    python3 bench/idle_cpu.py [--program build/talvermind-zavu] [--seconds 20] [--runs 1]

Needs Xvfb and xdotool (tools/setup.sh installs them). CPU figures are in %
of one core: user and system time of every thread of the process.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

from xvfb import start_xvfb

HERE = os.path.dirname(os.path.abspath(__file__))
TICKS = os.sysconf("SC_CLK_TCK")
# Where the view shows empty background on the sample's first page, and the
# animation settings' Ok button (the dialog is centred, 100 pixels from the top).
VIEW_POINT = (1700, 400)
OK_BUTTON = ((1920 - 1200) // 2 + 600, 100 + 685)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / TICKS


def frames(log, since, until, serial=None):
    """Times (seconds) of the swaps logged between since and until."""
    times = []
    try:
        with open(log) as lines:
            for line in lines:
                parts = line.split()
                if len(parts) != 2:
                    continue
                at = int(parts[0]) / 1e6
                if since <= at <= until and (serial is None or parts[1] == serial):
                    times.append(at)
    except FileNotFoundError:
        pass
    return times


def serials(log):
    found = []
    try:
        with open(log) as lines:
            for line in lines:
                parts = line.split()
                if len(parts) == 2 and parts[1] not in found:
                    found.append(parts[1])
    except FileNotFoundError:
        pass
    return found


def xdotool(display, *arguments):
    subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display), check=True)


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return False


def measure(pids, log, seconds, serial=None):
    start = {name: cpu_seconds(pid) for name, pid in pids.items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    t1 = time.monotonic()
    used = {name: (cpu_seconds(pid) - start[name]) / (t1 - t0) * 100 for name, pid in pids.items()}
    times = frames(log, t0, t1, serial)
    gaps = sorted(b - a for a, b in zip(times, times[1:]))
    result = {
        "program": used["program"],
        "xserver": used["xserver"],
        "frames": len(times),
        "fps": len(times) / (t1 - t0),
    }
    if gaps:
        result["gap_median_ms"] = gaps[len(gaps) // 2] * 1000
        result["gap_p99_ms"] = gaps[min(len(gaps) - 1, int(len(gaps) * 0.99))] * 1000
        result["gap_max_ms"] = gaps[-1] * 1000
        # Gaps longer than one and a half periods of a 60 Hz display.
        result["late_frames"] = sum(1 for gap in gaps if gap > 1.5 / 60)
    return result


def run_once(program, seconds):
    server, display = start_xvfb()
    work = tempfile.mkdtemp(prefix="zavu-idle-")
    log = os.path.join(work, "frames.log")
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=os.path.join(work, "config"),
               TALVERMIND_ZAVU_FRAME_LOG=log,
               TALVERMIND_ZAVU_TEST_ANSWERS="Sample Talvermind book=yes;Very important warning=ok;Attention=ok")
    editor = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results = {}
    try:
        if not wait_for(lambda: serials(log), 60):
            raise RuntimeError("the program presented no frame")
        # The sample is open; its first frames are drawn.
        xdotool(display, "mousemove", *map(str, VIEW_POINT))
        time.sleep(3)
        pids = {"program": editor.pid, "xserver": server.pid}
        results["idle"] = measure(pids, log, seconds)

        editor_serials = serials(log)
        xdotool(display, "key", "F2")
        time.sleep(1.5)
        xdotool(display, "mousemove", *map(str, OK_BUTTON), "click", "1")
        if not wait_for(lambda: len(serials(log)) > len(editor_serials), 30):
            raise RuntimeError("the presentation did not start")
        presentation = serials(log)[-1]
        time.sleep(1)
        results["presentation"] = measure(pids, log, seconds, presentation)
        xdotool(display, "key", "Escape")
        time.sleep(1)
    finally:
        editor.send_signal(signal.SIGTERM)
        try:
            editor.wait(10)
        except subprocess.TimeoutExpired:
            editor.kill()
            editor.wait()
        server.terminate()
        server.wait()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(HERE, "..", "build", "talvermind-zavu"))
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    print(f"program {os.path.abspath(arguments.program)}, {arguments.seconds:g} s each, "
          f"load {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    for run in range(arguments.runs):
        results = run_once(arguments.program, arguments.seconds)
        for case, result in results.items():
            line = (f"run {run + 1} {case:<12} program {result['program']:6.1f} %  X server {result['xserver']:5.1f} %"
                    f"  frames {result['frames']:5d} ({result['fps']:6.1f}/s)")
            if "gap_max_ms" in result:
                line += (f"  gaps median {result['gap_median_ms']:.1f} p99 {result['gap_p99_ms']:.1f}"
                         f" max {result['gap_max_ms']:.1f} ms, {result['late_frames']} over 25 ms")
            print(line, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
