#!/usr/bin/env python3
"""The capture's web files played by a real browser.

    browser_playback.py --capture build/bin/vantobel-capture [--frames DIR]

Captures a short span of the show as MP4 and as WebM, serves a small page
with both in <video> elements from a local HTTP server, and opens it in
headless Chromium. The page waits for each video's metadata, plays it muted
until its current time has advanced, pauses, draws the frame into a canvas
and posts what it found back to the server. Each video must report the
span's duration, play, and show a frame that is neither black nor one flat
colour. The frames are saved as PNG in --frames (to be looked at).

Chromium is `chromium` on the PATH, or the program VANTOBEL_CHROMIUM names.
It runs with a fresh profile, without network services, and without its
sandbox only when this runs as root (the sandbox refuses root). Needs an X
display for the capture (the test command's Xvfb).
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

# A span with boxes, letters and floor on screen; a low rate keeps the
# capture short, the browser plays it all the same.
SPAN = ("20", "22")
FPS = "15"
DURATION = 2.0
CAPTURE_TIMEOUT = 400  # seconds for both files, for a slow machine under load
BROWSER_TIMEOUT = 120

# Checks on the canvas frame, on luma from 0 to 255: black would be a mean
# near 0, one flat colour a spread near 0.
MIN_MEAN_LUMA = 10.0
MIN_LUMA_SPREAD = 5.0

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Vantobel in the browser</title></head>
<body>
<video src="clip.mp4" muted preload="auto" playsinline></video>
<video src="clip.webm" muted preload="auto" playsinline></video>
<script>
"use strict";
function wait(ms) { return new Promise(done => setTimeout(done, ms)); }

function within(promise, ms, what) {
  return Promise.race([promise, wait(ms).then(() => { throw new Error(what); })]);
}

// The videos load side by side: either may have loaded, or failed, before
// it is looked at.
function metadata(video) {
  const failure = () => new Error("the video does not load: " +
      (video.error ? video.error.code + " " + video.error.message : "no reason given"));
  return new Promise((done, fail) => {
    if (video.error) return fail(failure());
    if (video.readyState >= 1) return done();
    video.addEventListener("loadedmetadata", () => done(), {once: true});
    video.addEventListener("error", () => fail(failure()), {once: true});
  });
}

// Luma statistics of the picture drawn into a canvas, and the canvas as PNG.
function frame(video) {
  const canvas = document.createElement("canvas");
  canvas.width = video.videoWidth;
  canvas.height = video.videoHeight;
  const g = canvas.getContext("2d");
  g.drawImage(video, 0, 0);
  const rgba = g.getImageData(0, 0, canvas.width, canvas.height).data;
  let sum = 0, squares = 0;
  const n = rgba.length / 4;
  for (let i = 0; i < rgba.length; i += 4) {
    const y = 0.2126 * rgba[i] + 0.7152 * rgba[i + 1] + 0.0722 * rgba[i + 2];
    sum += y;
    squares += y * y;
  }
  const mean = sum / n;
  return {mean: mean, spread: Math.sqrt(Math.max(0, squares / n - mean * mean)),
          png: canvas.toDataURL("image/png")};
}

async function check(video) {
  const result = {src: video.getAttribute("src")};
  try {
    await within(metadata(video), 30000, "no metadata after 30 s");
    result.duration = video.duration;
    result.width = video.videoWidth;
    result.height = video.videoHeight;
    await within(video.play(), 30000, "play() did not start within 30 s");
    // Played: its clock has moved on by a good part of a second.
    for (let waited = 0; video.currentTime < 0.5 && waited < 20000; waited += 50) await wait(50);
    video.pause();
    result.currentTime = video.currentTime;
    Object.assign(result, frame(video));
  } catch (e) {
    result.error = String(e);
  }
  return result;
}

(async () => {
  const results = [];
  for (const video of document.querySelectorAll("video")) results.push(await check(video));
  await fetch("/results", {method: "POST", body: JSON.stringify(results)});
})();
</script>
</body></html>
"""


def find_chromium():
    named = os.environ.get("VANTOBEL_CHROMIUM")
    if named:
        return named if shutil.which(named) else None
    return shutil.which("chromium")


def capture(program, path):
    return subprocess.Popen(
        [program, "-o", path, "--from", SPAN[0], "--to", SPAN[1], "--fps", FPS, "--jobs", "1"],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


class Server(http.server.ThreadingHTTPServer):
    """Serves the folder and takes the page's one POST of results."""

    def __init__(self, folder):
        self.results = None
        self.posted = threading.Event()
        # Port 0: the system picks a free one.
        super().__init__(("127.0.0.1", 0), functools.partial(Handler, directory=folder))


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.send_response(204)
        self.end_headers()
        if self.path == "/results" and not self.server.posted.is_set():
            self.server.results = json.loads(body)
            self.server.posted.set()

    def log_message(self, *args):
        pass


def run_browser(chromium, url, folder):
    """Opens the page and waits for its results; None when none came."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=folder)
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile,
               "--autoplay-policy=no-user-gesture-required"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    command.append(url)
    log_path = os.path.join(folder, "chromium.log")
    with open(log_path, "w") as log:
        # A session of its own, so that its helper processes end with it.
        browser = subprocess.Popen(command, stdout=log, stderr=log, start_new_session=True)
    return browser, log_path


def stop(process):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def judge(result, frames_dir):
    """The faults found in one video's result, as lines."""
    name = result.get("src", "?")
    if "error" in result:
        return [f"{name}: {result['error']}"]
    faults = []
    duration = result.get("duration") or 0
    if abs(duration - DURATION) > 0.15:
        faults.append(f"{name}: duration {duration} s, not {DURATION} s")
    if (result.get("width"), result.get("height")) != (800, 450):
        faults.append(f"{name}: {result.get('width')}x{result.get('height')}, not 800x450")
    if result.get("currentTime", 0) < 0.5:
        faults.append(f"{name}: does not play (current time {result.get('currentTime')} s)")
    if result.get("mean", 0) < MIN_MEAN_LUMA:
        faults.append(f"{name}: the frame is black (mean luma {result.get('mean'):.1f})")
    if result.get("spread", 0) < MIN_LUMA_SPREAD:
        faults.append(f"{name}: the frame is one flat colour (luma spread "
                      f"{result.get('spread'):.1f})")
    png = result.get("png", "")
    if frames_dir and png.startswith("data:image/png;base64,"):
        os.makedirs(frames_dir, exist_ok=True)
        with open(os.path.join(frames_dir, "browser-" + name.replace(".", "-") + ".png"),
                  "wb") as out:
            out.write(base64.b64decode(png.split(",", 1)[1]))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--capture", required=True, help="the vantobel-capture program")
    parser.add_argument("--frames", help="a folder for the frames the browser drew")
    args = parser.parse_args()

    chromium = find_chromium()
    if not chromium:
        print("no chromium: install Debian's chromium (tools/setup.sh does) or name the "
              "program in VANTOBEL_CHROMIUM", file=sys.stderr)
        return 1

    folder = tempfile.mkdtemp(prefix="vantobel-browser-")
    browser = None
    captures = []
    try:
        captures = [capture(args.capture, os.path.join(folder, name))
                    for name in ("clip.mp4", "clip.webm")]
        for c in captures:
            try:
                _, errors = c.communicate(timeout=CAPTURE_TIMEOUT)
            except subprocess.TimeoutExpired:
                print(f"the capture took longer than {CAPTURE_TIMEOUT} s", file=sys.stderr)
                return 1
            if c.returncode != 0:
                print("the capture failed:\n" + errors, file=sys.stderr)
                return 1
        with open(os.path.join(folder, "index.html"), "w") as page:
            page.write(PAGE)

        server = Server(folder)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        browser, log_path = run_browser(chromium, url, folder)
        if not server.posted.wait(BROWSER_TIMEOUT):
            with open(log_path) as log:
                tail = log.read()[-3000:]
            print(f"no results from the page within {BROWSER_TIMEOUT} s; chromium said:\n"
                  + tail, file=sys.stderr)
            return 1
        stop(browser)
        server.shutdown()

        faults = []
        for result in server.results:
            print(f"{result.get('src')}: duration {result.get('duration')} s, "
                  f"played to {result.get('currentTime')} s, frame luma mean "
                  f"{result.get('mean', 0):.1f} spread {result.get('spread', 0):.1f}")
            faults += judge(result, args.frames)
        if len(server.results) != 2:
            faults.append(f"the page reported {len(server.results)} videos, not 2")
        for fault in faults:
            print("FAIL " + fault, file=sys.stderr)
        return 1 if faults else 0
    finally:
        for c in captures:
            if c.poll() is None:
                c.kill()
                c.wait()
        if browser:
            stop(browser)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
