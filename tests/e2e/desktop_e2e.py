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
Usage: desktop_e2e.py SCENARIO PROGRAM VIRTUAL_COOLER_LIBRARY
"""
import os
import signal
import subprocess
import sys
import threading
import time

from e2e_support import WindowRun, fail, report_hex, run_scenario, wait_until, write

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


def new_run(work):
    run = WindowRun(PROGRAM, COOLER_LIBRARY, work, "desktop_" + SCENARIO, SCREEN_W, SCREEN_H)
    write(run.settings_path, "check_updates=0\n")  # no update server here
    return run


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


def main():
    scenarios = {"handover": scenario_handover}
    run_scenario("desktop-" + SCENARIO, new_run, lambda run, work: scenarios[SCENARIO](run))


if __name__ == "__main__":
    main()
