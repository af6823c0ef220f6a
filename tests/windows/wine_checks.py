#!/usr/bin/env python3
"""The Windows programs (cross-built by tools/windows.sh) checked under Wine.

    wine_checks.py CHECK --source DIR --build DIR [--windows-builds DIR]

CHECK is one of: prefix (makes the private Wine prefix the others use),
imports, stills, still32, fullscreen-granted, fullscreen-refused,
sound-pulse, sound-none, song. Each check starts its own Xvfb (and, for
sound, its own PulseAudio with a null sink), kills the prefix's wineserver
afterwards, and bounds every step by a timeout. Exit 0 on success, 1 on a
failure, 77 when the .exe files are missing (a skip, unless
VANTOBEL_REQUIRE_WINDOWS=1).
"""

import argparse
import glob
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_image  # noqa: E402

SKIP = 77
# Show times of the compared stills: the box tree with burning letters, the
# tori, the title logo's letters (the memory font) among the tori, the
# invitation lines over the floor.
STILL_TIMES = [40.0, 66.0, 92.0, 100.0]
MIN_PSNR = 35.0
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "glu32.dll", "dsound.dll",
    "winmm.dll", "msvcrt.dll", "ucrtbase.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
}
QUESTION = "The Requested Fullscreen Mode Is Not Supported By"


def fail(message):
    print(f"FAIL: {message}", flush=True)
    sys.exit(1)


class Setting:
    def __init__(self, args):
        self.source = os.path.abspath(args.source)
        self.build = os.path.abspath(args.build)
        self.windows = os.path.abspath(args.windows_builds or self.source)
        self.work = os.path.join(self.build, "wine")
        self.prefix = os.path.join(self.work, "prefix")
        os.makedirs(self.work, exist_ok=True)

    def exe(self, bits, name):
        return os.path.join(self.windows, f"build-win{bits}", "bin", name + ".exe")

    def require(self, *paths):
        missing = [p for p in paths if not os.path.exists(p)]
        if missing:
            print(f"missing {', '.join(missing)}; build them with tools/windows.sh", flush=True)
            sys.exit(1 if os.environ.get("VANTOBEL_REQUIRE_WINDOWS") == "1" else SKIP)


def free_display():
    for n in range(150, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    fail("no free X display number")


class Xvfb:
    """A private X server of the given size for the length of a check."""

    def __init__(self, size):
        for _ in range(5):
            self.number = free_display()
            self.process = subprocess.Popen(
                ["Xvfb", f":{self.number}", "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
                    return
                if self.process.poll() is not None:
                    break
                time.sleep(0.05)
            self.stop()
        fail("Xvfb did not start")

    def name(self):
        return f":{self.number}"

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()


def wine_env(setting, display, extra=None):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": setting.prefix, "WINEDEBUG": "-all", "DISPLAY": display,
        # No Mono or Gecko installer dialogs in a prefix made for tests.
        "WINEDLLOVERRIDES": "mscoree,mshtml=", "VANTOBEL_NO_MESSAGE_BOXES": "1",
    })
    env.update(extra or {})
    return env


def kill_wineserver(setting):
    subprocess.run(["wineserver", "-k"], env={**os.environ, "WINEPREFIX": setting.prefix},
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30, check=False)


def run(command, env, timeout, what):
    """Runs a command to its end; (exit code, stdout + stderr)."""
    start = time.time()
    try:
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=timeout, check=False)
    except subprocess.TimeoutExpired as e:
        fail(f"{what} did not end within {timeout} s; output:\n"
             + (e.stdout or b"").decode(errors="replace"))
    output = done.stdout.decode(errors="replace")
    print(f"{what}: exit {done.returncode} after {time.time() - start:.1f} s", flush=True)
    return done.returncode, output


def under_wine(setting, size, command, timeout, what, extra_env=None):
    """The command under Wine on a fresh X server of `size`; the wineserver
    goes with it, so the next check sees its own screen size."""
    x = Xvfb(size)
    try:
        return run(["wine"] + command, wine_env(setting, x.name(), extra_env), timeout, what)
    finally:
        kill_wineserver(setting)
        x.stop()


def check_prefix(setting):
    if os.path.isdir(os.path.join(setting.prefix, "drive_c")):
        print(f"the Wine prefix {setting.prefix} is there", flush=True)
        return
    shutil.rmtree(setting.prefix, ignore_errors=True)
    code, output = under_wine(setting, "800x600", ["wineboot", "-i"], 180, "making the Wine prefix")
    if code != 0:
        fail(f"wineboot failed:\n{output}")


def check_imports(setting):
    exes = [setting.exe(b, n) for b in (32, 64) for n in ("vantobel", "vantobel-song")]
    setting.require(*exes)
    bad = False
    for exe in exes:
        tool = "i686-w64-mingw32-objdump" if "build-win32" in exe else "x86_64-w64-mingw32-objdump"
        dump = subprocess.run([tool, "-p", exe], capture_output=True, text=True, timeout=60,
                              check=True).stdout
        dlls = sorted({line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
                       if "DLL Name:" in line})
        kind = "PE32+" if "(PE32+)" in dump else "PE32"
        foreign = [d for d in dlls if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")]
        print(f"{os.path.relpath(exe, setting.windows)} ({kind}): {', '.join(dlls)}", flush=True)
        if foreign:
            print(f"  not a system DLL: {', '.join(foreign)}", flush=True)
            bad = True
        if ("build-win64" in exe) != (kind == "PE32+"):
            print(f"  {exe} is {kind}", flush=True)
            bad = True
    if bad:
        fail("an executable needs more than the system's DLLs")


def capture_linux(setting, times, folder):
    capture = os.path.join(setting.build, "bin", "vantobel-capture")
    setting.require(capture)
    x = Xvfb("800x600")
    try:
        env = {**os.environ, "DISPLAY": x.name(), "SDL_AUDIODRIVER": "dummy"}
        code, output = run([capture, "--png", folder, "--at", ",".join(f"{t:g}" for t in times)],
                           env, 600, "Linux stills")
    finally:
        x.stop()
    if code != 0:
        fail(f"vantobel-capture failed:\n{output}")


def still_names(times):
    return [f"t{t:07.3f}.png" for t in times]


def check_stills(setting):
    exe = setting.exe(64, "vantobel")
    setting.require(exe)
    with tempfile.TemporaryDirectory(dir=setting.work) as tmp:
        linux, windows = os.path.join(tmp, "linux"), os.path.join(tmp, "windows")
        capture_linux(setting, STILL_TIMES, linux)
        code, output = under_wine(setting, "800x600",
                                  [exe, "--png", windows, "--at",
                                   ",".join(f"{t:g}" for t in STILL_TIMES)], 900,
                                  "Windows stills (64-bit)")
        if code != 0:
            fail(f"vantobel.exe --png failed:\n{output}")
        worst = math.inf
        for name in still_names(STILL_TIMES):
            value = png_image.psnr(os.path.join(linux, name), os.path.join(windows, name))
            worst = min(worst, value)
            print(f"{name}: PSNR {value:.2f} dB (Wine against Linux)", flush=True)
        if worst < MIN_PSNR:
            keep = os.path.join(setting.work, "stills-failed")
            shutil.rmtree(keep, ignore_errors=True)
            shutil.copytree(tmp, keep)
            fail(f"a still lies below {MIN_PSNR} dB (kept in {keep})")


def check_still32(setting):
    exe = setting.exe(32, "vantobel")
    setting.require(exe)
    with tempfile.TemporaryDirectory(dir=setting.work) as tmp:
        code, output = under_wine(setting, "800x600", [exe, "--png", tmp, "--at", "40"], 600,
                                  "Windows still (32-bit)")
        path = os.path.join(tmp, still_names([40.0])[0])
        if code != 0 or not os.path.exists(path):
            fail(f"the 32-bit vantobel.exe drew no still (exit {code}):\n{output}")
        width, height, _, _ = png_image.read_png(path)
        print(f"{os.path.basename(path)}: {width}x{height}", flush=True)
        if (width, height) != (800, 450):
            fail("the still is not 800x450")


# The show from near its end, so that it ends by itself after a few seconds.
def late_show(exe, seconds):
    return [exe, "--start", f"{156 - seconds:g}"]


def check_fullscreen_granted(setting):
    exe = setting.exe(64, "vantobel")
    setting.require(exe)
    code, output = under_wine(setting, "800x600", late_show(exe, 2), 300,
                              "full screen on an 800x600 screen")
    print(output, end="")
    if QUESTION in output:
        fail("the 800x600 mode was refused")
    if code != 0:
        fail(f"the show ended with {code}")


def answer_box_with_return(setting, size, command, timeout, what, title):
    """Runs the command under Wine, waits for its message box titled `title`
    and presses Return on it (the box's default button) through the X
    server's test extension, as a person at the keyboard would."""
    x = Xvfb(size)
    env = wine_env(setting, x.name(), {"VANTOBEL_NO_MESSAGE_BOXES": ""})
    start = time.time()
    try:
        process = subprocess.Popen(["wine"] + command, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
        found = False
        while not found and process.poll() is None and time.time() - start < timeout:
            found = subprocess.run(["xdotool", "search", "--name", title], env=env,
                                   capture_output=True, timeout=30).stdout.strip() != b""
            time.sleep(0.5)
        if found:
            time.sleep(1)  # the box takes the focus once it is drawn
            subprocess.run(["xdotool", "key", "Return"], env=env, timeout=30, check=False)
        try:
            output, _ = process.communicate(timeout=max(10, timeout - (time.time() - start)))
        except subprocess.TimeoutExpired:
            process.kill()
            output, _ = process.communicate()
            fail(f"{what} did not end; output:\n{output.decode(errors='replace')}")
        print(f"{what}: box {'answered' if found else 'never seen'}; exit {process.returncode} "
              f"after {time.time() - start:.1f} s", flush=True)
        return process.returncode, output.decode(errors="replace")
    finally:
        kill_wineserver(setting)
        x.stop()


def check_fullscreen_refused(setting):
    exe = setting.exe(64, "vantobel")
    setting.require(exe)
    code, output = answer_box_with_return(setting, "1024x768", late_show(exe, 2), 300,
                                          "full screen on a 1024x768 screen, Return on the box",
                                          "Tessik GL")
    print(output, end="")
    if QUESTION not in output or "answered yes" not in output:
        fail("the refused mode did not ask whether to run windowed, or Yes was not taken")
    if code != 0:
        fail(f"the show in its window ended with {code}")
    code, output = under_wine(setting, "1024x768", late_show(exe, 2), 300,
                              "full screen on a 1024x768 screen, answered no",
                              {"VANTOBEL_ASSUME_ANSWER": "no"})
    print(output, end="")
    if code != 1 or "Program requires OpenGL 2.0 support" not in output:
        fail("declining windowed mode did not end the start with the GL-support message")


def pulse_server(folder):
    """A PulseAudio daemon with one null sink, private to this check."""
    env = {**os.environ, "PULSE_RUNTIME_PATH": folder, "XDG_RUNTIME_DIR": folder,
           "HOME": folder, "PULSE_STATE_PATH": folder}
    daemon = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm",
         "--use-pid-file=no", "--system=no", "-L", "module-null-sink",
         "-L", f"module-native-protocol-unix socket={folder}/native auth-anonymous=1"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists(os.path.join(folder, "native")):
            return daemon, f"unix:{folder}/native"
        if daemon.poll() is not None:
            break
        time.sleep(0.05)
    daemon.kill()
    fail("PulseAudio did not start")


def pacing(output):
    for line in output.splitlines():
        if "sound streamed" in line:
            parts = line.split()
            return float(parts[parts.index("streamed") + 1]), float(parts[parts.index("in") + 1])
    return None


def check_sound_pulse(setting):
    exe = setting.exe(64, "vantobel")
    setting.require(exe)
    folder = tempfile.mkdtemp(dir=setting.work, prefix="pulse-")
    daemon, server = pulse_server(folder)
    try:
        code, output = under_wine(setting, "800x600", [exe, "--window"] + late_show(exe, 10)[1:],
                                  300, "the show with a PulseAudio null sink",
                                  # llvmpipe renders on every core it finds; on a busy
                                  # machine its threads starve Wine's sound mixer, whose
                                  # play cursor then lags (a graphics card takes no CPU).
                                  {"PULSE_SERVER": server, "VANTOBEL_SOUND_REPORT": "1",
                                   "LP_NUM_THREADS": "1",
                                   "PULSE_RUNTIME_PATH": folder, "XDG_RUNTIME_DIR": folder})
    finally:
        daemon.terminate()
        daemon.wait(10)
        shutil.rmtree(folder, ignore_errors=True)
    print(output, end="")
    if code != 0:
        fail(f"the show ended with {code}")
    figures = pacing(output)
    if not figures:
        fail("no sound was streamed")
    streamed, clock = figures
    print(f"DirectSound fed {streamed:.3f} s of sound in {clock:.3f} s: "
          f"{100 * (streamed / clock - 1):+.2f} %", flush=True)
    if clock < 5 or abs(streamed / clock - 1) > 0.05:
        fail("the feeding thread did not keep within 5 % of the clock over 5 s")


def check_sound_none(setting):
    exe = setting.exe(64, "vantobel")
    setting.require(exe)
    code, output = under_wine(setting, "800x600", [exe, "--window"] + late_show(exe, 3)[1:], 300,
                              "the show without any audio driver",
                              {"WINEDLLOVERRIDES": "mscoree,mshtml=;winepulse.drv,winealsa.drv,"
                               "wineoss.drv=d", "VANTOBEL_SOUND_REPORT": "1"})
    print(output, end="")
    if "no sound device" not in output or "the show runs silent" not in output:
        fail("the no-sound message is missing")
    if code != 0:
        fail(f"the silent show ended with {code}")


def wav_samples(path):
    with open(path, "rb") as f:
        data = f.read()[44:]
    return struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])


def check_song(setting):
    exes = [setting.exe(64, "vantobel-song"), setting.exe(32, "vantobel-song")]
    song = os.path.join(setting.build, "bin", "vantobel-song")
    setting.require(song, *exes)
    seconds = "20"
    with tempfile.TemporaryDirectory(dir=setting.work) as tmp:
        reference = os.path.join(tmp, "linux.wav")
        code, output = run([song, "-o", reference, "--seconds", seconds], os.environ, 300,
                           "Linux song")
        if code != 0:
            fail(output)
        linux = wav_samples(reference)
        bad = False
        for exe in exes:
            out = os.path.join(tmp, "windows.wav")
            code, output = under_wine(setting, "800x600", [exe, "-o", out, "--seconds", seconds],
                                      300, os.path.relpath(exe, setting.windows))
            if code != 0:
                fail(output)
            windows = wav_samples(out)
            if len(windows) != len(linux):
                fail(f"{len(windows)} samples against Linux's {len(linux)}")
            diff = [a - b for a, b in zip(linux, windows)]
            differing = sum(1 for d in diff if d)
            peak = max(abs(d) for d in diff)
            rms = math.sqrt(sum(d * d for d in diff) / len(diff))
            level = 20 * math.log10(rms / 32768) if rms else -math.inf
            print(f"  {differing} of {len(diff)} samples differ, by at most {peak}; "
                  f"difference {level:.1f} dBFS RMS", flush=True)
            # One step of 16 bits is -90.3 dBFS: a few rounding steps apart is
            # all the maths libraries may leave; the level must stay below -100.
            if peak > 1 or level > -100:
                bad = True
        if bad:
            fail("vantobel-song.exe does not render the Linux samples")


CHECKS = {
    "prefix": check_prefix, "imports": check_imports, "stills": check_stills,
    "still32": check_still32, "fullscreen-granted": check_fullscreen_granted,
    "fullscreen-refused": check_fullscreen_refused, "sound-pulse": check_sound_pulse,
    "sound-none": check_sound_none, "song": check_song,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--windows-builds")
    args = parser.parse_args()
    setting = Setting(args)
    if args.check != "prefix" and args.check != "imports":
        setting.require(os.path.join(setting.prefix, "drive_c"))
    CHECKS[args.check](setting)
    print("ok", flush=True)


if __name__ == "__main__":
    main()
