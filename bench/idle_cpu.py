#!/usr/bin/env python3
"""CPU use of `velmora-quillon --headless` without a cooler and with two virtual coolers.

For each case the program runs from a build tree with a fake sysfs tree, the real monitor server
and the virtual cooler preloaded; after a settling time the script measures the program's CPU
(all its threads) over the given time (60 s unless given), in two ways: utime + stime from
/proc/PID/stat (clock ticks, usually 10 ms, so one tick over 60 s is 0.017 %), and the summed
run time of its live threads from /proc/PID/task/*/schedstat (nanoseconds). Prints one line per
case; the worker's share is what the "no cooler" case shows, since without a cooler nothing else
of the program has anything to do.
Usage: idle_cpu.py BUILD_DIR [SECONDS]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
program = os.path.join(build, "program", "velmora-quillon")
library = os.path.join(build, "program", "tools", "libvirtualcooler.so")
ticks = os.sysconf("SC_CLK_TCK")


def stat_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def schedstat_seconds(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that ended meanwhile
    return total / 1e9


def measure(coolers):
    work = tempfile.mkdtemp(prefix="vq-idle-cpu-")
    map_name = "vq_idle_cpu_%d_%d" % (os.getpid(), coolers)
    try:
        hwmon = os.path.join(work, "sys", "class", "hwmon", "hwmon0")
        os.makedirs(hwmon)
        for name, text in {"name": "coretemp", "temp1_input": "45900", "temp1_label": "Package id 0"}.items():
            with open(os.path.join(hwmon, name), "w") as f:
                f.write(text + "\n")
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, LD_PRELOAD=library, VIRTUAL_COOLER="count=%d" % coolers,
                   XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=runtime,
                   VQ_HARDWARE_MAP_NAME=map_name, THERMWATCH_SYSFS=os.path.join(work, "sys"),
                   THERMWATCH_NVML=os.path.join(work, "none.so"))
        process = subprocess.Popen([program, "--headless"], env=env, stderr=subprocess.DEVNULL)
        # Start-up (sweep, server launch, first refresh, the update checks) and the watchdog's
        # first 36 s of server checks are over before the measurement.
        time.sleep(40)
        start_stat, start_sched = stat_seconds(process.pid), schedstat_seconds(process.pid)
        started = time.time()
        time.sleep(seconds)
        elapsed = time.time() - started
        used_stat = stat_seconds(process.pid) - start_stat
        used_sched = schedstat_seconds(process.pid) - start_sched
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=10)
        print("coolers %d, %.1f s: %.3f %% of one core by utime+stime (%.2f s), %.4f %% by schedstat (%.4f s)"
              % (coolers, elapsed, 100 * used_stat / elapsed, used_stat, 100 * used_sched / elapsed, used_sched))
    finally:
        try:
            os.unlink("/dev/shm/" + map_name)
        except OSError:
            pass
        shutil.rmtree(work, ignore_errors=True)


for count in (0, 2):
    measure(count)
