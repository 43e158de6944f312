#!/usr/bin/python3
"""Size, CPU time and block decode time of recordings of four screens, against ffmpeg's
lossless FFV1 (level 3) and libx264rgb (-qp 0, ultrafast) encoding exactly the recorded frames
(rebuilt from the recording by qh-recording-stats), and against the same records stored as
format 1 (the blocks before format 2). Screens, recorded one after the other for the given
time each at the recorder's 2 frames per second:
  desktop    a terminal printing a line every 0.2 s, a second one whose text scrolls by, and a
             window moved across the screen every 2 s;
  film       a picture of fine detail and smooth areas, panned and zoomed, with grain, made
             into H.264 by ffmpeg and played full screen by ffplay;
  testsrc2   ffmpeg's testsrc2 pattern, full screen;
  gradients  ffmpeg's gradients, full screen.

    scripts/with-xvfb /usr/bin/python3 bench/recording_size.py [--seconds 40] [--build build]
        [--screens desktop,film,testsrc2,gradients]
    ... --screens x11grab   the desktop session against ffmpeg's own x11grab with FFV1

Needs ffmpeg (bench/setup installs it), xterm, xlogo, xdotool and xdpyinfo; without them it
says so and stops. Not run by CI."""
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


def wait_for_window(window_class, timeout_s=15):
    """Waits until a window of the class is mapped; False after the time limit."""
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", window_class],
                       capture_output=True, timeout=timeout_s, check=True)
        return True
    except (subprocess.TimeoutExpired, subprocess.CalledProcessError):
        return False


def make_film(folder, seconds, width, height):
    """A film as a video player shows one: a picture with fine detail and smooth areas,
    panned and zoomed, with grain, stored as H.264."""
    film = os.path.join(folder, "film.mp4")
    picture = "mandelbrot=s=2880x1620:maxiter=300:start_scale=2.5:end_scale=2.5,gblur=sigma=2.5"
    motion = (f"zoompan=z='1.0+0.0015*on':x='iw/2-(iw/zoom/2)+on*2':y='ih/2-(ih/zoom/2)':"
              f"d={seconds * 25 + 50}:s={width}x{height}:fps=25,noise=alls=6:allf=t")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", picture, "-frames:v", "1",
                    "-y", os.path.join(folder, "picture.png")], check=True, timeout=300)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-loop", "1", "-i",
                    os.path.join(folder, "picture.png"), "-vf", motion, "-t", str(seconds + 2),
                    "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-y", film],
                   check=True, timeout=900)
    return film


def start_player(source_args):
    """ffplay full screen on the display, without sound."""
    player = subprocess.Popen(["ffplay", "-loglevel", "error", "-an", "-fs", "-loop", "0"]
                              + source_args, stdin=subprocess.DEVNULL,
                              env=dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy"))
    if not wait_for_window("ffplay"):
        player.kill()
        raise RuntimeError("ffplay showed no window")
    return [player]


def encode_frames(stats_tool, recording, width, height, codec_args, out_path):
    """ffmpeg encodes exactly the recorded frames (rebuilt from the recording); its CPU seconds."""
    frames = subprocess.Popen([stats_tool, recording, "-"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    encoder = subprocess.Popen(["ffmpeg", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "bgr24",
                                "-s", f"{width}x{height}", "-framerate", "2", "-i", "pipe:0"]
                               + codec_args + ["-y", out_path], stdin=frames.stdout)
    frames.stdout.close()
    cpu = wait_rusage(encoder)
    frames.wait()
    if encoder.returncode != 0 or frames.returncode != 0:
        raise RuntimeError(f"encoding the frames failed: {codec_args}")
    return cpu


def measure_screen(name, start, seconds, recorder, stats_tool, folder, width, height):
    """Records the screen that start() puts up; our figures and ffmpeg's on the same frames."""
    content = start()
    path = os.path.join(folder, f"{name}.exe")
    try:
        ours = subprocess.Popen([recorder, path, str(seconds)], stdout=subprocess.PIPE, text=True)
        ours_cpu = wait_rusage(ours)
        facts = dict(line.split() for line in ours.stdout.read().splitlines())
    finally:
        for p in content:
            if p.poll() is None:
                p.terminate()
            p.wait()
    if ours.returncode != 0:
        raise RuntimeError(f"qh-record-screen failed on {name}")
    stats = subprocess.run([stats_tool, path], capture_output=True, text=True, check=True).stdout
    row = {k: float(v) for k, v in (line.split() for line in stats.splitlines())}
    row.update(name=name, file=os.path.getsize(path), player=int(facts["player_bytes"]), cpu=ours_cpu)
    ffv1 = os.path.join(folder, f"{name}-ffv1.mkv")
    x264 = os.path.join(folder, f"{name}-x264rgb.mkv")
    row["ffv1_cpu"] = encode_frames(stats_tool, path, width, height,
                                    ["-c:v", "ffv1", "-level", "3"], ffv1)
    row["x264_cpu"] = encode_frames(stats_tool, path, width, height,
                                    ["-c:v", "libx264rgb", "-qp", "0", "-preset", "ultrafast"], x264)
    row["ffv1"] = os.path.getsize(ffv1)
    row["x264"] = os.path.getsize(x264)
    for f in (path, ffv1, x264):
        os.remove(f)
    return row


def report(rows, seconds, width, height):
    mb = 1e6
    print(f"{seconds} s per screen at {width}x{height}, 2 frames per second; ffmpeg encoded the "
          "recorded frames")
    print("| screen | ours, whole file | data part | data part as format 1 | new / format 1 "
          "| ffv1 (level 3) | libx264rgb -qp 0 ultrafast | data / ffv1 | data / x264rgb "
          "| filtered blocks | CPU ours / ffv1 / x264rgb (s) | worst block decode, ms (format 1) |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        print(f"| {r['name']} | {r['file'] / mb:.2f} MB | {r['data_bytes'] / mb:.2f} MB "
              f"| {r['classic_data_bytes'] / mb:.2f} MB | {r['data_bytes'] / r['classic_data_bytes']:.3f} "
              f"| {r['ffv1'] / mb:.2f} MB | {r['x264'] / mb:.2f} MB "
              f"| {r['data_bytes'] / r['ffv1']:.3f} | {r['data_bytes'] / r['x264']:.3f} "
              f"| {int(r['filtered_blocks'])} of {int(r['blocks'])} "
              f"| {r['cpu']:.2f} / {r['ffv1_cpu']:.2f} / {r['x264_cpu']:.2f} "
              f"| {r['decode_worst_ms']:.1f} ({r['classic_decode_worst_ms']:.1f}) |")
    goals = []
    by = {r["name"]: r for r in rows}
    if "desktop" in by:
        d = by["desktop"]
        goals.append(("desktop data part <= 0.5x format 1", d["data_bytes"] / d["classic_data_bytes"] <= 0.5))
    if "film" in by:
        f = by["film"]
        goals.append(("film <= x264rgb", f["data_bytes"] <= f["x264"]))
        goals.append(("film <= 0.7x format 1", f["data_bytes"] <= 0.7 * f["classic_data_bytes"]))
    if "gradients" in by:
        g = by["gradients"]
        goals.append(("gradients <= ffv1", g["data_bytes"] <= g["ffv1"]))
    goals.append(("no screen larger than format 1",
                  all(r["data_bytes"] <= r["classic_data_bytes"] for r in rows)))
    goals.append(("recorder CPU below x264rgb's", all(r["cpu"] < r["x264_cpu"] for r in rows)))
    goals.append(("worst block decode <= 25 ms", all(r["decode_worst_ms"] <= 25 for r in rows)))
    for text, held in goals:
        print(f"goal {'held' if held else 'MISSED'}: {text}")


def main_screens(args):
    """The four screens of the codec's goals."""
    missing = [tool for tool in ("ffmpeg", "ffplay", "xterm", "xlogo", "xdotool", "xdpyinfo")
               if not shutil.which(tool)]
    if missing:
        print("recording_size: skipped, not installed: " + ", ".join(missing)
              + " (bench/setup installs them)")
        return 0
    recorder = os.path.join(args.build, "bin", "qh-record-screen")
    stats_tool = os.path.join(args.build, "bin", "qh-recording-stats")
    folder = tempfile.mkdtemp(prefix="qinghe-size-")
    try:
        width, height = screen_size()
        seconds = args.seconds
        screens = {
            "desktop": lambda: start_session(seconds + 1, folder),
            "film": lambda: start_player([make_film(folder, seconds, width, height)]),
            "testsrc2": lambda: start_player(["-f", "lavfi", "-i", f"testsrc2=s={width}x{height}:r=25"]),
            "gradients": lambda: start_player(["-f", "lavfi", "-i", f"gradients=s={width}x{height}:r=25"]),
        }
        rows = []
        for name in args.screens.split(","):
            rows.append(measure_screen(name, screens[name], seconds, recorder, stats_tool, folder,
                                       width, height))
            print(f"measured {name}", file=sys.stderr)
        report(rows, seconds, width, height)
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=40)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--screens", default="desktop,film,testsrc2,gradients",
                        help="the codec's screens, recorded one after the other; 'x11grab' for the "
                             "desktop session against ffmpeg's own grabber")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("recording_size: needs an X display; run it through scripts/with-xvfb")
        return 0
    if args.screens != "x11grab":
        return main_screens(args)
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
