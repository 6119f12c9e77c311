#!/usr/bin/env python3
"""The headless program end to end, through real processes.

A fake sysfs tree feeds the real monitor server, which the program starts itself; the program runs
with the virtual cooler preloaded, and the reports it sends are read from the virtual cooler's log.
Scenarios:
  feed       two coolers: digits in Celsius, a setting changed with --set and by SIGHUP, the GPU,
             the dark display, --set while the program is stopped (SIGSTOP), one instance per
             user, unplug and plug again through the program's device-change entry point, a
             clean end on SIGTERM that also ends the server, and one line on standard error per
             event (start, unplug, plug, a setting out of range).
  no_cooler  no cooler at all: SIGTERM while the program is still starting ends it with 0; then
             the program runs and waits, and ends cleanly on SIGINT.
  server     the monitor server hangs, then is killed: the display shows 000 instead of a hung
             server's last reading, a new server is started each time and the readings come
             back; one server at any time, and none after the program's end.
  no_cpu     sensors without a CPU temperature: one server, however long the program runs.
  refused_settings
             the settings file replaced by a FIFO, a folder, a 100 MB file, a link loop and a
             dangling link: SIGHUP keeps Fahrenheit on the display and in --status, and each
             cause is said once however many reloads meet it; a readable file is taken again.
  signal_at_load
             SIGHUP and SIGTERM sent from a library constructor (the probe library, preloaded),
             while the program's libraries are still being initialised: SIGHUP does not end it,
             SIGTERM ends it cleanly with 0.
Usage: headless_e2e.py SCENARIO PROGRAM VIRTUAL_COOLER_LIBRARY [SIGNAL_PROBE_LIBRARY]
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

from e2e_support import CPU_SENSOR, GPU_SENSOR, TITLE, ProgramRun, fail, report_hex, run_scenario, write

SCENARIO, PROGRAM, COOLER_LIBRARY = sys.argv[1], sys.argv[2], sys.argv[3]
SIGNAL_PROBE_LIBRARY = sys.argv[4] if len(sys.argv) > 4 else None


def new_run(work, coolers, cpu=True):
    hwmon = {"hwmon1": GPU_SENSOR}
    if cpu:
        hwmon["hwmon0"] = CPU_SENSOR
    # The device-change test command is off in a normal run.
    return ProgramRun(PROGRAM, COOLER_LIBRARY, work, SCENARIO, coolers=coolers, hwmon=hwmon, cooler_control=True,
                      extra_env={"VQ_TEST_HOOKS": "1"})


def scenario_feed(run):
    run.start("--headless")
    # CPU 45.9 C on both coolers (the very first reports may show 000 until the server writes).
    count = run.wait_for_reports((0, 4, 5), [0, 1], timeout=20)
    if not run.server_pids():
        fail("no monitor server runs for this program")

    second = run.program("--headless")
    if second.returncode != 0 or "already running" not in second.stderr:
        fail("a second instance did not step back: %d %r" % (second.returncode, second.stderr))

    refused = run.program("--set", "tempe_type=5")
    if refused.returncode != 2 or "tempe_type" not in refused.stderr:
        fail("an invalid value was not refused: %d %r" % (refused.returncode, refused.stderr))
    refused = run.program("--set", "brightness=1")
    if refused.returncode != 2 or "unknown setting" not in refused.stderr:
        fail("an unknown name was not refused: %d %r" % (refused.returncode, refused.stderr))

    # Fahrenheit through --set: 45 * 1.8 + 32 = 113.
    if run.program("--set", "tempe_type=1").returncode != 0:
        fail("--set tempe_type=1 failed")
    count = run.wait_for_reports((1, 1, 3), [0, 1], after=count, timeout=5)

    # The GPU in Fahrenheit: 61 C is 141 F.
    if run.program("--set", "device_type=1").returncode != 0:
        fail("--set device_type=1 failed")
    count = run.wait_for_reports((1, 4, 1), [0, 1], after=count, timeout=5)

    # Back to CPU and Celsius by editing the settings file and SIGHUP.
    settings = os.path.join(run.env["XDG_CONFIG_HOME"], TITLE, "settings")
    write(settings, "led_switch=1\ndevice_type=0\ntempe_type=0\n")
    run.process.send_signal(signal.SIGHUP)
    count = run.wait_for_reports((0, 4, 5), [0, 1], after=count, timeout=5)

    # A value out of range in the file is used as the feed reads it (2 is Celsius), and said.
    write(settings, "led_switch=1\ndevice_type=0\ntempe_type=2\n")
    run.process.send_signal(signal.SIGHUP)

    # Dark display: the report still arrives, with the digits at 0.
    if run.program("--set", "led_switch=2").returncode != 0:
        fail("--set led_switch=2 failed")
    count = run.wait_for_reports((0, 0, 0), [0, 1], after=count, timeout=5)

    # --set while the program is stopped: it stores the value and returns, and once the program's
    # queue is full (filled here, as many --set would) it says that the program does not answer
    # instead of waiting for it.
    run.process.send_signal(signal.SIGSTOP)
    try:
        filler = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        filler.connect(os.path.join(run.runtime, TITLE + ".socket"))
        filler.setblocking(False)
        try:
            for _ in range(100000):
                filler.send(b"reload-settings")
        except BlockingIOError:
            pass
        filler.close()
        result = run.program("--set", "led_switch=1")
        if result.returncode != 0 or "does not answer" not in result.stderr:
            fail("--set with the program stopped: %d %r" % (result.returncode, result.stderr))
    finally:
        run.process.send_signal(signal.SIGCONT)
    count = run.wait_for_reports((0, 4, 5), [0, 1], after=count, timeout=5)

    # Unplug both coolers: the removal reaches the program through its device-change entry point.
    write(run.control, "count=0\n")
    run.command("test-device-change removal hid /dev/hidraw-virtual-cooler/0/display#VID_1A2C&PID_434D")
    time.sleep(1.5)  # a report already under way may still land
    quiet_from = len(run.lines())
    time.sleep(2.5)
    if len(run.lines()) != quiet_from:
        fail("reports went on after the coolers were unplugged: %s" % run.lines()[quiet_from:])

    # Plug one cooler in again.
    write(run.control, "count=1\n")
    run.command("test-device-change arrival usb /dev/bus/usb/001/009#vid_1a2c&pid_434d")
    count = run.wait_for_reports((0, 4, 5), [0], after=quiet_from, timeout=5)
    if any(device != "0" for device, _ in run.lines()[quiet_from:]):
        fail("an unplugged cooler received reports")

    # Notifications of other devices change nothing; commands the program does not know neither.
    run.command("test-device-change removal hid /dev/hidraw7#VID_046D&PID_C52B")
    run.command("no such command")
    count = run.wait_for_reports((0, 4, 5), [0], after=count, timeout=5)

    servers = run.server_pids()
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)
    deadline = time.time() + 5
    while time.time() < deadline and any(pid in run.server_pids() for pid in servers):
        time.sleep(0.1)
    if any(pid in run.server_pids() for pid in servers):
        fail("the monitor server was not swept at the end")

    # One line per event, in order; none for the reports sent every second.
    lines = run.errors().splitlines()
    def find(text, start=0):
        for i in range(start, len(lines)):
            if text in lines[i]:
                return i
        fail("no line with %r on standard error:\n%s" % (text, "\n".join(lines)))
    started = find("started: velmora-quillon 1.0.0.21; 2 coolers: /dev/hidraw-virtual-cooler/0/display (firmware 106)")
    out_of_range = find('setting out of range: tempe_type="2"', started)
    unplugged = find("cooler unplugged: /dev/hidraw-virtual-cooler/0/display", out_of_range)
    find("cooler unplugged: /dev/hidraw-virtual-cooler/1/display", out_of_range)
    find("cooler plugged in: /dev/hidraw-virtual-cooler/0/display (firmware 106)", unplugged)
    if sum("setting out of range" in line for line in lines) != 1:
        fail("the value out of range was not said exactly once:\n%s" % "\n".join(lines))
    if len(lines) > 25:
        fail("too many lines on standard error for a run of a few events:\n%s" % "\n".join(lines))


def scenario_no_cooler(run):
    # A runtime folder others can reach is refused: the program says so and ends, it never runs
    # without its lock.
    exposed = os.path.join(run.work, "exposed")
    os.mkdir(exposed)
    os.chmod(exposed, 0o755)
    refused = subprocess.run([PROGRAM, "--headless"], env=dict(run.env, XDG_RUNTIME_DIR=exposed),
                             capture_output=True, text=True, timeout=30)
    if refused.returncode != 1 or "runtime folder refused" not in refused.stderr:
        fail("a runtime folder open to others was used: %d %r" % (refused.returncode, refused.stderr))

    # SIGTERM as soon as the program has taken its signals (the first thing it does) ends it
    # with 0, wherever in its start it is.
    run.start("--headless")
    deadline = time.time() + 10
    while not run.blocked_signals() & (1 << (signal.SIGTERM - 1)):
        if time.time() > deadline or run.process.poll() is not None:
            fail("the program never blocked SIGTERM")
        time.sleep(0.001)
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM at the start: %s" % (code, run.errors()))
    run.error_text = None

    run.start("--headless")
    time.sleep(3)
    if run.process.poll() is not None:
        fail("the program ended without a cooler: %s" % run.process.returncode)
    if run.lines():
        fail("reports without a cooler: %s" % run.lines())
    code = run.stop(signal.SIGINT)
    if code != 0:
        fail("exit code %d after SIGINT" % code)


def wait_for_single_server(run, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        pids = run.server_pids()
        if len(pids) > 1:
            fail("%d monitor servers run at once: %s" % (len(pids), pids))
        if pids:
            return pids[0]
        time.sleep(0.1)
    fail("no monitor server runs for this program")


def stop_and_check_servers_end(run):
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)
    # The program ends its server before it exits.
    if run.server_pids():
        fail("monitor servers left running after the program ended: %s" % run.server_pids())
    return run.errors()


def scenario_server(run):
    started = time.time()
    run.start("--headless")
    count = run.wait_for_reports((0, 4, 5), [0, 1], timeout=20)
    first = wait_for_single_server(run)
    time.sleep(max(0.0, started + 4.5 - time.time()))  # the watchdog (every 3 s) has seen it

    # A server that hangs (stopped here) keeps its last reading in the map: not shown as live.
    os.kill(first, signal.SIGSTOP)
    count = run.wait_for_reports((0, 0, 0), [0, 1], after=count, timeout=10)
    # It is ended (SIGKILL, as it cannot act on SIGTERM) and another takes over.
    count = run.wait_for_reports((0, 4, 5), [0, 1], after=count, timeout=30)
    second = wait_for_single_server(run)
    if second == first:
        fail("the hung server still serves")

    # A server that is killed is started again.
    time.sleep(4.5)
    os.kill(second, signal.SIGKILL)
    deadline = time.time() + 20
    while time.time() < deadline and run.server_pids() in ([], [second]):
        time.sleep(0.1)
    third = wait_for_single_server(run)
    if third == second:
        fail("the killed server was not replaced")
    count = run.wait_for_reports((0, 4, 5), [0, 1], after=len(run.lines()), timeout=10)

    errors = stop_and_check_servers_end(run)
    for text, times in (("monitor server started", 1), ("monitor server missing", 2), ("monitor server restarted", 2)):
        if errors.count(text) != times:
            fail("%r said %d times, not %d:\n%s" % (text, errors.count(text), times, errors))


def scenario_no_cpu(run):
    run.start("--headless")
    wait_for_single_server(run)
    # Long enough for several watchdog ticks (the old watchdog started a server on each).
    for _ in range(12):
        time.sleep(1)
        pids = run.server_pids()
        if len(pids) != 1:
            fail("%d monitor servers run: %s" % (len(pids), pids))
    run.wait_for_reports((0, 0, 0), [0, 1], timeout=5)
    stop_and_check_servers_end(run)


def remove_settings_file(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.unlink(path)


def make_big_file(path):
    write(path, "tempe_type=0\n")
    os.truncate(path, 100 << 20)  # sparse: the size is what counts


# The kinds of settings file the program cannot read, and the cause it says for each.
REFUSED_SETTINGS_FILES = (
    ("FIFO", lambda path: os.mkfifo(path, 0o600), "a FIFO, not a regular file"),
    ("folder", lambda path: os.mkdir(path), "a folder, not a regular file"),
    ("100 MB file", make_big_file, "larger than 64 KB"),
    ("link loop", lambda path: os.symlink("settings", path), "its symbolic links loop"),
    ("dangling link", lambda path: os.symlink("gone/settings", path), "a symbolic link to a missing file"),
)


def scenario_refused_settings(run):
    run.start("--headless")
    count = run.wait_for_reports((0, 4, 5), [0, 1], timeout=20)
    if run.program("--set", "tempe_type=1").returncode != 0:
        fail("--set tempe_type=1 failed")
    run.wait_for_reports((1, 1, 3), [0, 1], after=count, timeout=5)

    settings = os.path.join(run.env["XDG_CONFIG_HOME"], TITLE, "settings")
    for what, make, _ in REFUSED_SETTINGS_FILES:
        remove_settings_file(settings)
        make(settings)
        for _ in range(3):
            run.process.send_signal(signal.SIGHUP)
            run.wait_signal_taken(signal.SIGHUP)
        status = run.program("--status")
        if status.returncode != 0 or "unit: Fahrenheit" not in status.stdout:
            fail("the %s reset the unit: %d %r" % (what, status.returncode, status.stdout))
        # No report built after the reloads shows 45.9 C in Celsius, and the Fahrenheit ones go on
        # (a gone server's 000 in between is no fault of the settings).
        after = len(run.lines())
        fahrenheit, celsius = report_hex((1, 1, 3)), report_hex((0, 4, 5))
        deadline = time.time() + 20
        while time.time() < deadline:
            reports = run.lines()[after:]
            if any(data == celsius for _, data in reports):
                fail("the %s changed the display to Celsius: %s" % (what, reports))
            if all(sum(1 for device, data in reports if int(device) == d and data == fahrenheit) >= 2 for d in (0, 1)):
                break
            time.sleep(0.2)
        else:
            fail("no Fahrenheit reports after the reloads with the %s: %s" % (what, run.lines()[after:]))
        if os.path.lexists(os.path.join(os.path.dirname(settings), "gone")):
            fail("the %s was written through" % what)

    # A readable file is taken again at the next reload.
    remove_settings_file(settings)
    write(settings, "led_switch=1\ndevice_type=0\ntempe_type=0\n")
    count = len(run.lines())
    run.process.send_signal(signal.SIGHUP)
    run.wait_for_reports((0, 4, 5), [0, 1], after=count, timeout=5)

    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after SIGTERM" % code)
    lines = run.errors().splitlines()
    for what, _, cause in REFUSED_SETTINGS_FILES:
        said = [line for line in lines if "settings file refused (%s)" % cause in line]
        if len(said) != 1 or "keeping sensor CPU, Fahrenheit, display lit" not in said[0]:
            fail("the %s was not said once with the values kept:\n%s" % (what, "\n".join(lines)))


def scenario_signal_at_load(run):
    if not SIGNAL_PROBE_LIBRARY:
        fail("the signal probe library was not given")
    env = dict(run.env, LD_PRELOAD=COOLER_LIBRARY + " " + SIGNAL_PROBE_LIBRARY)

    # SIGHUP from a library's constructor: taken as a reload, the feed runs.
    run.env = dict(env, VQ_SIGNAL_AT_LOAD="HUP")
    run.start("--headless")
    run.wait_for_reports((0, 4, 5), [0, 1], timeout=20)
    code = run.stop(signal.SIGTERM)
    if code != 0:
        fail("exit code %d after a SIGHUP at load and a SIGTERM: %s" % (code, run.errors()))
    run.error_text = None

    # SIGHUP and SIGTERM from there: a clean end with 0, not death by the signal.
    run.env = dict(env, VQ_SIGNAL_AT_LOAD="HUP,TERM")
    run.start("--headless")
    try:
        code = run.process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("the program did not end on a SIGTERM sent while it was loading")
    if code != 0:
        fail("exit code %d after a SIGTERM while loading (negative: killed by the signal): %s" % (code, run.errors()))


def main():
    scenarios = {"feed": scenario_feed, "no_cooler": scenario_no_cooler, "server": scenario_server,
                 "no_cpu": scenario_no_cpu, "refused_settings": scenario_refused_settings,
                 "signal_at_load": scenario_signal_at_load}
    run_scenario(SCENARIO, lambda work: new_run(work, 0 if SCENARIO == "no_cooler" else 2, cpu=SCENARIO != "no_cpu"),
                 lambda run, work: scenarios[SCENARIO](run))


if __name__ == "__main__":
    main()
