#!/usr/bin/env python3
"""The update path end to end: the silent check at start, the question, a real click on YES.

The window mode runs on a private Xvfb (the harness of e2e_support.py) with the virtual cooler
preloaded and the setting update_host pointing at the test's own HTTPS server on 127.0.0.1
(https_update_server.py, its certificate trusted through CURL_CA_BUNDLE). The server offers a
version newer than the program's and the archive "Software-<version>.zip".
Scenarios:
  install  the archive's top-level "Software-<version>" is a shell script that writes a marker
           file; YES downloads and unpacks it, the script runs in the work folder with no
           arguments, and the program ends with exit code 0 and ends its monitor server.
  corrupt  the archive is cut short; after YES the program keeps running and feeding the
           cooler, a second message box tells the user, its OK closes it, no installer ran.
  drip     the server sends the software version document at 2 bytes a second and, for the
           firmware one, its headers and then nothing; while both checks wait on it (each until
           its deadline), the cooler receives a report every second, with no gap over 2.5 s,
           and no message box is shown.
Usage: update_e2e.py SCENARIO PROGRAM VIRTUAL_COOLER_LIBRARY
"""
import io
import os
import signal
import subprocess
import sys
import time
import zipfile

from e2e_support import WindowRun, fail, run_scenario, wait_until, write

SCENARIO, PROGRAM, COOLER_LIBRARY = sys.argv[1], sys.argv[2], sys.argv[3]
SCREEN_W, SCREEN_H = 1280, 800
SERVER_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "https_update_server.py")
PROGRAM_VERSION_NEWER = "1.0.0.22"  # the program is 1.0.0.21
BOX_W, BOX_H = 380, 200
YES = (120, 155)  # inside the YES button, (70,140)-(170,170) of the box
OK = (190, 175)  # inside the OK button of a box with one button, (60,160)-(320,190)


def installer_archive(marker):
    """A zip whose top-level "Software-<version>" writes, to `marker`, its folder and argument count."""
    script = "#!/bin/sh\nprintf '%%s\\n%%s\\n' \"$(pwd)\" \"$#\" > '%s.part'\nmv '%s.part' '%s'\n" % (
        marker, marker, marker)
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as archive:
        entry = zipfile.ZipInfo("Software-%s" % PROGRAM_VERSION_NEWER, date_time=(2026, 12, 1, 12, 0, 0))
        entry.create_system = 3  # Unix, so that the mode below counts
        entry.external_attr = 0o100755 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(entry, script + "# padding so that the entry is worth deflating\n" * 40)
        archive.writestr("readme.txt", "the update\n")
    return data.getvalue()


class UpdateServer:
    def __init__(self, work):
        self.root = os.path.join(work, "server-root")
        state = os.path.join(work, "server-state")
        os.makedirs(os.path.join(self.root, "m27x", "software"))
        os.makedirs(os.path.join(self.root, "m27x", "firmware"))
        os.mkdir(state)
        self.log = os.path.join(state, "requests.log")
        self.process = subprocess.Popen([sys.executable, SERVER_SCRIPT, "--root", self.root, "--state", state],
                                        stdout=subprocess.PIPE, text=True)
        words = self.process.stdout.readline().split()
        if len(words) != 3 or words[0] != "READY":
            fail("the update server did not start")
        self.port, self.certificate = int(words[1]), words[2]

    def put(self, name, data, folder="software"):
        with open(os.path.join(self.root, "m27x", folder, name), "wb") as f:
            f.write(data)

    def said(self, line):
        """Whether the server's log of misbehaving answers holds `line`."""
        try:
            with open(self.log) as f:
                return line in f.read().splitlines()
        except FileNotFoundError:
            return False

    def stop(self):
        self.process.terminate()
        self.process.wait()


def boxes(run):
    """The ids of the message boxes that are shown."""
    found = run.tool("xdotool", "search", "--onlyvisible", "--name", "^MessageBox$").stdout.split()
    return [window.decode() for window in found]


def wait_for_box(run, seen, timeout):
    def new_box():
        if run.process.poll() is not None:
            fail("the program ended with %s while a message box was awaited" % run.process.returncode)
        fresh = [window for window in boxes(run) if window not in seen]
        return fresh[0] if fresh else None
    box = wait_until("a message box", new_box, timeout)
    info = wait_until("the message box shown",
                      lambda: (lambda i: i if i.get("Map State") == "IsViewable" else None)(run.info(box)), 10)
    where = (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]), int(info["Width"]),
             int(info["Height"]))
    centred = ((SCREEN_W - BOX_W) // 2, (SCREEN_H - BOX_H) // 2, BOX_W, BOX_H)
    if where != centred:
        fail("message box at %s, not %s" % (where, centred))
    return box


def wait_box_gone(run, box, timeout):
    wait_until("the message box closed", lambda: box not in boxes(run), timeout)


def start(run, server, work):
    write(run.settings_path, "update_host=127.0.0.1:%d\n" % server.port)
    run.env.update({
        "CURL_CA_BUNDLE": server.certificate,
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "no_proxy": "127.0.0.1",
        "NO_PROXY": "127.0.0.1",
    })
    run.start()
    run.window()


def scenario_install(run, server, work):
    marker = os.path.join(work, "installer-ran")
    server.put("version", PROGRAM_VERSION_NEWER.encode())
    server.put("Software-%s.zip" % PROGRAM_VERSION_NEWER, installer_archive(marker))
    start(run, server, work)
    box = wait_for_box(run, [], 30)
    wait_until("the monitor server", run.server_pids, 15)
    if os.path.exists(marker):
        fail("the installer ran before the user answered")
    run.click(box, *YES)
    try:
        code = run.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        fail("the program did not end after YES (marker present: %s)" % os.path.exists(marker))
    if code != 0:
        fail("exit code %d after launching the installer" % code)
    wait_until("the installer's marker file", lambda: os.path.exists(marker), 30)
    with open(marker) as f:
        folder, arguments = f.read().split("\n")[:2]
    work_folder = os.path.join(work, "data", "Velmora Quillon Files", "temp")
    if os.path.realpath(folder) != os.path.realpath(work_folder):
        fail("the installer ran in %r, not the work folder %r" % (folder, work_folder))
    if arguments != "0":
        fail("the installer got %s arguments" % arguments)
    if os.path.exists(os.path.join(work_folder, "Software-%s.zip" % PROGRAM_VERSION_NEWER)):
        fail("the downloaded archive was left behind")
    # The installer may replace the monitor server's executable: the program ends it on its way out.
    wait_until("the monitor server's end", lambda: not run.server_pids(), 10)


def scenario_corrupt(run, server, work):
    marker = os.path.join(work, "installer-ran")
    whole = installer_archive(marker)
    damaged = whole[:len(whole) * 2 // 3]
    server.put("version", PROGRAM_VERSION_NEWER.encode())
    server.put("Software-%s.zip" % PROGRAM_VERSION_NEWER, damaged)
    start(run, server, work)
    question = wait_for_box(run, [], 30)
    after = run.wait_for_reports([0, 4, 5], after=0, timeout=15)
    run.click(question, *YES)
    wait_box_gone(run, question, 10)
    notice = wait_for_box(run, [question], 60)
    run.click(notice, *OK)
    wait_box_gone(run, notice, 10)
    # Still running and still feeding the cooler: a unit change reaches the display.
    if run.program("--set", "tempe_type=1").returncode != 0:
        fail("--set tempe_type=1 failed")
    run.wait_for_reports([1, 1, 3], after=after, timeout=10)
    if os.path.exists(marker):
        fail("an installer from the damaged archive ran")
    work_folder = os.path.join(work, "data", "Velmora Quillon Files", "temp")
    if os.path.exists(os.path.join(work_folder, "Software-%s" % PROGRAM_VERSION_NEWER)):
        fail("the damaged archive left an installer in the work folder")
    # The download itself went through: the box told of the archive, not of a failed transfer.
    try:
        with open(os.path.join(work_folder, "Software-%s.zip" % PROGRAM_VERSION_NEWER), "rb") as f:
            kept = f.read()
    except OSError:
        fail("the damaged archive was never downloaded")
    if kept != damaged:
        fail("the downloaded archive differs from the served one (%d of %d bytes)" % (len(kept), len(damaged)))
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)


def scenario_drip(run, server, work):
    # 200 bytes at 2 a second would hold a check for 100 s; the headers-only answer for as long
    # as the low-speed limit allows. The checks give up at their deadline; the feed never waits.
    server.put("version", b"1" * 200)
    server.put("version.drip", b"2")
    server.put("version", b"107", "firmware")
    server.put("version.hang", b"", "firmware")
    start(run, server, work)
    wait_until("the software check's request", lambda: server.said("begin /m27x/software/version"), 30)
    began = time.time()

    def report_count():
        if run.process.poll() is not None:
            fail("the program ended with %s during the checks" % run.process.returncode)
        return sum(1 for _, data in run.lines() if data.startswith("07ffff"))

    # Every new report is timed as it is seen (the log is polled every 50 ms).
    seen = report_count()
    times = []
    finished = None
    while time.time() - began < 90:
        count = report_count()
        if count > seen:
            times.extend([time.time()] * (count - seen))
            seen = count
        if finished is None and server.said("end /m27x/firmware/version"):
            finished = time.time()
        if finished is not None and time.time() - finished > 2:
            break
        time.sleep(0.05)
    if finished is None:
        fail("the firmware check was not over within 90 s")
    if not server.said("end /m27x/software/version"):
        fail("the software check's answer never ended")
    if not times:
        fail("no report while the update server dripped")
    # From the first request to the end of the last check: the first report, then one a second.
    marks = [began] + [t for t in times if t <= finished] + [finished]
    gaps = [b - a for a, b in zip(marks, marks[1:])]
    if finished - began < 10:
        fail("the checks were over after %.1f s: the server did not hold them" % (finished - began))
    if max(gaps) > 2.5:
        fail("a gap of %.1f s between reports while the checks waited (reports at %s)" %
             (max(gaps), ["%.1f" % (t - began) for t in times]))
    if boxes(run):
        fail("a message box was shown for checks that got no answer")
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)
    print("%d reports in %.1f s of checks, largest gap %.2f s" % (len(marks) - 2, finished - began, max(gaps)))


def main():
    scenarios = {"install": scenario_install, "corrupt": scenario_corrupt, "drip": scenario_drip}
    servers = []

    def body(run, work):
        servers.append(UpdateServer(work))
        scenarios[SCENARIO](run, servers[0], work)

    try:
        run_scenario("update-" + SCENARIO,
                     lambda work: WindowRun(PROGRAM, COOLER_LIBRARY, work, "update_" + SCENARIO, SCREEN_W, SCREEN_H),
                     body)
    finally:
        for server in servers:
            server.stop()


if __name__ == "__main__":
    main()
