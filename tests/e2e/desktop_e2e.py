#!/usr/bin/env python3
"""The program on the desktops people have, end to end, through real processes.

The real monitor server reads a fake sysfs tree and the program runs with the virtual cooler
preloaded; clicks are real X events from xdotool.
Scenarios:
  handover  the headless feed runs (as the systemd unit starts it), then the program is started
            from the menu: the headless instance hands over and ends with 0, the window shows,
            the cooler is fed throughout with no gap over 2 s, both say so in one line; a click
            on the unit picture reaches the new instance; a second start only brings the window
            back; SIGTERM ends it with 0.
  lxqt_panel, xfce_panel
            the desktop a user has, on a private Xvfb: a private session bus, xfwm4 compositing, and
            lxqt-panel (its status notifier plugin) or xfce4-panel (its notification area plugin),
            configured in the work folder. The program's icon appears in the panel (found by its
            frost-blue pixels, which the panel has none of before), a click on it shows the window,
            a right click opens the panel's menu for it, and its one entry, Exit, ends the program
            with 0 and leaves no monitor server.
  weston    Weston's headless backend with Xwayland (a Wayland session): the window maps where
            Weston places it, presents its skinned pixels with their alpha, the cooler is fed, and
            SIGTERM ends the program with 0 and its monitor server.
Usage: desktop_e2e.py SCENARIO PROGRAM VIRTUAL_COOLER_LIBRARY
"""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

from e2e_support import Desktop, WindowRun, fail, read_xwd, run_scenario, wait_until, write

SCENARIO, PROGRAM, COOLER_LIBRARY = sys.argv[1], sys.argv[2], sys.argv[3]
SCREEN_W, SCREEN_H = 1280, 800
# The feed sends a report every second; a pause past this means the cooler missed a beat.
LONGEST_FEED_GAP = 2.0


class ReportArrivals:
    """Notes when each line of the virtual cooler's log appeared, polling it every 10 ms on a
    thread of its own. Late polls can only make a gap look longer, never shorter."""

    def __init__(self, run):
        self.run = run
        self.times = []  # arrival time of each line, in order
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        while not self.stopping.is_set():
            count = len(self.run.lines())
            now = time.monotonic()
            while len(self.times) < count:
                self.times.append(now)
            time.sleep(0.01)

    def stop(self):
        self.stopping.set()
        self.thread.join()

    def longest_gap(self, since, until):
        """The longest time without a new report between `since` and `until` (monotonic)."""
        moments = [since] + [t for t in self.times if since < t < until] + [until]
        return max(b - a for a, b in zip(moments, moments[1:]))


PANEL_SIZE = 32

LXQT_PANEL_CONF = """[General]
__userfile__=true
panels=panel1

[panel1]
plugins=statusnotifier
position=Bottom
panelSize=%d
iconSize=24
width=100
width-percent=true
alignment=0
hidable=false

[statusnotifier]
type=statusnotifier
""" % PANEL_SIZE

XFCE_PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%d"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
""" % PANEL_SIZE


def compositing_manager(display):
    """The window that owns the screen's compositing manager selection (0: none)."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x.XOpenDisplay(display.encode())
    if not connection:
        return 0
    owner = x.XGetSelectionOwner(connection, x.XInternAtom(connection, b"_NET_WM_CM_S0", 0))
    x.XCloseDisplay(connection)
    return owner


class PanelDesktop(Desktop):
    """The desktop a user has, on a private Xvfb: a private session bus, xfwm4 compositing, and
    `panel` ("lxqt" or "xfce") at the bottom of the screen with its notification area. Home,
    settings, cache and runtime folders are the work folder's, so nothing of the user's is read
    or written. The programs of the desktop share one process group, ended at the end."""

    def __init__(self, work, panel):
        config = os.path.join(work, "config")
        runtime = os.path.join(work, "desktop-runtime")
        os.mkdir(runtime, 0o700)
        self.session_env = dict(os.environ)
        self.session_env.update({"HOME": os.path.join(work, "home"), "XDG_CONFIG_HOME": config,
                                 "XDG_CACHE_HOME": os.path.join(work, "cache"),
                                 "XDG_DATA_HOME": os.path.join(work, "data"), "XDG_RUNTIME_DIR": runtime})
        for name in ("HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            os.makedirs(self.session_env[name], exist_ok=True)
        if panel == "lxqt":
            write_file(os.path.join(config, "lxqt", "panel.conf"), LXQT_PANEL_CONF)
            panel_command = ["lxqt-panel"]
        else:
            write_file(os.path.join(config, "xfce4", "xfconf", "xfce-perchannel-xml", "xfce4-panel.xml"),
                       XFCE_PANEL_XML)
            panel_command = ["xfce4-panel", "--disable-wm-check"]
        super().__init__(work, SCREEN_W, SCREEN_H, bus=True, bus_env=self.session_env)
        self.session_env.update(self.env())
        self.log = open(os.path.join(work, "desktop.log"), "w")
        self.group = None
        self.processes = []
        self.start_part(["xfwm4", "--compositor=on"])
        wait_until("xfwm4 compositing", lambda: compositing_manager(self.display), 20)
        self.start_part(panel_command)
        wait_until("the panel's status notifier host", self.host_registered, 20)

    def start_part(self, command):
        process = subprocess.Popen(command, env=self.session_env, stdout=self.log, stderr=self.log,
                                   process_group=0 if self.group is None else self.group)
        if self.group is None:
            self.group = process.pid
        self.processes.append(process)

    def host_registered(self):
        answer = subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                                 "--object-path", "/StatusNotifierWatcher", "--method",
                                 "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                                 "IsStatusNotifierHostRegistered"],
                                env=self.session_env, capture_output=True, text=True, timeout=30)
        return answer.returncode == 0 and "true" in answer.stdout

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.group is not None:
            try:
                os.killpg(self.group, signal.SIGKILL)  # what the panel started (its plugins)
            except ProcessLookupError:
                pass
        self.log.close()
        super().stop()


class WestonDesktop:
    """Weston on its headless backend with Xwayland, in a runtime folder of the work folder and
    without any weston.ini; its programs (the shell, Xwayland) share one process group, ended at
    the end. Xwayland starts when the first X client connects."""

    def __init__(self, work):
        runtime = os.path.join(work, "weston-runtime")
        os.mkdir(runtime, 0o700)
        self.log_path = os.path.join(work, "weston.log")
        socket_name = "vq-e2e-%d" % os.getpid()
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DISPLAY", None)
        self.output = open(os.path.join(work, "weston.out"), "w")
        self.weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--xwayland", "--no-config",
                                        "--socket=" + socket_name, "--width=%d" % SCREEN_W, "--height=%d" % SCREEN_H,
                                        "--log=" + self.log_path],
                                       env=env, stdout=self.output, stderr=self.output, process_group=0)
        self.display = ":" + wait_until("Weston's X display", self.x_display, 30)
        self.wayland_display = os.path.join(runtime, socket_name)
        self.bus_address = "unix:path=" + os.path.join(work, "no-bus")

    def x_display(self):
        if self.weston.poll() is not None:
            fail("weston ended with %s: %s" % (self.weston.returncode, self.text("weston.out")))
        try:
            with open(self.log_path) as f:
                found = re.search(r"xserver listening on display :(\d+)", f.read())
        except FileNotFoundError:
            return None
        return found.group(1) if found else None

    def text(self, name):
        with open(os.path.join(os.path.dirname(self.log_path), name), errors="replace") as f:
            return f.read()

    def env(self):
        return {"DISPLAY": self.display, "WAYLAND_DISPLAY": self.wayland_display, "XDG_SESSION_TYPE": "wayland",
                "DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def stop(self):
        if self.weston.poll() is None:
            self.weston.terminate()
            try:
                self.weston.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.weston.kill()
                self.weston.wait()
        try:
            os.killpg(self.weston.pid, signal.SIGKILL)  # what Weston started (Xwayland, its shell)
        except ProcessLookupError:
            pass
        self.output.close()


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write(path, text)


def new_run(work):
    desktop = None
    if SCENARIO.endswith("_panel"):
        desktop = PanelDesktop(work, SCENARIO[:-len("_panel")])
    elif SCENARIO == "weston":
        desktop = WestonDesktop(work)
    run = WindowRun(PROGRAM, COOLER_LIBRARY, work, "desktop_" + SCENARIO, SCREEN_W, SCREEN_H, bus=True,
                    desktop=desktop)
    write(run.settings_path, "check_updates=0\n")  # no update server here
    return run


def is_frost(pixel):
    """The flake of the program's icon: pale to sky blue (#e4f8ff to #7fdcff, and its blend into
    the dark tile at the edges). Neither panel's own looks have such a colour."""
    _, r, g, b = pixel
    return b >= 0xd0 and g >= 0xb0 and b - r >= 0x18


def frost_in_panel(run):
    """The positions of the frost pixels in the panel's strip at the bottom of the screen; None
    when the screen could not be read (said on standard error)."""
    dump = run.tool("xwd", "-root", "-silent")
    if dump.returncode != 0 or len(dump.stdout) < 100:
        print("xwd -root failed (%d): %s" % (dump.returncode, dump.stderr.decode(errors="replace").strip()),
              file=sys.stderr)
        return None
    width, height, _, pixels = read_xwd(dump.stdout)
    top = height - PANEL_SIZE - 8
    return [(i % width, i // width) for i in range(top * width, width * height) if is_frost(pixels[i])]


def top_windows(run):
    text = run.tool("xwininfo", "-root", "-children").stdout.decode()
    return set(re.findall(r"^\s+(0x[0-9a-f]+) ", text, re.M))


def scenario_panel(run):
    # A read of the whole screen fails now and then (BadDrawable from xwd while the compositor
    # works): read again.
    before = wait_until("the screen read back", lambda: (lambda p: None if p is None else (p,))(frost_in_panel(run)), 10)
    if before[0]:
        fail("the panel shows frost-blue pixels before the program runs")
    run.start("-hide")
    window = run.window()
    icon = wait_until("the program's icon in the panel", lambda: (lambda p: p if p and len(p) >= 30 else None)(
        frost_in_panel(run)), 20)
    x = sum(p[0] for p in icon) // len(icon)
    y = sum(p[1] for p in icon) // len(icon)
    print("icon: %d frost pixels around (%d, %d)" % (len(icon), x, y))
    if run.info(window).get("Map State") != "IsUnMapped":
        fail("the window of -hide is shown")

    run.tool("xdotool", "mousemove", str(x), str(y), "click", "1")
    wait_until("the window shown by a click on the icon", lambda: run.info(window).get("Map State") == "IsViewable", 10)

    before = top_windows(run)
    run.tool("xdotool", "mousemove", str(x), str(y), "click", "3")

    def menu():
        for candidate in top_windows(run) - before:
            info = run.info(candidate)
            if info.get("Map State") == "IsViewable" and int(info["Width"]) >= 30 and int(info["Height"]) >= 15:
                return candidate, info
        return None
    menu_window, info = wait_until("the panel's menu for the icon", menu, 10)
    owner = run.tool("xprop", "-id", menu_window, "WM_CLASS").stdout.decode()
    if "velmora-quillon" in owner:
        fail("the menu is the program's own, not the panel's: " + owner)
    # Its one entry, Exit, fills it.
    left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
    servers = run.server_pids()
    if not servers:
        fail("no monitor server runs")
    run.tool("xdotool", "mousemove", str(left + int(info["Width"]) // 2), str(top + int(info["Height"]) // 2),
             "click", "1")
    try:
        code = run.process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        fail("the program did not end on the panel menu's Exit")
    if code != 0:
        fail("exit code %d after the panel menu's Exit" % code)
    wait_until("the monitor server's end", lambda: not any(pid in run.server_pids() for pid in servers), 10)


def scenario_handover(run):
    headless = subprocess.Popen([PROGRAM, "--headless"], env=run.env, stderr=subprocess.PIPE)
    try:
        run.process = headless  # for the waits' check that the program still runs
        run.wait_for_reports([0, 4, 5], timeout=20)
        headless_servers = run.server_pids()
        if not headless_servers:
            fail("the headless feed started no monitor server")
        arrivals = ReportArrivals(run)
        asked = time.monotonic()
        run.start()
        window = run.window()
        wait_until("the window shown", lambda: run.info(window).get("Map State") == "IsViewable", 15)
        try:
            code = headless.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("the headless instance did not end after the desktop start")
        headless_errors = headless.stderr.read().decode(errors="replace")
    finally:
        if headless.poll() is None:
            headless.kill()
            headless.wait()
    if code != 0:
        fail("the headless instance ended with %d: %s" % (code, headless_errors))
    if headless_errors.count("handing the coolers over to a desktop start") != 1:
        fail("the headless instance did not say once that it hands over:\n" + headless_errors)
    if any(pid in run.server_pids() for pid in headless_servers):
        fail("the headless instance's monitor server outlived it")

    # The reports from here on are the desktop instance's: it feeds Celsius, and the click on the
    # unit picture turns them into Fahrenheit, which only the window can do.
    ended_at = len(run.lines())
    after = run.wait_for_reports([0, 4, 5], after=ended_at, timeout=15)
    settled = time.monotonic() + 1.5
    wait_until("reports past the hand-over", lambda: time.monotonic() > settled and len(run.lines()) > after + 1, 10)
    arrivals.stop()
    gap = arrivals.longest_gap(asked, time.monotonic())
    print("longest pause in the feed across the hand-over: %.2f s" % gap)
    if gap > LONGEST_FEED_GAP:
        fail("the cooler went %.2f s without a report across the hand-over" % gap)
    run.click(window, 250, 170)
    after = run.wait_for_reports([1, 1, 3], after=after, timeout=5)

    # A second start finds the window instance: it only brings the window back.
    run.click(window, 464, 26)  # the close area
    wait_until("the window hidden", lambda: run.info(window).get("Map State") == "IsUnMapped", 5)
    second = run.program()
    if second.returncode != 0 or "its window is brought forward" not in second.stderr:
        fail("the second start: %d %r" % (second.returncode, second.stderr))
    wait_until("the window brought back", lambda: run.info(window).get("Map State") == "IsViewable", 5)
    if run.process.poll() is not None:
        fail("the window instance ended on the second start")

    servers = run.server_pids()
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)
    wait_until("the server's end", lambda: not any(pid in run.server_pids() for pid in servers), 10)
    errors = run.errors()
    if errors.count("took the coolers over from the headless feed") != 1:
        fail("the desktop instance did not say once that it took over:\n" + errors)


# The desktop programs each scenario runs besides Xvfb and the program (tools/setup-debian.sh
# installs them all).
NEEDED = {"handover": [], "lxqt_panel": ["xfwm4", "lxqt-panel", "gdbus"],
          "xfce_panel": ["xfwm4", "xfce4-panel", "gdbus"], "weston": ["weston", "Xwayland"]}
SKIPPED = 77


def scenario_weston(run):
    run.start()
    window = run.window()
    info = wait_until("the window mapped", lambda: (lambda i: i if i.get("Map State") == "IsViewable" else None)(
        run.info(window)), 20)
    print("Weston placed the window at (%s, %s)" % (info["Absolute upper-left X"], info["Absolute upper-left Y"]))
    if (info.get("Width"), info.get("Height"), info.get("Depth")) != ("500", "350", "32"):
        fail("window %sx%s depth %s" % (info.get("Width"), info.get("Height"), info.get("Depth")))

    def painted():
        # Opaque skin and translucent rounded corners: the window's own frame, as Xwayland holds it.
        alphas = {p[0] for p in read_xwd(run.tool("xwd", "-silent", "-id", window).stdout)[3]}
        return 255 in alphas and len(alphas) >= 2
    wait_until("the window's first frame", painted, 15)
    run.wait_for_reports([0, 4, 5], timeout=20)
    # Not checked here: a click. XTEST input reaches X clients under Xwayland (moved by XTEST
    # motion; xdotool's mousemove warps the pointer, which ends Xwayland 22 when it has no seat),
    # and the press reaches the program, but the program takes it as outside its window: Weston
    # places the window itself and sends it no ConfigureNotify, so the x11 backend keeps the
    # position it asked for.

    servers = run.server_pids()
    if not servers:
        fail("no monitor server runs")
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)
    wait_until("the monitor server's end", lambda: not any(pid in run.server_pids() for pid in servers), 10)


def main():
    missing = [name for name in NEEDED[SCENARIO] if not shutil.which(name)]
    if missing:
        print("SKIP: not installed: %s (tools/setup-debian.sh installs them)" % ", ".join(missing))
        raise SystemExit(SKIPPED)
    scenarios = {"handover": scenario_handover, "lxqt_panel": scenario_panel, "xfce_panel": scenario_panel,
                 "weston": scenario_weston}
    run_scenario("desktop-" + SCENARIO, new_run, lambda run, work: scenarios[SCENARIO](run))


if __name__ == "__main__":
    main()
