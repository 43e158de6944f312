#!/usr/bin/python3
"""Size and CPU time of a recording of a scripted desktop session, against ffmpeg's x11grab at
the same 2 frames per second with a lossless codec (FFV1), both recording the same session at
the same time. The session: a terminal printing a line every 0.2 s, a second terminal whose
text scrolls by, and a window moved across the screen every 2 s.

    scripts/with-xvfb /usr/bin/python3 bench/recording_size.py [--seconds 60] [--build build]

Needs ffmpeg (Debian package ffmpeg) and xterm, xlogo and xdotool; without them it says so and
stops. Not run by CI."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def wait_rusage(process):
    """Waits for the process; its CPU seconds (user + system)."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_utime + usage.ru_stime


def screen_size():
    out = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "dimensions:" in line:
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    return 1920, 1080


def start_session(seconds, folder):
    """The scripted session's programs; they end by themselves after the given time."""
    text = os.path.join(folder, "scroll.txt")
    with open(text, "w") as f:
        for i in range(2000):
            f.write(f"{i:5d}  " + "the quick brown fox jumps over the lazy dog " * (1 + i % 3) + "\n")
    printing = f"end=$(($(date +%s)+{seconds})); i=0; while [ $(date +%s) -lt $end ]; do " \
               "i=$((i+1)); echo \"build step $i: compiling module_$i.cpp\"; sleep 0.2; done"
    scrolling = f"timeout {seconds} sh -c 'while read l; do echo \"$l\"; sleep 0.5; done < {text}'"
    procs = [
        subprocess.Popen(["xterm", "-geometry", "100x30+40+40", "-e", "sh", "-c", printing]),
        subprocess.Popen(["xterm", "-geometry", "90x40+900+100", "-e", "sh", "-c", scrolling]),
        subprocess.Popen(["timeout", str(seconds + 2), "xlogo", "-geometry", "200x200+100+700"]),
    ]
    time.sleep(1.0)
    logo = subprocess.run(["xdotool", "search", "--sync", "--class", "xlogo"], capture_output=True,
                          text=True, timeout=10).stdout.split()
    mover = None
    if logo:
        moves = " ".join(f"windowmove {logo[0]} {100 + (i * 97) % 1400} {600 + (i * 53) % 300} sleep 2"
                         for i in range(seconds // 2))
        mover = subprocess.Popen(["xdotool"] + moves.split())
    return procs + ([mover] if mover else [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("recording_size: needs an X display; run it through scripts/with-xvfb")
        return 0
    missing = [tool for tool in ("ffmpeg", "xterm", "xlogo", "xdotool", "xdpyinfo") if not shutil.which(tool)]
    if missing:
        print("recording_size: skipped, not installed: " + ", ".join(missing)
              + " (apt-get install ffmpeg xterm x11-apps xdotool x11-utils)")
        return 0
    recorder = os.path.join(args.build, "bin", "qh-record-screen")
    if not os.access(recorder, os.X_OK):
        print(f"recording_size: build {recorder} first")
        return 1

    folder = tempfile.mkdtemp(prefix="qinghe-size-")
    try:
        width, height = screen_size()
        session = start_session(args.seconds + 1, folder)
        ours_path = os.path.join(folder, "session.exe")
        theirs_path = os.path.join(folder, "session.mkv")
        ours = subprocess.Popen([recorder, ours_path, str(args.seconds)], stdout=subprocess.PIPE, text=True)
        theirs = subprocess.Popen(["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-framerate", "2",
                                   "-video_size", f"{width}x{height}", "-i", os.environ["DISPLAY"],
                                   "-t", str(args.seconds), "-c:v", "ffv1", "-y", theirs_path],
                                  stdin=subprocess.DEVNULL)
        ours_cpu = wait_rusage(ours)
        theirs_cpu = wait_rusage(theirs)
        facts = dict(line.split() for line in ours.stdout.read().splitlines())
        for p in session:
            p.wait()
        if ours.returncode != 0 or theirs.returncode != 0:
            print(f"recording failed: qh-record-screen {ours.returncode}, ffmpeg {theirs.returncode}")
            return 1
        ours_size = os.path.getsize(ours_path)
        player = int(facts["player_bytes"])
        theirs_size = os.path.getsize(theirs_path)
        print(f"session: {args.seconds} s at {width}x{height}, 2 frames per second")
        print(f"qinghe recording:  {ours_size:>12,d} bytes ({ours_size - player:,d} without the "
              f"{player:,d}-byte player), {facts['frames']} frames, CPU {ours_cpu:.2f} s")
        print(f"ffmpeg x11grab ffv1: {theirs_size:>10,d} bytes, CPU {theirs_cpu:.2f} s")
        print(f"size ratio (qinghe / ffmpeg): {ours_size / theirs_size:.3f} "
              f"(data only {(ours_size - player) / theirs_size:.3f}); goal 0.5 or less")
        print(f"CPU ratio (qinghe / ffmpeg): {ours_cpu / theirs_cpu:.3f}; goal below 1")
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
