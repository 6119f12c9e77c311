#!/usr/bin/env python3
"""The window mode end to end on a private Xvfb, through real processes and real clicks.

The real monitor server reads a fake sysfs tree, the program runs with the virtual cooler
preloaded, the reports it sends are read from the virtual cooler's log, and clicks are real X
events from xdotool. Without a session bus (all but the tray scenario) the program runs without a tray icon.
Scenarios:
  window  the window at the work area's bottom-right, 500 x 350, depth 32 with premultiplied
          pixels read back; a click on the unit picture turns the digits into Fahrenheit; --status
          and --set reach the window; the close area hides it and a second start brings it back
          (exit code 0); SIGTERM ends it with 0 and ends the server.
  close_press  a press held on the close area hides the window before its release comes; once a
          second start brings the window back, one click on the unit picture turns the digits into
          Fahrenheit (the press left behind must not swallow it).
  hide    started with -hide, and again with --hide (as people type it): the window exists and
          stays hidden while the feed runs; SIGINT ends it with 0.
  tray    on a private session bus (dbus-daemon): the status item's title, Activate bringing
          the hidden window back, and the menu's "Exit" ending the program with 0.
Usage: window_e2e.py SCENARIO PROGRAM VIRTUAL_COOLER_LIBRARY
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SCENARIO, PROGRAM, COOLER_LIBRARY = sys.argv[1], sys.argv[2], sys.argv[3]
SERVER = os.path.join(os.path.dirname(PROGRAM), "Senvara", "Thermwatch")
SCREEN_W, SCREEN_H = 1280, 800


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    raise SystemExit(1)


def report_hex(digits):
    return "07ffff" + "".join("%02x" % d for d in digits) + "00" * 59


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def make_sysfs(root):
    folder = os.path.join(root, "class", "hwmon", "hwmon0")
    os.makedirs(folder)
    for name, text in {"name": "coretemp\n", "temp1_input": "45900\n", "temp1_label": "Package id 0\n"}.items():
        write(os.path.join(folder, name), text)


def wait_until(what, check, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


class Run:
    def __init__(self, work):
        self.work = work
        self.log = os.path.join(work, "reports.log")
        self.runtime = os.path.join(work, "runtime")
        self.map_name = "vq_e2e_window_%d_%s" % (os.getpid(), SCENARIO)
        os.mkdir(self.runtime, 0o700)
        settings = os.path.join(work, "config", "Velmora Quillon")
        os.makedirs(settings)
        write(os.path.join(settings, "settings"), "check_updates=0\n")  # no update server here
        make_sysfs(os.path.join(work, "sys"))
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                      "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp"],
                                     pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            display = f.readline().strip()
        if not display:
            fail("Xvfb did not start")
        self.bus = None
        bus_address = "unix:path=" + os.path.join(work, "no-bus")
        if SCENARIO == "tray":
            self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            bus_address = self.bus.stdout.readline().strip()
            if not bus_address:
                fail("dbus-daemon did not start")
        env = dict(os.environ)
        env.update({
            "DISPLAY": ":" + display,
            "VQ_BACKEND": "x11",
            "LD_PRELOAD": COOLER_LIBRARY,
            "VIRTUAL_COOLER": "count=1",
            "VIRTUAL_COOLER_LOG": self.log,
            "XDG_CONFIG_HOME": os.path.join(work, "config"),
            "XDG_RUNTIME_DIR": self.runtime,
            "DBUS_SESSION_BUS_ADDRESS": bus_address,
            "VQ_HARDWARE_MAP_NAME": self.map_name,
            "THERMWATCH_SYSFS": os.path.join(work, "sys"),
            "THERMWATCH_NVML": os.path.join(work, "no-nvml.so"),
        })
        asan = env.get("ASAN_OPTIONS", "")
        if "verify_asan_link_order" not in asan:
            env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
        self.env = env
        self.tool_env = {k: v for k, v in env.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
        self.process = None

    def start(self, *args):
        self.process = subprocess.Popen([PROGRAM] + list(args), env=self.env, stderr=subprocess.PIPE)

    def program(self, *args):
        return subprocess.run([PROGRAM] + list(args), env=self.env, capture_output=True, text=True, timeout=30)

    def tool(self, *args):
        return subprocess.run(list(args), env=self.tool_env, capture_output=True, timeout=30)

    def lines(self):
        try:
            with open(self.log) as f:
                return [line.split() for line in f.read().splitlines() if line.strip()]
        except FileNotFoundError:
            return []

    def wait_for_report(self, digits, after, timeout):
        wanted = report_hex(digits)

        def seen():
            if self.process.poll() is not None:
                fail("the program ended early with %s" % self.process.returncode)
            lines = self.lines()
            return len(lines) if any(data == wanted for _, data in lines[after:]) else 0
        deadline = time.time() + timeout
        while time.time() < deadline:
            count = seen()
            if count:
                return count
            time.sleep(0.05)
        fail("no report %s within %.1f s; last lines: %s" % (digits, timeout, self.lines()[-3:]))

    def window(self):
        def find():
            found = self.tool("xdotool", "search", "--name", "^QUILLON$").stdout.split()
            return found[0].decode() if found else None
        return wait_until("the window", find, 10)

    def info(self, window):
        text = self.tool("xwininfo", "-id", window).stdout.decode()
        fields = {}
        for line in text.splitlines():
            if ":" in line:
                key, value = line.split(":", 1)
                fields[key.strip()] = value.strip()
        return fields

    def click(self, window, x, y):
        self.tool("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")

    def server_pids(self):
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % entry) != os.path.realpath(SERVER):
                    continue
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environ = f.read().split(b"\0")
                with open("/proc/%s/stat" % entry) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            if state != "Z" and ("VQ_HARDWARE_MAP_NAME=" + self.map_name).encode() in environ:
                pids.append(int(entry))
        return pids

    def stop(self, sig):
        self.process.send_signal(sig)
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("the program did not end on signal %d" % sig)

    def cleanup(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for pid in self.server_pids():
            os.kill(pid, signal.SIGKILL)
        self.xvfb.terminate()
        self.xvfb.wait()
        if self.bus:
            self.bus.terminate()
            self.bus.wait()
        try:
            os.unlink("/dev/shm/" + self.map_name)
        except OSError:
            pass


def read_xwd(data):
    """Width, height, depth and the pixels (a, r, g, b) of an xwd dump of a 32-bit window."""
    fields = struct.unpack(">25I", data[:100])
    header_size, depth, width, height = fields[0], fields[3], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        fail("window dump has %d bits per pixel" % bits_per_pixel)
    start = header_size + ncolors * 12
    order = "<" if byte_order == 0 else ">"
    pixels = []
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + width * 4]
        for (value,) in struct.iter_unpack(order + "I", line):
            pixels.append((value >> 24, (value >> 16) & 255, (value >> 8) & 255, value & 255))
    return width, height, depth, pixels


def scenario_window(run):
    run.start()
    window = run.window()
    info = wait_until("the window shown", lambda: (lambda i: i if i.get("Map State") == "IsViewable" else None)(run.info(window)), 10)
    where = (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]), int(info["Width"]), int(info["Height"]))
    if where != (SCREEN_W - 502, SCREEN_H - 352, 500, 350):
        fail("window at %s" % (where,))
    if info.get("Depth") != "32":
        fail("window depth %s, not 32 (no per-pixel alpha)" % info.get("Depth"))
    skinned = os.path.exists(os.path.join(os.path.dirname(PROGRAM), "skins", "theme1", "img_bkg.png"))

    def painted_dump():
        # The window is mapped before its first frame arrives (slowly in sanitized builds).
        dump = read_xwd(run.tool("xwd", "-silent", "-id", window).stdout)
        if not skinned:
            return dump
        alphas = {p[0] for p in dump[3]}
        return dump if 255 in alphas and len(alphas) >= 2 else None

    width, height, depth, pixels = wait_until("the skinned window's first frame, opaque and translucent", painted_dump, 10)
    if (width, height, depth) != (500, 350, 32):
        fail("window dump %dx%d depth %d" % (width, height, depth))
    bad = [p for p in pixels if max(p[1:]) > p[0]]
    if bad:
        fail("%d pixels are not premultiplied, e.g. %s" % (len(bad), bad[:3]))

    after = run.wait_for_report([0, 4, 5], 0, 15)
    run.click(window, 250, 170)  # the unit picture
    after = run.wait_for_report([1, 1, 3], after, 3.0)
    status = run.program("--status")
    if status.returncode != 0 or "unit: Fahrenheit" not in status.stdout:
        fail("--status after the click: %d %r" % (status.returncode, status.stdout))

    if run.program("--set", "tempe_type=0").returncode != 0:
        fail("--set tempe_type=0 failed")
    after = run.wait_for_report([0, 4, 5], after, 3.0)
    status = run.program("--status")
    # The firmware as the start line names it, though the update checks are off here.
    for line in ("unit: Celsius", "sensor: CPU", "lit: yes", "digits: 045", "coolers: 1", "firmware: 106"):
        if line not in status.stdout:
            fail("--status lacks %r: %r" % (line, status.stdout))

    run.click(window, 464, 26)  # the close area
    wait_until("the window hidden", lambda: run.info(window).get("Map State") == "IsUnMapped", 5)
    second = run.program()
    if second.returncode != 0:
        fail("the second start ended with %d" % second.returncode)
    wait_until("the window brought back", lambda: run.info(window).get("Map State") == "IsViewable", 5)
    if run.process.poll() is not None:
        fail("the first instance ended")

    servers = run.server_pids()
    if not servers:
        fail("no monitor server was started")
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)
    wait_until("the server's end", lambda: not any(pid in run.server_pids() for pid in servers), 10)


def scenario_close_press(run):
    run.start()
    window = run.window()
    wait_until("the window shown", lambda: run.info(window).get("Map State") == "IsViewable", 10)
    after = run.wait_for_report([0, 4, 5], 0, 15)
    # As people click: the button stays down until the window has gone, so the release lands on
    # no window of the program.
    run.tool("xdotool", "mousemove", "--window", window, "464", "26", "mousedown", "1")
    wait_until("the window hidden by the press", lambda: run.info(window).get("Map State") == "IsUnMapped", 5)
    time.sleep(0.12)
    run.tool("xdotool", "mouseup", "1")
    second = run.program()
    if second.returncode != 0:
        fail("the second start ended with %d" % second.returncode)
    wait_until("the window brought back", lambda: run.info(window).get("Map State") == "IsViewable", 5)
    run.click(window, 250, 170)  # the unit picture, once
    run.wait_for_report([1, 1, 3], after, 3.0)
    status = run.program("--status")
    if status.returncode != 0 or "unit: Fahrenheit" not in status.stdout:
        fail("--status after the click: %d %r" % (status.returncode, status.stdout))
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)


def scenario_hide(run):
    for argument in ("-hide", "--hide"):
        run.start(argument)
        window = run.window()
        run.wait_for_report([0, 4, 5], len(run.lines()), 15)
        if run.info(window).get("Map State") != "IsUnMapped":
            fail("the window of %s is shown" % argument)
        code = run.stop(signal.SIGINT)
        if code != 0:
            fail("exit code %d after SIGINT (started with %s): %s" % (code, argument, run.process.stderr.read()))
        wait_until("the window of %s gone" % argument,
                   lambda: not run.tool("xdotool", "search", "--name", "^QUILLON$").stdout.split(), 10)


def gdbus_call(run, destination, path, method, *args):
    result = run.tool("gdbus", "call", "--session", "--dest", destination, "--object-path", path,
                      "--method", method, *args)
    if result.returncode != 0:
        fail("%s failed: %s" % (method, result.stderr.decode(errors="replace").strip()))
    return result.stdout.decode()


def scenario_tray(run):
    run.start("-hide")
    window = run.window()
    pid = str(run.process.pid)

    def item_name():
        names = re.findall(r"':[0-9.]+'", gdbus_call(run, "org.freedesktop.DBus", "/", "org.freedesktop.DBus.ListNames"))
        for quoted in names:
            name = quoted.strip("'")
            owner = run.tool("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/",
                             "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name).stdout.decode()
            if re.search(r"\b%s\b" % pid, owner):
                return name
        return None
    name = wait_until("the program on the session bus", item_name, 10)
    title = gdbus_call(run, name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                       "org.kde.StatusNotifierItem", "Title")
    if "Velmora Quillon" not in title:
        fail("status item title %r" % title)
    if run.info(window).get("Map State") != "IsUnMapped":
        fail("the window of -hide is shown")
    gdbus_call(run, name, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "0", "0")
    wait_until("the window shown by Activate", lambda: run.info(window).get("Map State") == "IsViewable", 5)

    layout = gdbus_call(run, name, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "int32 -1", "@as []")
    exit_item = re.search(r"\((\d+), \{[^}]*'label': <'Exit'>", layout)
    if not exit_item:
        fail("no Exit entry in the menu: %s" % layout)
    # Exit ends the process at once, so the call's answer may never be sent.
    clicked = run.tool("gdbus", "call", "--session", "--dest", name, "--object-path", "/MenuBar", "--method",
                       "com.canonical.dbusmenu.Event", exit_item.group(1), "clicked", "<0>", "0")
    if clicked.returncode != 0 and b"NoReply" not in clicked.stderr:
        fail("Event failed: %s" % clicked.stderr.decode(errors="replace").strip())
    try:
        code = run.process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        fail("the program did not end on the menu's Exit")
    if code != 0:
        fail("exit code %d after the menu's Exit" % code)


def main():
    work = tempfile.mkdtemp(prefix="vq-e2e-window-%s-%d-" % (SCENARIO, os.getpid()))
    run = Run(work)
    try:
        scenarios = {"window": scenario_window, "close_press": scenario_close_press, "hide": scenario_hide,
                     "tray": scenario_tray}
        scenarios[SCENARIO](run)
    finally:
        run.cleanup()
        if run.process and run.process.stderr:
            errors = run.process.stderr.read().decode(errors="replace")
            if errors:
                print("program's standard error:\n" + errors, file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)
    print("PASS " + SCENARIO)


if __name__ == "__main__":
    main()
