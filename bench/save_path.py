#!/usr/bin/python3
"""Saving as through the real program, for all ten formats: from the moment the user confirms
the save dialog (Return) to the file in place, against `gm convert` of the same BMP (the
picture the program saved as BMP) to the same folder, measured alternately in the same run.
Prints the ratio of the medians per format; the goal is at most 1.2.

    scripts/with-xvfb bench/save_path.py [build-dir] [rounds]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
bin_dir = os.path.abspath(os.path.join(build, "bin"))

# extension, what makes gm write what the program writes
FORMATS = [
    ("bmp", [], "BMP3:"), ("jpg", ["-quality", "75", "-interlace", "None"], ""),
    ("tiff", ["-compress", "None"], ""), ("png", [], "PNG24:"), ("ppm", [], ""),
    ("pgm", [], ""), ("pbm", [], ""), ("pcx", [], ""), ("pics", [], "PICT:"), ("sgi", [], ""),
]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True)


def windows_named(name):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                       capture_output=True, text=True)
    return r.stdout.split()


def wait_for(predicate, timeout=15.0, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.02)
    raise SystemExit(f"timed out waiting for {what}")


def open_save_dialog(window):
    # 图片操作 → 保存图片 by keyboard, as tests/e2e/test_saving.py does.
    xdotool("windowactivate", "--sync", window)
    xdotool("mousemove", "--window", window, "20", "10", "click", "1")
    time.sleep(0.3)
    for key in ("Right", "Down", "Return"):
        xdotool("key", key)
        time.sleep(0.15)
    return wait_for(lambda: windows_named("保存抓屏图片"), what="the save dialog")[0]


def save_through_program(window, target):
    dialog = open_save_dialog(window)
    xdotool("windowactivate", "--sync", dialog)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "5", target)
    time.sleep(0.3)
    start = time.perf_counter()
    xdotool("key", "Return")
    while not os.path.exists(target):
        time.sleep(0.0005)
    elapsed = time.perf_counter() - start
    wait_for(lambda: not windows_named("保存抓屏图片"), what="the dialog to close")
    return elapsed


def gm_convert(options, source, target):
    start = time.perf_counter()
    subprocess.run(["gm", "convert", *options, source, target], check=True)
    return time.perf_counter() - start


def main():
    folder = tempfile.mkdtemp(prefix="qinghe-bench-save-", dir=bin_dir)
    out = os.path.join(folder, "out")
    os.mkdir(out)
    shutil.copy2(os.path.join(bin_dir, "qinghe"), folder)
    shutil.copy2(os.path.join(bin_dir, "portable"), folder)  # keeps its files beside it
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    program = subprocess.Popen([os.path.join(folder, "qinghe")], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_for(lambda: [w for w in windows_named("青禾影匠")], timeout=20,
                          what="the main window")[0]
        time.sleep(0.5)
        xdotool("key", "F10")  # manual saving: the picture stays in the view
        time.sleep(1.5)
        source = os.path.join(out, "source.bmp")
        save_through_program(window, source)  # the picture as gm gets it
        # The first converted save loads the encoder; a user pays that once per run.
        save_through_program(window, os.path.join(out, "warm-up.png"))
        print(f"{'':5} {'ours ms':>9} {'gm ms':>9} {'ratio':>7}")
        for extension, options, prefix in FORMATS:
            ours, gm = [], []
            for n in range(rounds):
                ours.append(save_through_program(window, os.path.join(out, f"ours-{n}.{extension}")))
                gm.append(gm_convert(options, source, prefix + os.path.join(out, f"gm-{n}.{extension}")))
            o, g = statistics.median(ours) * 1000, statistics.median(gm) * 1000
            print(f"{extension:5} {o:9.1f} {g:9.1f} {o / g:7.2f}", flush=True)
        print("goal: every ratio <= 1.20")
    finally:
        program.kill()
        program.wait()
        shutil.rmtree(folder, ignore_errors=True)


main()
