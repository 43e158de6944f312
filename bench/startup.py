#!/usr/bin/python3
"""Start-up time: from process start to the main window shown (mapped and viewable), for
青禾影匠 against a minimal Qt window, measured alternately in the same run.

    scripts/with-xvfb bench/startup.py [build-dir] [rounds]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
bin_dir = os.path.abspath(os.path.join(build, "bin"))


def visible(name):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                       capture_output=True, text=True)
    return bool(r.stdout.strip())


def time_start(cmd, cwd, name):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not visible(name):
        if proc.poll() is not None:
            raise SystemExit(f"{cmd[0]} ended before its window showed")
        time.sleep(0.002)
    elapsed = time.perf_counter() - start
    proc.kill()
    proc.wait()
    return elapsed


folder = tempfile.mkdtemp(prefix="qinghe-bench-")
shutil.copy2(os.path.join(bin_dir, "qinghe"), folder)
shutil.copy2(os.path.join(bin_dir, "portable"), folder)  # keeps its files beside it
program, baseline = [], []
try:
    for _ in range(rounds):
        baseline.append(time_start([os.path.join(bin_dir, "qh-minimal-window")], folder, "qh-minimal-window"))
        program.append(time_start([os.path.join(folder, "qinghe")], folder, "青禾影匠"))
finally:
    shutil.rmtree(folder, ignore_errors=True)

p, b = statistics.median(program), statistics.median(baseline)
print(f"start-up to window shown, median of {rounds}: qinghe {p*1000:.1f} ms, "
      f"minimal Qt window {b*1000:.1f} ms, ratio {p/b:.2f} (goal <= 1.5)")
