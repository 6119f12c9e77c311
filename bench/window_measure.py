#!/usr/bin/env python3
"""Measures the window mode of velmora-quillon on a private Xvfb (a measuring script, not a test).

  first frame  from exec to the window's first presented frame, median of several starts;
  memory       resident memory (VmRSS) of the program started with -hide, after it settled: once
               with update checks off, once with the start-up checks made against an HTTPS
               server of the script's own on 127.0.0.1 (tests/app/https_update_server.py);
  cpu          CPU of the program with two virtual coolers and the window hidden, over 60 s
               (utime + stime from /proc/PID/stat, and the finer schedstat run time), the
               monitor server's and the X server's too.

Each start has a fake sysfs tree with one CPU sensor, the real monitor server, the virtual cooler
preloaded, its own settings and runtime folders (so no instance of another start answers) and no
session bus (no tray icon: the tray costs one D-Bus registration at start and nothing after).

How the first frame is seen: the script is an X client of its own Xvfb (libX11 through ctypes)
listening on the root window for MapNotify. The clock starts just before the fork that execs the
program. Once the program's window ("QUILLON") is mapped, the script reads the window's pixels
back with XGetImage in a tight loop; the first read that holds any non-zero pixel is the first
frame the X server has (a new depth-32 window holds zeros until the program puts its image). The
program sends its frame with XPutImage, so a read that sees it means the server has the pixels a
compositor or the screen would show. The loop's step (one XGetImage of 500 x 350, about a
millisecond here) bounds the error. The script also reports when the pixels reach what the window
shows once settled (a later change, e.g. a second paint, would show up there).

Usage: window_measure.py BUILD_DIR [--runs N] [--seconds S] [--only first|memory|cpu]
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("--runs", type=int, default=9)
parser.add_argument("--seconds", type=float, default=60.0)
parser.add_argument("--only", choices=("first", "memory", "cpu"))
options = parser.parse_args()

PROGRAM = os.path.join(options.build, "program", "velmora-quillon")
LIBRARY = os.path.join(options.build, "program", "tools", "libvirtualcooler.so")
SERVER = os.path.realpath(os.path.join(options.build, "program", "Senvara", "Thermwatch"))
TICKS = os.sysconf("SC_CLK_TCK")
SCREEN_W, SCREEN_H = 1280, 800

# --- libX11 through ctypes -------------------------------------------------------------------
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class XImageHead(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


# Reads of a window that has just gone away fail with BadMatch/BadWindow; Xlib's default handler
# would end the script.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler(ERROR_HANDLER)


def window_pixels(display, window):
    """The window's pixels as bytes, or None when it cannot be read."""
    image = x11.XGetImage(display, window, 0, 0, 500, 350, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    head = XImageHead.from_address(image)
    data = ctypes.string_at(head.data, head.bytes_per_line * head.height)
    x11.XDestroyImage(image)
    return data


def window_name(display, window):
    name = ctypes.c_char_p()
    if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
        return None
    value = name.value.decode(errors="replace")
    x11.XFree(name)
    return value


# --- processes --------------------------------------------------------------------------------
def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def run_ns(pid):
    """Time on a CPU in nanoseconds, summed over the process's live threads (schedstat); finer than
    the stat ticks, but a thread that ended in between takes its time with it."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def status_fields(pid):
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    return fields


def kib(text):
    return int(text.split()[0])


def rss_by_mapping(pid):
    """Resident kB per mapped file (anonymous mappings as [anon], [heap], ...), largest first."""
    rss, name = {}, None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and "-" in parts[0] and len(parts[1]) == 4:
                name = parts[5] if len(parts) > 5 else "[anon]"
            elif parts and parts[0] == "Rss:":
                rss[name] = rss.get(name, 0) + int(parts[1])
    return sorted(rss.items(), key=lambda item: -item[1])


def server_pid(map_name):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath("/proc/%s/exe" % entry) != SERVER:
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if ("VQ_HARDWARE_MAP_NAME=" + map_name).encode() in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            pass
    return None


def wait_for_server(map_name, timeout=15):
    """The monitor server of one start. Any start of the program on this machine (other users of a
    shared machine too) ends every server by name, and the watchdog starts a new one later."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        pid = server_pid(map_name)
        if pid:
            return pid
        time.sleep(0.2)
    print("  the monitor server was not found within %d s" % timeout)
    return None


class Start:
    """One start of the program with folders of its own."""
    count = 0

    def __init__(self, display, args, coolers=1, update_server=None):
        Start.count += 1
        self.work = tempfile.mkdtemp(prefix="vq-window-measure-")
        hwmon = os.path.join(self.work, "sys", "class", "hwmon", "hwmon0")
        os.makedirs(hwmon)
        for name, text in {"name": "coretemp", "temp1_input": "45900", "temp1_label": "Package id 0"}.items():
            with open(os.path.join(hwmon, name), "w") as f:
                f.write(text + "\n")
        settings = os.path.join(self.work, "config", "Velmora Quillon")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings"), "w") as f:
            if update_server is None:
                f.write("check_updates=0\n")  # no update server here
            else:
                f.write("check_updates=1\nupdate_host=127.0.0.1:%d\n" % update_server.port)
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        self.log = os.path.join(self.work, "reports.log")
        self.map_name = "vq_measure_%d_%d" % (os.getpid(), Start.count)
        env = dict(os.environ, DISPLAY=display, VQ_BACKEND="x11", LD_PRELOAD=LIBRARY,
                   VIRTUAL_COOLER="count=%d" % coolers, VIRTUAL_COOLER_LOG=self.log,
                   XDG_CONFIG_HOME=os.path.join(self.work, "config"), XDG_RUNTIME_DIR=runtime,
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(self.work, "no-bus"),
                   VQ_HARDWARE_MAP_NAME=self.map_name, THERMWATCH_SYSFS=os.path.join(self.work, "sys"),
                   THERMWATCH_NVML=os.path.join(self.work, "no-nvml.so"))
        if update_server is not None:
            env.update(CURL_CA_BUNDLE=update_server.certificate, no_proxy="127.0.0.1", NO_PROXY="127.0.0.1")
        self.started = time.monotonic()
        self.process = subprocess.Popen([PROGRAM] + args, env=env, stderr=subprocess.DEVNULL)

    def reports(self):
        try:
            with open(self.log) as f:
                return sum(1 for line in f if line.strip())
        except FileNotFoundError:
            return 0

    def wait_for_feed(self, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.reports():
                return
            if self.process.poll() is not None:
                sys.exit("the program ended early with %s" % self.process.returncode)
            time.sleep(0.05)
        sys.exit("the virtual cooler got no report within %d s" % timeout)

    def stop(self):
        spid = server_pid(self.map_name)
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if spid:
            for _ in range(100):  # the program ends the server on its way out
                if server_pid(self.map_name) is None:
                    break
                time.sleep(0.05)
            else:
                os.kill(spid, signal.SIGKILL)
        try:
            os.unlink("/dev/shm/" + self.map_name)
        except OSError:
            pass
        shutil.rmtree(self.work, ignore_errors=True)


# --- the measurements -------------------------------------------------------------------------
def first_frame(display_name, display, root, runs):
    mapped, painted, settled = [], [], []
    for run in range(runs + 1):  # the first start only warms the caches and is not counted
        while x11.XPending(display):  # events of earlier starts
            x11.XNextEvent(display, EVENT)
        start = Start(display_name, [])
        window = None
        deadline = start.started + 10
        while window is None and time.monotonic() < deadline:
            if not x11.XPending(display):
                time.sleep(0.0005)
                continue
            x11.XNextEvent(display, EVENT)
            if EVENT.type == MAP_NOTIFY and window_name(display, EVENT.window) == "QUILLON":
                window = EVENT.window
        if window is None:
            sys.exit("the window was not mapped within 10 s")
        t_mapped = time.monotonic()
        frames = []  # (time, pixels) each time the pixels change
        last = None
        while time.monotonic() < t_mapped + 1.5:
            pixels = window_pixels(display, window)
            now = time.monotonic()
            if pixels is not None and pixels != last:
                frames.append((now, pixels))
                last = pixels
        final = frames[-1][1] if frames else None
        first = next((t for t, p in frames if p.strip(b"\0")), None)
        steady = next((t for t, p in frames if p == final), None)
        start.stop()
        if first is None:
            sys.exit("the window showed no pixels within 1.5 s of being mapped")
        if run == 0:
            continue
        mapped.append(1000 * (t_mapped - start.started))
        painted.append(1000 * (first - start.started))
        settled.append(1000 * (steady - start.started))
        print("  start %d: mapped %.1f ms, first frame %.1f ms, settled frame %.1f ms, %d pixel changes seen"
              % (run, mapped[-1], painted[-1], settled[-1], len(frames)), flush=True)
    print("first frame: median %.1f ms (min %.1f, max %.1f) over %d starts; mapped: median %.1f ms; "
          "settled: median %.1f ms; goal <= 150 ms"
          % (statistics.median(painted), min(painted), max(painted), runs, statistics.median(mapped),
             statistics.median(settled)))


class UpdateServer:
    """The update tests' HTTPS server, answering the program's own version: nothing to offer."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="vq-window-measure-updates-")
        root = os.path.join(self.work, "root")
        for kind, version in (("software", "1.0.0.21"), ("firmware", "0")):
            os.makedirs(os.path.join(root, "m27x", kind))
            with open(os.path.join(root, "m27x", kind, "version"), "w") as f:
                f.write(version)
        os.mkdir(os.path.join(self.work, "state"))
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app",
                              "https_update_server.py")
        self.process = subprocess.Popen([sys.executable, script, "--root", root, "--state",
                                         os.path.join(self.work, "state")], stdout=subprocess.PIPE, text=True)
        words = self.process.stdout.readline().split()
        if len(words) != 3 or words[0] != "READY":
            sys.exit("the update server did not start")
        self.port = int(words[1])
        self.certificate = os.path.join(self.work, "state", os.path.basename(words[2]))
        if not os.path.isabs(words[2]):
            self.certificate = os.path.abspath(words[2]) if os.path.exists(words[2]) else self.certificate

    def stop(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def memory(display_name):
    memory_of(display_name, None)
    server = UpdateServer()
    try:
        memory_of(display_name, server)
    finally:
        server.stop()


def memory_of(display_name, update_server):
    start = Start(display_name, ["-hide"], update_server=update_server)
    try:
        start.wait_for_feed()
        time.sleep(5)  # settled: the feed runs, the server is up, the start-up work is done
        fields = status_fields(start.process.pid)
        print("update checks %s" % ("off" if update_server is None else
                                    "on, made against 127.0.0.1:%d" % update_server.port))
        print("memory with -hide after settling: VmRSS %.1f MB (RssAnon %.1f, RssFile %.1f, RssShmem %.1f), "
              "VmHWM %.1f MB, threads %s; goal <= 20 MB"
              % (kib(fields["VmRSS"]) / 1024, kib(fields["RssAnon"]) / 1024, kib(fields["RssFile"]) / 1024,
                 kib(fields["RssShmem"]) / 1024, kib(fields["VmHWM"]) / 1024, fields["Threads"]))
        with open("/proc/%d/smaps_rollup" % start.process.pid) as f:
            pss = next(int(line.split()[1]) for line in f if line.startswith("Pss:"))
        print("  Pss (shared library pages split among the processes using them): %.1f MB" % (pss / 1024))
        print("  largest resident mappings:")
        for name, size in rss_by_mapping(start.process.pid)[:int(os.environ.get("TOP", "14"))]:
            print("    %7.2f MB  %s" % (size / 1024, name))
        spid = wait_for_server(start.map_name)
        if spid:
            server = status_fields(spid)
            print("  monitor server (its own process): VmRSS %.1f MB" % (kib(server["VmRSS"]) / 1024))
    finally:
        start.stop()


def cpu(display_name, xvfb_pid, seconds):
    start = Start(display_name, ["-hide"], coolers=2)
    try:
        start.wait_for_feed()
        time.sleep(3)  # start-up: sweep, server launch, first refreshes
        spid = wait_for_server(start.map_name)
        pids = {"velmora-quillon -hide": start.process.pid, "Thermwatch (monitor server)": spid,
                "Xvfb": xvfb_pid}
        before = {name: cpu_seconds(pid) for name, pid in pids.items() if pid}
        before_ns = {name: run_ns(pid) for name, pid in pids.items() if pid}
        reports_before = start.reports()
        began = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - began
        if spid and server_pid(start.map_name) != spid:
            print("  the monitor server was replaced during the measurement: its share is incomplete")
            for table in (pids, before, before_ns):
                del table["Thermwatch (monitor server)"]
        after = {name: cpu_seconds(pid) for name, pid in pids.items() if pid}
        after_ns = {name: run_ns(pid) for name, pid in pids.items() if pid}
        print("cpu with 2 coolers and the window hidden over %.1f s (%d reports sent; tick %.0f ms):"
              % (elapsed, start.reports() - reports_before, 1000 / TICKS))
        for name in before:
            used = after[name] - before[name]
            goal = "; goal <= 0.1 %" if name.startswith("velmora") else ""
            fine = (after_ns[name] - before_ns[name]) / 1e9
            print("  %s: %.2f s CPU = %.3f %% of one core (schedstat: %.4f s = %.4f %%)%s"
                  % (name, used, 100 * used / elapsed, fine, 100 * fine / elapsed, goal))
    finally:
        start.stop()


class XEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("pad", ctypes.c_long * 24)]


EVENT = XEvent()
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]


def main():
    for path in (PROGRAM, LIBRARY, SERVER):
        if not os.path.exists(path):
            sys.exit("missing %s: build velmora-quillon, virtualcooler, thermwatch_hwmon and vq_skins" % path)
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                             "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp", "-noreset"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        display_name = ":" + f.readline().strip()
    try:
        display = x11.XOpenDisplay(display_name.encode())
        if not display:
            sys.exit("cannot open " + display_name)
        root = x11.XDefaultRootWindow(display)
        x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(display, 0)
        print("machine: %d cores, load average %s (shared with other work)"
              % (os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3])), flush=True)
        if options.only in (None, "first"):
            first_frame(display_name, display, root, options.runs)
        if options.only in (None, "memory"):
            memory(display_name)
        if options.only in (None, "cpu"):
            cpu(display_name, xvfb.pid, options.seconds)
        print("load average afterwards: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    finally:
        xvfb.terminate()
        xvfb.wait()


main()
