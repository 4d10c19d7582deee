"""The Xvfb the benchmark scripts start for the program."""
import os
import shutil
import subprocess


def start_xvfb():
    """An Xvfb (1920x1080x24) on a free display number; returns (process, display)."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def stop(program, server, home):
    """Ends the program (killed if it has not ended in 10 s) and its Xvfb, and removes its home."""
    program.terminate()
    try:
        program.wait(10)
    except subprocess.TimeoutExpired:
        program.kill()
    server.terminate()
    server.wait()
    shutil.rmtree(home, ignore_errors=True)
