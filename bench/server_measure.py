#!/usr/bin/env python3
"""The monitor server on a machine whose sensors show no CPU temperature, and its memory.

1. Runs `velmora-quillon --headless` from a build tree for a while (60 s unless given) over a fake
   sysfs tree with a GPU sensor but no CPU sensor, counts the monitor server processes of the run
   every second (both builds, found by executable and block name; ended ones not counted), and
   counts those left once the program has ended on SIGTERM.
2. Starts each Thermwatch build alone over a fake tree with a CPU and a GPU sensor, lets it settle
   for a few seconds and prints its resident memory (VmRSS, with its anonymous and file parts) and
   the libraries it links (ldd).
The program sweeps leftover servers by name at start: run this where no other run of the program is
going on, or in a PID namespace of its own (`unshare --pid --fork --mount-proc`, as root).
Usage: server_measure.py BUILD_DIR [SECONDS]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 60
program = os.path.join(build, "program", "velmora-quillon")
builds = {
    "Senvara/Thermwatch": os.path.realpath(os.path.join(build, "program", "Senvara", "Thermwatch")),
    "SenvaraWin7/Thermwatch": os.path.realpath(os.path.join(build, "program", "SenvaraWin7", "Thermwatch")),
}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def make_sysfs(root, cpu):
    write(os.path.join(root, "class/hwmon/hwmon1/name"), "amdgpu\n")
    write(os.path.join(root, "class/hwmon/hwmon1/temp1_input"), "61000\n")
    write(os.path.join(root, "class/hwmon/hwmon1/temp1_label"), "edge\n")
    if cpu:
        write(os.path.join(root, "class/hwmon/hwmon0/name"), "coretemp\n")
        write(os.path.join(root, "class/hwmon/hwmon0/temp1_input"), "45900\n")
        write(os.path.join(root, "class/hwmon/hwmon0/temp1_label"), "Package id 0\n")
        write(os.path.join(root, "class/thermal/thermal_zone0/type"), "x86_pkg_temp\n")
        write(os.path.join(root, "class/thermal/thermal_zone0/temp"), "45900\n")


def servers(map_name):
    """Live monitor servers of this run."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath("/proc/%s/exe" % entry) not in builds.values():
                continue
            with open("/proc/%s/stat" % entry) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if ("VQ_HARDWARE_MAP_NAME=" + map_name).encode() not in f.read().split(b"\0"):
                    continue
        except OSError:
            continue
        pids.append(int(entry))
    return pids


def environment(work, map_name):
    env = dict(os.environ)
    env.update({
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
        "VQ_HARDWARE_MAP_NAME": map_name,
        "THERMWATCH_SYSFS": os.path.join(work, "sys"),
        "THERMWATCH_NVML": os.path.join(work, "no-nvml.so"),
    })
    os.makedirs(env["XDG_RUNTIME_DIR"], 0o700)
    os.makedirs(env["XDG_CONFIG_HOME"])
    write(os.path.join(env["XDG_CONFIG_HOME"], "Velmora Quillon", "settings"), "check_updates=0\n")
    return env


def count_servers_without_cpu():
    work = tempfile.mkdtemp(prefix="vq-server-measure-")
    map_name = "vq_server_measure_%d" % os.getpid()
    make_sysfs(os.path.join(work, "sys"), cpu=False)
    env = environment(work, map_name)
    process = subprocess.Popen([program, "--headless"], env=env, stderr=subprocess.PIPE)
    counts = []
    try:
        for _ in range(seconds):
            time.sleep(1)
            counts.append(len(servers(map_name)))
        process.send_signal(signal.SIGTERM)
        code = process.wait(timeout=15)
        left = len(servers(map_name))
    finally:
        if process.poll() is None:
            process.kill()
        for pid in servers(map_name):
            os.kill(pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)
        try:
            os.unlink("/dev/shm/" + map_name)
        except OSError:
            pass
    said = process.stderr.read().decode(errors="replace")
    print("no CPU sensor, %d s: server processes after %d s: %d (most at any second: %d); "
          "exit code %d; left after the program ended: %d" % (seconds, seconds, counts[-1], max(counts), code, left))
    print("program's standard error:\n  " + "\n  ".join(said.splitlines()))


def status_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def measure_memory():
    for name, path in builds.items():
        work = tempfile.mkdtemp(prefix="vq-server-rss-")
        map_name = "vq_server_rss_%d" % os.getpid()
        make_sysfs(os.path.join(work, "sys"), cpu=True)
        env = environment(work, map_name)
        process = subprocess.Popen([path], env=env)
        try:
            time.sleep(6)  # a few refreshes and one rescan
            rss = status_kb(process.pid, "VmRSS")
            anon = status_kb(process.pid, "RssAnon")
            files = status_kb(process.pid, "RssFile")
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
            shutil.rmtree(work, ignore_errors=True)
            try:
                os.unlink("/dev/shm/" + map_name)
            except OSError:
                pass
        libraries = subprocess.run(["ldd", path], capture_output=True, text=True).stdout.split()
        linked = sorted({os.path.basename(item) for item in libraries if ".so" in item and "=>" not in item})
        print("%s: VmRSS %d kB (anonymous %d kB, file %d kB); links %s" % (name, rss, anon, files, ", ".join(linked)))


count_servers_without_cpu()
measure_memory()
