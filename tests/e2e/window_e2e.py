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
import signal
import subprocess
import sys
import time

from e2e_support import WindowRun, fail, read_xwd, run_scenario, wait_until, write

SCENARIO, PROGRAM, COOLER_LIBRARY = sys.argv[1], sys.argv[2], sys.argv[3]
SCREEN_W, SCREEN_H = 1280, 800


def new_run(work, bus=False):
    run = WindowRun(PROGRAM, COOLER_LIBRARY, work, "window_" + SCENARIO, SCREEN_W, SCREEN_H, bus=bus)
    write(run.settings_path, "check_updates=0\n")  # no update server here
    return run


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

    after = run.wait_for_reports([0, 4, 5], after=0, timeout=15)
    run.click(window, 250, 170)  # the unit picture
    after = run.wait_for_reports([1, 1, 3], after=after, timeout=3.0)
    status = run.program("--status")
    if status.returncode != 0 or "unit: Fahrenheit" not in status.stdout:
        fail("--status after the click: %d %r" % (status.returncode, status.stdout))

    if run.program("--set", "tempe_type=0").returncode != 0:
        fail("--set tempe_type=0 failed")
    after = run.wait_for_reports([0, 4, 5], after=after, timeout=3.0)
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
    after = run.wait_for_reports([0, 4, 5], after=0, timeout=15)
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
    run.wait_for_reports([1, 1, 3], after=after, timeout=3.0)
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
        run.wait_for_reports([0, 4, 5], after=len(run.lines()), timeout=15)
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
    scenarios = {"window": scenario_window, "close_press": scenario_close_press, "hide": scenario_hide,
                 "tray": scenario_tray}
    run_scenario("window-" + SCENARIO, lambda work: new_run(work, bus=SCENARIO == "tray"),
                 lambda run, work: scenarios[SCENARIO](run))


if __name__ == "__main__":
    main()
