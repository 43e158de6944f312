#!/usr/bin/python3
"""CPU time the program spends when there is nothing for it to show, read from /proc/PID/stat,
each figure beside a baseline measured in the same run:

- minimised and idle, against a minimal Qt window, minimised too (goal: under 0.05 s in 20 s);
- shown and idle, for comparison (the view's animated picture is then on the screen);
- recording a still desktop (started from the menu, so the main window is minimised), against
  the recorder's worker alone (qh-record-screen) for as long (goal: a ratio near 1).

    scripts/with-xvfb /usr/bin/python3 bench/idle_cpu.py [build-dir] [seconds]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
bin_dir = os.path.abspath(os.path.join(build, "bin"))
TICKS = os.sysconf("SC_CLK_TCK")


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=60).stdout


def cpu_seconds(pid, path="stat"):
    """User plus system time so far of a whole process (or, with path "task/PID/stat", of its
    main thread, the GUI thread)."""
    with open(f"/proc/{pid}/{path}") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def wait_for(predicate, what, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(0.05)
    raise SystemExit(f"timed out waiting for {what}")


def window_of(pid, name):
    def found():
        out = run("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", name)
        return [int(w) for w in out.split()]
    return wait_for(found, name)[0]


def wm_state(window):
    out = run("xprop", "-id", str(window), "WM_STATE")
    return "Iconic" if "Iconic" in out else "Normal" if "Normal" in out else "Withdrawn"


def measure(pid):
    """CPU seconds the process uses over the measuring window."""
    return measure_with_gui_thread(pid)[0]


def measure_with_gui_thread(pid):
    """CPU seconds of the process and of its GUI thread over the measuring window."""
    main_thread = f"task/{pid}/stat"
    before = cpu_seconds(pid), cpu_seconds(pid, main_thread)
    time.sleep(seconds)
    return cpu_seconds(pid) - before[0], cpu_seconds(pid, main_thread) - before[1]


def start(cmd, cwd, name):
    process = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return process, window_of(process.pid, name)


def minimise(window):
    run("xdotool", "windowminimize", "--sync", str(window))
    wait_for(lambda: wm_state(window) == "Iconic", "the window minimised")
    time.sleep(1.0)  # let start-up work and the minimise itself finish before measuring


def start_recording(pid, window, name):
    """捕获操作 → 开始录象, a name typed into the save dialog, Enter: the window minimises."""
    run("xdotool", "windowactivate", "--sync", str(window))
    wait_for(lambda: wm_state(window) == "Normal", "the window back")
    time.sleep(0.5)  # the window manager finishes placing it

    def menu():
        out = run("xdotool", "search", "--onlyvisible", "--pid", str(pid))
        return [int(w) for w in out.split() if int(w) != window]
    run("xdotool", "mousemove", "--window", str(window), "20", "10", "click", "1")
    wait_for(menu, "the menu")
    run("xdotool", "key", "Down", "Return")
    dialog = int(wait_for(lambda: run("xdotool", "search", "--onlyvisible", "--name", "请输入文件名"),
                          "the save dialog").split()[0])
    run("xdotool", "windowactivate", "--sync", str(dialog))
    run("xdotool", "key", "ctrl+a")
    run("xdotool", "type", "--delay", "20", name)
    run("xdotool", "key", "Return")
    wait_for(lambda: wm_state(window) == "Iconic", "the recording to start")
    time.sleep(1.0)


def stop(process):
    process.kill()
    process.wait()


folder = tempfile.mkdtemp(prefix="qinghe-bench-")
shutil.copy2(os.path.join(bin_dir, "qinghe"), folder)
shutil.copy2(os.path.join(bin_dir, "portable"), folder)  # keeps its files beside it
try:
    baseline, window = start([os.path.join(bin_dir, "qh-minimal-window")], folder, "qh-minimal-window")
    minimise(window)
    baseline_idle = measure(baseline.pid)
    stop(baseline)

    program, window = start([os.path.join(folder, "qinghe")], folder, "青禾影匠")
    time.sleep(1.0)
    shown_idle = measure(program.pid)
    minimise(window)
    minimised_idle = measure(program.pid)

    start_recording(program.pid, window, "bench")
    recording, recording_gui = measure_with_gui_thread(program.pid)
    run("xdotool", "key", "F5")
    stop(program)

    recorder = subprocess.Popen([os.path.join(bin_dir, "qh-record-screen"),
                                 os.path.join(folder, "alone.exe"), str(seconds + 3)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    recorder_alone = measure(recorder.pid)
    recorder.wait(timeout=60)
finally:
    shutil.rmtree(folder, ignore_errors=True)

print(f"CPU over {seconds:.0f} s, minimised and idle: qinghe {minimised_idle:.3f} s, "
      f"minimal Qt window {baseline_idle:.3f} s (goal: qinghe < 0.05 s)")
print(f"CPU over {seconds:.0f} s, shown and idle (the animated picture on the screen): "
      f"qinghe {shown_idle:.3f} s")
print(f"CPU over {seconds:.0f} s, recording a still desktop: qinghe {recording:.3f} s "
      f"(its GUI thread {recording_gui:.3f} s), recorder alone {recorder_alone:.3f} s, "
      f"ratio {recording / max(recorder_alone, 1e-9):.2f} (goal: near 1)")
