#!/usr/bin/env python3
"""Memory of the running program when a tray host floods its status notifier item.

The program runs from a build tree (offscreen backend, -hide, the virtual cooler preloaded, a
fake sysfs tree, the real monitor server) on a private session bus. The test's flood client
(tests/tray/tray_flood_client, a separate process) first makes each kind of call a few times one
at a time, then floods the item: GetAll calls (each answer carries every size of the icon's
pixels) with many in flight, and EventGroup calls of 20,000 entries. The program's resident
memory (VmRSS of /proc/PID/status) is read after the calm calls and after each flood, and
printed next to the calm level as a growth and a ratio, with how the flood client's calls were
answered (a bounded item refuses most of a flood).
Usage: tray_flood_measure.py BUILD_DIR [GETALL_CALLS [EVENTGROUP_CALLS]]
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
getall_calls = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
eventgroup_calls = int(sys.argv[3]) if len(sys.argv) > 3 else 40
program = os.path.join(build, "program", "velmora-quillon")
library = os.path.join(build, "program", "tools", "libvirtualcooler.so")
flood_client = os.path.join(build, "tests", "tray", "tray_flood_client")
EVENTGROUP_ENTRIES = 20000


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for %d" % pid)


def wait_until(what, check, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    raise SystemExit("timed out waiting for " + what)


def item_name(env, pid):
    """The unique bus name of the program's connection that exports /StatusNotifierItem."""
    def call(*args):
        return subprocess.run(["gdbus", "call", "--session"] + list(args), env=env, capture_output=True,
                              text=True, timeout=30).stdout
    for name in re.findall(r"':[0-9.]+'", call("--dest", "org.freedesktop.DBus", "--object-path", "/",
                                                 "--method", "org.freedesktop.DBus.ListNames")):
        name = name.strip("'")
        owner = call("--dest", "org.freedesktop.DBus", "--object-path", "/",
                     "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
        if not re.search(r"\b%d\b" % pid, owner):
            continue
        title = call("--dest", name, "--object-path", "/StatusNotifierItem", "--method",
                     "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "Title")
        if "Velmora Quillon" in title:
            return name
    return None


def flood(address, name, kind, calls, in_flight):
    args = [flood_client, address, name, kind, str(calls), str(in_flight)]
    if kind == "EventGroup":
        args.append(str(EVENTGROUP_ENTRIES))
    started = time.time()
    result = subprocess.run(args, capture_output=True, text=True, timeout=600)
    answers = result.stdout.strip() or result.stderr.strip()
    return answers, time.time() - started


def main():
    work = tempfile.mkdtemp(prefix="vq-tray-flood-")
    map_name = "vq_tray_flood_%d" % os.getpid()
    bus = process = None
    try:
        hwmon = os.path.join(work, "sys", "class", "hwmon", "hwmon0")
        os.makedirs(hwmon)
        for name, text in {"name": "coretemp", "temp1_input": "45900", "temp1_label": "Package id 0"}.items():
            with open(os.path.join(hwmon, name), "w") as f:
                f.write(text + "\n")
        settings = os.path.join(work, "config", "Velmora Quillon")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings"), "w") as f:
            f.write("check_updates=0\n")  # no update server here
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise SystemExit("dbus-daemon did not start")
        tool_env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        env = dict(tool_env, VQ_BACKEND="offscreen", LD_PRELOAD=library, VIRTUAL_COOLER="count=1",
                   XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=runtime,
                   VQ_HARDWARE_MAP_NAME=map_name, THERMWATCH_SYSFS=os.path.join(work, "sys"),
                   THERMWATCH_NVML=os.path.join(work, "none.so"))
        process = subprocess.Popen([program, "-hide"], env=env, stderr=subprocess.PIPE, text=True)
        name = wait_until("the tray icon on the bus", lambda: item_name(tool_env, process.pid), 30)

        time.sleep(2)
        started = resident_kb(process.pid)
        # Each kind of call a few times one at a time: the calm level includes what one leaves.
        for kind in ("GetAll", "EventGroup"):
            flood(address, name, kind, 3, 1)
        time.sleep(2)
        calm = resident_kb(process.pid)
        print("started: %.1f MB; calm, after a few calls of each kind one at a time: %.1f MB"
              % (started / 1024, calm / 1024))
        for kind, calls, in_flight in (("GetAll", getall_calls, 1000), ("EventGroup", eventgroup_calls, 40)):
            before = resident_kb(process.pid)
            answers, seconds = flood(address, name, kind, calls, in_flight)
            after = resident_kb(process.pid)
            what = "%d %s calls, %d in flight" % (calls, kind, in_flight)
            if kind == "EventGroup":
                what += ", %d entries each" % EVENTGROUP_ENTRIES
            print("%s (%.1f s): %.1f MB, %+.1f MB over the calm level (%.2f x calm; %+.1f MB in this flood); %s"
                  % (what, seconds, after / 1024, (after - calm) / 1024, after / calm, (after - before) / 1024,
                     answers))
        if process.poll() is not None:
            raise SystemExit("the program ended during the floods")
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=20)
        reports = [line for line in process.stderr.read().splitlines() if "refused" in line]
        print("lines the program wrote about refusals: %d" % len(reports))
        for line in reports:
            print("  " + line)
    finally:
        for child in (process, bus):
            if child and child.poll() is None:
                child.kill()
                child.wait()
        try:
            os.unlink("/dev/shm/" + map_name)
        except OSError:
            pass
        shutil.rmtree(work, ignore_errors=True)


main()
