"""What every end-to-end script needs to run the real program: a work folder with its own
settings, runtime folder and fake sysfs tree, the virtual cooler preloaded and its log of reports
read back, the monitor servers of the run found by their block name, and a private desktop (Xvfb
and, when asked, a session bus) for the window mode.
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

TITLE = "Velmora Quillon"

# One CPU package and one GPU edge temperature, as hwmon shows them.
CPU_SENSOR = {"name": "coretemp\n", "temp1_input": "45900\n", "temp1_label": "Package id 0\n"}
GPU_SENSOR = {"name": "amdgpu\n", "temp1_input": "61000\n", "temp1_label": "edge\n"}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    raise SystemExit(1)


def report_hex(digits):
    """The log line's bytes of a display report with the three digits."""
    return "07ffff" + "".join("%02x" % d for d in digits) + "00" * 59


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def wait_until(what, check, timeout):
    """Polls `check` until it gives a true value, which it returns; fails after `timeout` s."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def make_sysfs(root, hwmon):
    """A fake /sys with the hwmon chips of `hwmon` (folder name: {file: text})."""
    for node, files in hwmon.items():
        folder = os.path.join(root, "class", "hwmon", node)
        os.makedirs(folder)
        for name, text in files.items():
            write(os.path.join(folder, name), text)


def with_asan_preload_option(env):
    """A sanitized program accepts a preloaded library only with this option."""
    asan = env.get("ASAN_OPTIONS", "")
    if "verify_asan_link_order" not in asan:
        env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
    return env


class Desktop:
    """A private Xvfb of `width` x `height` and, when `bus` is true, a private session bus (which
    starts the services it activates with `bus_env`, or this process's environment). The server
    does not reset when its last client leaves: a program started just then would find no
    display."""

    def __init__(self, work, width, height, bus=False, bus_env=None):
        self.width, self.height = width, height
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                      "%dx%dx24" % (width, height), "-nolisten", "tcp", "-noreset"],
                                     pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.display = ":" + number
        self.bus = None
        self.bus_address = "unix:path=" + os.path.join(work, "no-bus")
        if bus:
            self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=bus_env)
            self.bus_address = self.bus.stdout.readline().strip()
            if not self.bus_address:
                fail("dbus-daemon did not start")

    def env(self):
        return {"DISPLAY": self.display, "DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def stop(self):
        self.xvfb.terminate()
        self.xvfb.wait()
        if self.bus:
            self.bus.terminate()
            self.bus.wait()


class ProgramRun:
    """One run of the program in the work folder `work`: its environment, its processes and the
    reports the virtual cooler received."""

    def __init__(self, program, cooler_library, work, name, coolers=1, hwmon=None, cooler_control=False,
                 extra_env=None):
        self.program_path = program
        self.servers = [os.path.realpath(os.path.join(os.path.dirname(program), folder, "Thermwatch"))
                        for folder in ("Senvara", "SenvaraWin7")]
        self.work = work
        self.log = os.path.join(work, "reports.log")
        self.control = os.path.join(work, "cooler-control")
        self.runtime = os.path.join(work, "runtime")
        self.map_name = "vq_e2e_%s_%d" % (name, os.getpid())
        os.mkdir(self.runtime, 0o700)
        os.makedirs(os.path.join(work, "config", TITLE))
        make_sysfs(os.path.join(work, "sys"), hwmon if hwmon is not None else {"hwmon0": CPU_SENSOR})
        cooler = "count=%d" % coolers
        if cooler_control:
            write(self.control, "")
            cooler += ",control=" + self.control
        env = dict(os.environ)
        env.update({
            "LD_PRELOAD": cooler_library,
            "VIRTUAL_COOLER": cooler,
            "VIRTUAL_COOLER_LOG": self.log,
            "XDG_CONFIG_HOME": os.path.join(work, "config"),
            "XDG_RUNTIME_DIR": self.runtime,
            "VQ_HARDWARE_MAP_NAME": self.map_name,
            "THERMWATCH_SYSFS": os.path.join(work, "sys"),
            "THERMWATCH_NVML": os.path.join(work, "no-nvml.so"),
        })
        env.update(extra_env or {})
        self.env = with_asan_preload_option(env)
        self.process = None
        self.error_text = None

    @property
    def settings_path(self):
        return os.path.join(self.env["XDG_CONFIG_HOME"], TITLE, "settings")

    def start(self, *args):
        self.error_text = None
        self.process = subprocess.Popen([self.program_path] + list(args), env=self.env, stderr=subprocess.PIPE)

    def program(self, *args):
        """Runs the program once more (a command to the running one) and waits for its end."""
        return subprocess.run([self.program_path] + list(args), env=self.env, capture_output=True, text=True,
                              timeout=30)

    def errors(self):
        """The program's standard error, once it has ended."""
        if self.error_text is None:
            self.error_text = self.process.stderr.read().decode(errors="replace")
        return self.error_text

    def lines(self):
        """The virtual cooler's log: (device, report bytes in hex) a line."""
        try:
            with open(self.log) as f:
                return [line.split() for line in f.read().splitlines() if line.strip()]
        except FileNotFoundError:
            return []

    def wait_for_reports(self, digits, devices=(0,), after=0, timeout=15.0):
        """Waits until every device in `devices` got the report with `digits` after line `after`;
        returns the number of lines then."""
        wanted = report_hex(digits)
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.lines()
            seen = {int(device) for device, data in lines[after:] if data == wanted}
            if set(devices) <= seen:
                return len(lines)
            if self.process.poll() is not None:
                fail("the program ended early with %s" % self.process.returncode)
            time.sleep(0.05)
        fail("no report %s for devices %s within %.1f s; last lines: %s" %
             (digits, list(devices), timeout, self.lines()[-4:]))

    def command(self, text):
        """One datagram to the running instance's control socket."""
        sender = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        sender.sendto(text.encode(), os.path.join(self.runtime, TITLE + ".socket"))
        sender.close()

    def blocked_signals(self):
        try:
            with open("/proc/%d/status" % self.process.pid) as f:
                for line in f:
                    if line.startswith("SigBlk:"):
                        return int(line.split()[1], 16)
        except OSError:
            pass
        return 0

    def wait_signal_taken(self, sig, timeout=10.0):
        """Waits until `sig`, blocked in the program, is no longer pending: its loop has read it
        (and acted on it before it answers anything sent afterwards)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            pending = 0
            with open("/proc/%d/status" % self.process.pid) as f:
                for line in f:
                    if line.startswith(("SigPnd:", "ShdPnd:")):
                        pending |= int(line.split()[1], 16)
            if not pending & (1 << (sig - 1)):
                return
            if self.process.poll() is not None:
                fail("the program ended with %s while signal %d was pending" % (self.process.returncode, sig))
            time.sleep(0.02)
        fail("signal %d stayed pending for %.0f s" % (sig, timeout))

    def server_pids(self):
        """The monitor servers started for this run (found by executable and block name)."""
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % entry) not in self.servers:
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
        """Sends `sig` and returns the exit code; fails when the program does not end."""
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
        try:
            os.unlink("/dev/shm/" + self.map_name)
        except OSError:
            pass


class WindowRun(ProgramRun):
    """A run of the window mode on a private desktop (or on `desktop`, made by the caller: a
    Desktop or one like it), with the X tools to look at and click it. Its cleanup stops the
    desktop too."""

    def __init__(self, program, cooler_library, work, name, width, height, bus=False, desktop=None, **options):
        self.desktop = desktop or Desktop(work, width, height, bus)
        env = dict(options.pop("extra_env", None) or {})
        env.update(self.desktop.env())
        env["VQ_BACKEND"] = "x11"
        super().__init__(program, cooler_library, work, name, extra_env=env, **options)
        self.tool_env = {k: v for k, v in self.env.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}

    def tool(self, *args):
        return subprocess.run(list(args), env=self.tool_env, capture_output=True, timeout=30)

    def window(self, title="^QUILLON$"):
        def find():
            found = self.tool("xdotool", "search", "--name", title).stdout.split()
            return found[0].decode() if found else None
        return wait_until("the window", find, 10)

    def info(self, window):
        """xwininfo's fields of `window` ("Map State", "Width", ...)."""
        text = self.tool("xwininfo", "-id", window).stdout.decode()
        fields = {}
        for line in text.splitlines():
            if ":" in line:
                key, value = line.split(":", 1)
                fields[key.strip()] = value.strip()
        return fields

    def click(self, window, x, y):
        self.tool("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")

    def cleanup(self):
        super().cleanup()
        self.desktop.stop()


def read_xwd(data):
    """Width, height, depth and the pixels (a, r, g, b) of an xwd dump of a 32-bit window, or of
    a 24-bit one (the root window) with alpha 0."""
    fields = struct.unpack(">25I", data[:100])
    header_size, depth, width, height = fields[0], fields[3], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel not in (24, 32):
        fail("window dump has %d bits per pixel" % bits_per_pixel)
    start = header_size + ncolors * 12
    size = bits_per_pixel // 8
    pixels = []
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + width * size]
        for at in range(0, width * size, size):
            value = int.from_bytes(line[at:at + size], "little" if byte_order == 0 else "big")
            pixels.append((value >> 24, (value >> 16) & 255, (value >> 8) & 255, value & 255))
    return width, height, depth, pixels


def run_scenario(name, make_run, body):
    """Runs `body(run, work)` with a run made by `make_run(work)` in a fresh work folder; cleans
    up whatever happens, shows the program's standard error, and says PASS at the end."""
    work = tempfile.mkdtemp(prefix="vq-e2e-%s-%d-" % (name, os.getpid()))
    run = None
    try:
        run = make_run(work)
        body(run, work)
    finally:
        if run:
            run.cleanup()
            if run.process and run.process.stderr:
                errors = run.errors()
                if errors:
                    print("program's standard error:\n" + errors, file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)
    print("PASS " + name)
