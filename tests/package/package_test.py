#!/usr/bin/env python3
"""The Debian packages, built by CPack from this build and checked as a user would meet them.

Stages (each a ctest test; `build` is the fixture the others need):
  build           cpack builds the three packages into WORK/packages and dpkg -x extracts
                  them into WORK/root
  files           each package's file list, the library sonames, the program's dependencies,
                  the maintainer scripts, the unit and the udev rule
  lintian         lintian on the three packages: an error fails
  scripts         the program package's postinst and postrm, run in a mount namespace over a
                  fake /sys/class/hidraw and /run/udev with a stand-in udevadm that logs its calls
  manual          the manual page renders without warnings and names every option and setting
                  that --help names
  run             the extracted program: --version, --print-udev-rules, and --headless with the
                  virtual cooler preloaded, the extracted monitor server on a fake sensor tree,
                  until the cooler shows the temperature; SIGTERM ends it with 0
  gallery_cmake   examples/gallery configured and built against the extracted tree with
                  find_package(Zelvo)
  pkgconfig       the gallery and a program using only <zelvo/zelvo.h> compiled with
                  `pkg-config zelvo`; the latter runs against the extracted libraries
  first_dialog    the files of toolkit/README.md's "A first skinned dialog" built as written,
                  against the extracted tree
Usage: package_test.py STAGE CONFIG.json
"""
import glob
import gzip
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

STAGE = sys.argv[1]
with open(sys.argv[2]) as f:
    CONFIG = json.load(f)
WORK = CONFIG["work"]
ROOT = os.path.join(WORK, "root")
PACKAGES = os.path.join(WORK, "packages")
VERSION = CONFIG["version"]
LIBDIR = CONFIG["libdir"]  # relative to /usr, e.g. "lib" or "lib/x86_64-linux-gnu"
SOVERSION = VERSION.split(".")[0]
PROGRAM_DIR = "usr/%s/velmora-quillon" % LIBDIR
PROGRAM_PACKAGE = "velmora-quillon"
LIBRARY_PACKAGE = "libzelvo" + SOVERSION
DEV_PACKAGE = "libzelvo-dev"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    raise SystemExit(1)


def run(command, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    kwargs.setdefault("timeout", 600)
    return subprocess.run(command, **kwargs)


def checked(command, what, **kwargs):
    result = run(command, **kwargs)
    if result.returncode != 0:
        fail("%s failed (%d):\n%s\n%s" % (what, result.returncode, result.stdout[-4000:], result.stderr[-4000:]))
    return result


def tool_env():
    """The environment for tools: nothing preloaded."""
    return {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD",)}


def deb(package):
    arch = checked(["dpkg", "--print-architecture"], "dpkg --print-architecture").stdout.strip()
    path = os.path.join(PACKAGES, "%s_%s_%s.deb" % (package, VERSION, arch))
    if not os.path.exists(path):
        fail("no package %s (found: %s)" % (path, os.listdir(PACKAGES) if os.path.isdir(PACKAGES) else "nothing"))
    return path


def contents(package):
    """{path: (mode text, link target or None)} of a package's files and folders."""
    listing = checked(["dpkg-deb", "--contents", deb(package)], "dpkg-deb --contents").stdout
    entries = {}
    for line in listing.splitlines():
        fields = line.split(None, 5)
        name = fields[5]
        target = None
        if " -> " in name:
            name, target = name.split(" -> ", 1)
        entries[name.lstrip(".").rstrip("/") or "/"] = (fields[0], target)
    return entries


def field(package, name):
    return checked(["dpkg-deb", "--field", deb(package), name], "dpkg-deb --field").stdout.strip()


# ---- build ---------------------------------------------------------------------------------


def stage_build():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(PACKAGES)
    checked([CONFIG["cpack"], "-G", "DEB", "-B", PACKAGES, "--config",
             os.path.join(CONFIG["build"], "CPackConfig.cmake")],
            "cpack", cwd=CONFIG["build"], env=tool_env())
    os.makedirs(ROOT)
    for package in (PROGRAM_PACKAGE, LIBRARY_PACKAGE, DEV_PACKAGE):
        checked(["dpkg", "-x", deb(package), ROOT], "dpkg -x " + package)
    print("built and extracted: " + ", ".join(sorted(os.listdir(PACKAGES))))


# ---- files ---------------------------------------------------------------------------------


def expect_paths(package, entries, wanted):
    missing = [path for path in wanted if path not in entries]
    if missing:
        fail("%s lacks %s" % (package, missing))


def soname(path):
    dynamic = checked(["readelf", "-d", path], "readelf -d").stdout
    match = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", dynamic)
    return match.group(1) if match else None


def stage_files():
    program = contents(PROGRAM_PACKAGE)
    library = contents(LIBRARY_PACKAGE)
    dev = contents(DEV_PACKAGE)
    folder = "/" + PROGRAM_DIR

    skins = sorted(os.listdir(os.path.join(CONFIG["build"], "program", "skins", "theme1")))
    if "Frostel.ico" not in skins or not any(name.startswith("img_") for name in skins):
        fail("the build's skin folder looks wrong: %s" % skins)
    expect_paths(PROGRAM_PACKAGE, program, [
        folder + "/velmora-quillon",
        folder + "/Senvara/Thermwatch",
        folder + "/SenvaraWin7/Thermwatch",
        folder + "/velmora-quillon-fetch",
        "/usr/bin/velmora-quillon",
        "/usr/lib/udev/rules.d/70-velmora-quillon.rules",
        "/usr/lib/systemd/user/velmora-quillon.service",
        "/usr/share/applications/velmora-quillon.desktop",
        "/usr/share/icons/hicolor/scalable/apps/velmora-quillon.svg",
        "/usr/share/icons/hicolor/48x48/apps/velmora-quillon.png",
        "/usr/share/man/man1/velmora-quillon.1.gz",
        "/usr/share/doc/velmora-quillon/copyright",
        "/usr/share/doc/velmora-quillon/changelog.gz",
    ] + [folder + "/skins/theme1/" + name for name in skins])
    for name in ("velmora-quillon", "Senvara/Thermwatch", "SenvaraWin7/Thermwatch", "velmora-quillon-fetch"):
        if not program[folder + "/" + name][0].startswith("-rwx"):
            fail("%s is not executable in the package" % name)
    if program["/usr/bin/velmora-quillon"][1] != "../%s/velmora-quillon/velmora-quillon" % LIBDIR:
        fail("bin/velmora-quillon points to %r" % (program["/usr/bin/velmora-quillon"][1],))
    # Everything lives under /usr; nothing of the toolkit's development files, the virtual cooler
    # or the libraries of the other package.
    for path in program:
        if path != "/" and not (path == "/usr" or path.startswith("/usr/")):
            fail("%s places %s outside /usr" % (PROGRAM_PACKAGE, path))
        if "/include/" in path or "virtualcooler" in path or "libZelvo" in path or path.endswith(".pc"):
            fail("%s holds %s, which belongs elsewhere" % (PROGRAM_PACKAGE, path))

    # The libraries: versioned sonames, the real files in the library package, the unversioned
    # links in the development package.
    libdir = "/usr/" + LIBDIR
    for name in ("libZelvo", "libZelvoPlatform"):
        expect_paths(LIBRARY_PACKAGE, library, [libdir + "/%s.so.%s" % (name, SOVERSION)])
        expect_paths(DEV_PACKAGE, dev, [libdir + "/%s.so" % name])
        real = os.path.realpath(os.path.join(ROOT, libdir.lstrip("/"), "%s.so" % name))
        if soname(real) != "%s.so.%s" % (name, SOVERSION):
            fail("%s has soname %r" % (real, soname(real)))
    for path in library:
        if "/include/" in path or path.endswith(".pc") or "/cmake/" in path or path.endswith(".so"):
            fail("%s holds the development file %s" % (LIBRARY_PACKAGE, path))
    expect_paths(DEV_PACKAGE, dev, [
        "/usr/include/zelvo/zelvo.h",
        "/usr/include/zelvo/toolkit/window/mdialog.h",
        "/usr/include/zelvo/toolkit/core/control_factory.h",
        "/usr/include/zelvo/platform/core/window_api.h",
        libdir + "/cmake/Zelvo/ZelvoConfig.cmake",
        libdir + "/cmake/Zelvo/ZelvoConfigVersion.cmake",
        libdir + "/cmake/Zelvo/ZelvoTargets.cmake",
        libdir + "/cmake/Zelvo/ZelvoSkins.cmake",
        libdir + "/pkgconfig/zelvo.pc",
    ])
    private = [path for path in dev if re.search(r"_state\.h$|_internal\.h$", path)]
    if private:
        fail("private headers are installed: %s" % private)
    # Every toolkit header zelvo.h names is installed.
    with open(os.path.join(ROOT, "usr/include/zelvo/zelvo.h")) as f:
        named = re.findall(r'#include "([^"]+)"', f.read())
    if len(named) < 10 or any("/usr/include/zelvo/" + header not in dev for header in named):
        fail("zelvo.h names headers that are not installed: %s" %
             [header for header in named if "/usr/include/zelvo/" + header not in dev])

    # Dependencies: computed from the binaries, the library package's shlibs, the component order.
    depends = field(PROGRAM_PACKAGE, "Depends")
    for needed in ("%s (= %s)" % (LIBRARY_PACKAGE, VERSION), "libc6", "libhidapi-hidraw0", "libminizip1"):
        if needed not in depends:
            fail("%s Depends lacks %s: %s" % (PROGRAM_PACKAGE, needed, depends))
    library_depends = field(LIBRARY_PACKAGE, "Depends")
    for needed in ("libcairo2", "libpango-1.0-0", "libx11-6", "libudev1", "libgdk-pixbuf-2.0-0"):
        if needed not in library_depends:
            fail("%s Depends lacks %s: %s" % (LIBRARY_PACKAGE, needed, library_depends))
    if "%s (= %s)" % (LIBRARY_PACKAGE, VERSION) not in field(DEV_PACKAGE, "Depends"):
        fail("%s does not depend on %s" % (DEV_PACKAGE, LIBRARY_PACKAGE))
    control = tempfile.mkdtemp(prefix="control-", dir=WORK)
    checked(["dpkg-deb", "--control", deb(LIBRARY_PACKAGE), control], "dpkg-deb --control")
    with open(os.path.join(control, "shlibs")) as f:
        shlibs = f.read()
    for name in ("libZelvo", "libZelvoPlatform"):
        if "%s %s %s" % (name, SOVERSION, LIBRARY_PACKAGE) not in shlibs:
            fail("shlibs lacks %s: %r" % (name, shlibs))
    with open(os.path.join(control, "triggers")) as f:
        if "activate-noawait ldconfig" not in f.read():
            fail("the library package does not trigger ldconfig")

    # The maintainer scripts reload udev and re-apply the rule to the cooler's hidraw nodes.
    control = tempfile.mkdtemp(prefix="control-", dir=WORK)
    checked(["dpkg-deb", "--control", deb(PROGRAM_PACKAGE), control], "dpkg-deb --control")
    for script in ("postinst", "postrm"):
        path = os.path.join(control, script)
        checked(["sh", "-n", path], "sh -n " + script)
        with open(path) as f:
            text = f.read()
        for needed in ("udevadm control --reload-rules", "udevadm trigger --action=change",
                       "HID_ID=0003:00001A2C:0000434D"):
            if needed not in text:
                fail("%s lacks %r" % (script, needed))

    # The unit starts the installed program; the rule is the one the program prints.
    with open(os.path.join(ROOT, "usr/lib/systemd/user/velmora-quillon.service")) as f:
        unit = f.read()
    if "ExecStart=/%s/velmora-quillon --headless\n" % PROGRAM_DIR not in unit:
        fail("the unit does not start /%s/velmora-quillon --headless:\n%s" % (PROGRAM_DIR, unit))
    with open(os.path.join(ROOT, "usr/share/applications/velmora-quillon.desktop")) as f:
        desktop = f.read()
    if "Exec=velmora-quillon\n" not in desktop or "Icon=velmora-quillon\n" not in desktop:
        fail("the menu entry does not start the command with its icon:\n" + desktop)
    print("file lists, sonames, dependencies and scripts as expected")


# ---- lintian -------------------------------------------------------------------------------


def stage_lintian():
    debs = [deb(package) for package in (PROGRAM_PACKAGE, LIBRARY_PACKAGE, DEV_PACKAGE)]
    result = run(["lintian", "--tag-display-limit", "0", "--fail-on", "error"] + debs, env=tool_env())
    print(result.stdout + result.stderr)
    errors = [line for line in result.stdout.splitlines() if line.startswith("E: ")]
    if result.returncode != 0 or errors:
        fail("lintian reports errors (exit %d): %s" % (result.returncode, errors))


# ---- scripts -------------------------------------------------------------------------------

# Three hidraw nodes: a mouse and the cooler's two collections (its HID_ID in either case).
HIDRAW_NODES = {
    "hidraw0": "DRIVER=hid-generic\nHID_ID=0003:0000046D:0000C52B\nHID_NAME=Logitech USB Receiver\n",
    "hidraw1": "DRIVER=hid-generic\nHID_ID=0003:00001A2C:0000434D\nHID_NAME=Velmora Quillon\n",
    "hidraw2": "DRIVER=hid-generic\nHID_ID=0003:00001a2c:0000434d\nHID_NAME=Velmora Quillon\n",
}


def run_script(script, argument, udev_running):
    """Runs a maintainer script as dpkg would, over the fake trees; returns udevadm's calls."""
    fake = tempfile.mkdtemp(prefix="scripts-", dir=WORK)
    log = os.path.join(fake, "udevadm.log")
    write(os.path.join(fake, "bin", "udevadm"), '#!/bin/sh\necho "$*" >> "%s"\n' % log)
    os.chmod(os.path.join(fake, "bin", "udevadm"), 0o755)
    # Only this namespace sees the tmpfs mounts, so the host's /sys and /run stay as they are.
    setup = ["mount -t tmpfs none /sys/class", "mkdir /sys/class/hidraw", "mount -t tmpfs none /run"]
    for node, uevent in HIDRAW_NODES.items():
        setup.append("mkdir -p /sys/class/hidraw/%s/device" % node)
        setup.append("printf '%%s' '%s' > /sys/class/hidraw/%s/device/uevent" % (uevent, node))
    if udev_running:
        setup.append("mkdir /run/udev")
    command = " && ".join(setup) + ' && PATH="%s/bin:$PATH" exec sh "$0" "$1"' % fake
    result = run(["unshare", "--mount", "--propagation", "private", "sh", "-c", command, script, argument])
    if result.returncode != 0:
        fail("%s %s failed (%d): %s%s" % (os.path.basename(script), argument, result.returncode,
                                         result.stdout, result.stderr))
    try:
        with open(log) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def stage_scripts():
    if run(["unshare", "--mount", "true"]).returncode != 0:
        fail("unshare --mount is not available: the maintainer scripts cannot be run safely")
    control = tempfile.mkdtemp(prefix="control-", dir=WORK)
    checked(["dpkg-deb", "--control", deb(PROGRAM_PACKAGE), control], "dpkg-deb --control")
    reapplied = ["control --reload-rules",
                 "trigger --action=change /sys/class/hidraw/hidraw1",
                 "trigger --action=change /sys/class/hidraw/hidraw2"]
    cases = [
        ("postinst", "configure", True, reapplied),
        ("postinst", "configure", False, []),  # no udev daemon: nothing to tell
        ("postinst", "abort-upgrade", True, []),
        ("postrm", "remove", True, reapplied),
        ("postrm", "purge", True, reapplied),
        ("postrm", "upgrade", True, []),  # the new version's postinst reloads
    ]
    for script, argument, udev_running, wanted in cases:
        calls = run_script(os.path.join(control, script), argument, udev_running)
        if calls != wanted:
            fail("%s %s (udev %s) called udevadm %s, wanted %s" %
                 (script, argument, "running" if udev_running else "absent", calls, wanted))
    print("maintainer scripts: %d cases" % len(cases))


# ---- manual --------------------------------------------------------------------------------


def stage_manual():
    page = os.path.join(ROOT, "usr/share/man/man1/velmora-quillon.1.gz")
    with gzip.open(page, "rt") as f:
        source = f.read()
    env = dict(tool_env(), MANWIDTH="200", LC_ALL="C.UTF-8")
    rendered = checked(["man", "--warnings", "-E", "UTF-8", "-l", page], "man -l", env=env)
    if rendered.stderr.strip():
        fail("the manual page renders with warnings:\n" + rendered.stderr)
    text = re.sub(r".\x08", "", rendered.stdout).replace("\u2010", "-").replace("\u2212", "-")
    usage = checked([os.path.join(ROOT, PROGRAM_DIR, "velmora-quillon"), "--help"], "--help",
                    env=program_env()).stdout
    options = set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]+)", usage))
    settings = set(re.findall(r"^\s+([a-z_]+)=", usage, re.M))
    if len(options) < 6 or len(settings) < 5:
        fail("--help names too little to compare with: %s %s" % (options, settings))
    sections = {}
    for name in ("OPTIONS", "SETTINGS", "FILES", "ENVIRONMENT", "EXIT STATUS"):
        match = re.search(r"^%s\n(.*?)(?=^[A-Z][A-Z ]+\n|\Z)" % name, text, re.M | re.S)
        if not match:
            fail("the manual page has no section %s" % name)
        sections[name] = match.group(1)
    undocumented = [o for o in options if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(o), sections["OPTIONS"])]
    if undocumented:
        fail("options of --help missing from the manual's OPTIONS: %s" % undocumented)
    undocumented = [s for s in settings if not re.search(r"^\s+%s\b" % s, sections["SETTINGS"], re.M)]
    if undocumented:
        fail("settings of --help missing from the manual's SETTINGS: %s" % undocumented)
    for code in ("0", "1", "2"):
        if not re.search(r"^\s+%s\s" % code, sections["EXIT STATUS"], re.M):
            fail("exit code %s is not documented" % code)
    for variable in ("XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "VQ_BACKEND"):
        if variable not in sections["ENVIRONMENT"]:
            fail("%s is not documented" % variable)
    if "velmora-quillon " + VERSION not in source:
        fail("the manual page's title line does not carry the version " + VERSION)
    print("manual page: %d options and %d settings documented" % (len(options), len(settings)))


# ---- run -----------------------------------------------------------------------------------


def program_env(extra=None):
    env = tool_env()
    # A sanitized program accepts a preloaded library only with this option.
    asan = env.get("ASAN_OPTIONS", "")
    if "verify_asan_link_order" not in asan:
        env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
    env.update(extra or {})
    return env


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def pid_namespace_prefix():
    """unshare into a PID namespace of our own where possible: the program ends every monitor
    server of the user by name at start and end, and there it sees only its own."""
    # LeakSanitizer cannot stop the world of a threaded program in a PID namespace (it ends with a
    # fatal error at exit), so a leak-checked build runs the program as other tests do.
    if "address" in CONFIG["sanitize_flags"]:
        return []
    probe = run(["unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "true"])
    if probe.returncode != 0:
        return []
    # A shell is the namespace's first process and passes the program's exit status on.
    return ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "sh", "-c", '"$@"', "sh"]


def children(pid):
    found = []
    for task in glob.glob("/proc/%d/task/*/children" % pid):
        try:
            with open(task) as f:
                found += [int(p) for p in f.read().split()]
        except OSError:
            pass  # the thread ended meanwhile
    return found


def exe_of(pid):
    try:
        return os.path.realpath("/proc/%d/exe" % pid)
    except OSError:
        return None


def server_pids(server, map_name):
    """The monitor servers started from `server` for the block `map_name` (not zombies)."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or exe_of(int(entry)) != os.path.realpath(server):
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
            with open("/proc/%s/stat" % entry) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if state != "Z" and ("VQ_HARDWARE_MAP_NAME=" + map_name).encode() in environ:
            pids.append(int(entry))
    return pids


def stage_run():
    program = os.path.join(ROOT, "usr/bin/velmora-quillon")
    work = tempfile.mkdtemp(prefix="run-", dir=WORK)
    version = checked([program, "--version"], "--version", env=program_env())
    if version.stdout != VERSION + "\n":
        fail("--version printed %r" % version.stdout)
    rules = checked([program, "--print-udev-rules"], "--print-udev-rules", env=program_env())
    with open(os.path.join(ROOT, "usr/lib/udev/rules.d/70-velmora-quillon.rules")) as f:
        if rules.stdout != f.read():
            fail("--print-udev-rules differs from the installed rule:\n" + rules.stdout)

    sysfs = os.path.join(work, "sys", "class", "hwmon", "hwmon0")
    write(os.path.join(sysfs, "name"), "coretemp\n")
    write(os.path.join(sysfs, "temp1_input"), "52400\n")
    write(os.path.join(sysfs, "temp1_label"), "Package id 0\n")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    log = os.path.join(work, "reports.log")
    map_name = "vq_package_%d" % os.getpid()
    env = program_env({
        "LD_PRELOAD": CONFIG["virtual_cooler"],
        "VIRTUAL_COOLER": "count=1",
        "VIRTUAL_COOLER_LOG": log,
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_RUNTIME_DIR": runtime,
        "VQ_HARDWARE_MAP_NAME": map_name,
        "THERMWATCH_SYSFS": os.path.join(work, "sys"),
        "THERMWATCH_NVML": os.path.join(work, "no-nvml.so"),
    })
    prefix = pid_namespace_prefix()
    process = subprocess.Popen(prefix + [program, "--headless"], env=env, stderr=subprocess.PIPE, text=True)
    try:
        # 52.4 C on the cooler: the report 07 ff ff and the digits 0 5 2, then zeros.
        wanted = "07ffff000502" + "00" * 59
        deadline = time.time() + 30
        lines = []
        while time.time() < deadline:
            if process.poll() is not None:
                fail("the program ended early with %d:\n%s" % (process.returncode, process.stderr.read()))
            try:
                with open(log) as f:
                    lines = [line.split() for line in f.read().splitlines() if line.strip()]
            except FileNotFoundError:
                pass
            if any(len(line) == 2 and line[1] == wanted for line in lines):
                break
            time.sleep(0.2)
        else:
            fail("the cooler never showed 052; last reports: %s" % lines[-3:])

        # The program and its server are the extracted ones, with the extracted libraries.
        real_program = os.path.realpath(program)
        candidates = [process.pid]
        target = None
        while candidates and target is None:
            pid = candidates.pop(0)
            if exe_of(pid) == real_program:
                target = pid
            else:
                candidates += children(pid)
        if target is None:
            fail("the program's process is not found under %d" % process.pid)
        with open("/proc/%d/maps" % target) as f:
            maps = f.read()
        libraries = set(re.findall(r"(/\S*/libZelvo(?:Platform)?\.so\.%s\S*)" % SOVERSION, maps))
        if len(libraries) != 2 or not all(path.startswith(ROOT + "/") for path in libraries):
            fail("the program did not load the extracted libraries: %s" % libraries)
        # The program starts its server again if it stops delivering, so look for a while.
        server = os.path.join(ROOT, PROGRAM_DIR, "Senvara", "Thermwatch")
        deadline = time.time() + 10
        while not server_pids(server, map_name):
            if time.time() > deadline:
                fail("the extracted monitor server does not run for this program")
            time.sleep(0.2)

        os.kill(target, signal.SIGTERM)
        try:
            code = process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail("the program did not end on SIGTERM")
        if code != 0:
            fail("exit code %d after SIGTERM:\n%s" % (code, process.stderr.read()))
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        for pid in server_pids(os.path.join(ROOT, PROGRAM_DIR, "Senvara", "Thermwatch"), map_name):
            os.kill(pid, signal.SIGKILL)
        try:
            os.unlink("/dev/shm/" + map_name)
        except OSError:
            pass
    print("the extracted program ran headless and fed the virtual cooler")


# ---- gallery -------------------------------------------------------------------------------


def compile_flags():
    return CONFIG["sanitize_flags"].split()


def linked_from_root(binary, env=None):
    """The Zelvo libraries `binary` loads, as the dynamic loader resolves them."""
    listing = checked(["ldd", binary], "ldd", env=env or tool_env()).stdout
    found = dict(re.findall(r"(libZelvo\S*)\s+=>\s+(\S+)", listing))
    if set(found) != {"libZelvo.so.%s" % SOVERSION, "libZelvoPlatform.so.%s" % SOVERSION}:
        fail("%s links %s" % (binary, found))
    outside = {name: path for name, path in found.items() if not path.startswith(ROOT + "/")}
    if outside:
        fail("%s resolves Zelvo outside the extracted tree: %s" % (binary, outside))


def stage_gallery_cmake():
    build = tempfile.mkdtemp(prefix="gallery-cmake-", dir=WORK)
    flags = " ".join(compile_flags())
    configure = [CONFIG["cmake"], "-S", CONFIG["gallery"], "-B", build,
                 "-DCMAKE_PREFIX_PATH=" + os.path.join(ROOT, "usr"),
                 "-DCMAKE_CXX_COMPILER=" + CONFIG["cxx"],
                 "-DCMAKE_CXX_FLAGS=" + flags, "-DCMAKE_EXE_LINKER_FLAGS=" + flags,
                 "-DCMAKE_FIND_PACKAGE_NO_SYSTEM_PACKAGE_REGISTRY=ON"]
    if CONFIG["launcher"]:
        configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=" + CONFIG["launcher"])
    checked(configure, "configuring the gallery", env=tool_env())
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        cache = f.read()
    found = re.search(r"^Zelvo_DIR:PATH=(.*)$", cache, re.M)
    if not found or not os.path.realpath(found.group(1)).startswith(os.path.realpath(ROOT) + "/"):
        fail("find_package(Zelvo) did not find the extracted package: %s" % (found and found.group(1)))
    checked([CONFIG["cmake"], "--build", build, "-j2"], "building the gallery", env=tool_env())
    binary = os.path.join(build, "zelvo-gallery")
    linked_from_root(binary)
    skins = os.path.join(build, "skins", "theme1")
    pictures = sorted(os.listdir(skins)) if os.path.isdir(skins) else []
    if "button.png" not in pictures or "background.png" not in pictures:
        fail("zelvo_render_svg left no skins next to the gallery: %s" % pictures)
    print("gallery built with find_package(Zelvo): %d skin pictures" % len(pictures))


ZELVO_H_PROGRAM = r"""
#include <zelvo/zelvo.h>

#include <cstdio>

// A dialog class of one's own: it needs the whole class interface to be declared.
class Probe : public Zelvo::MDialog {};

int main() {
  Probe probe;
  std::printf("zelvo %d.%d.%d font %ls\n", ZELVO_VERSION_MAJOR, ZELVO_VERSION_MINOR, ZELVO_VERSION_PATCH,
              Zelvo::Manager::GetFontName().GetString());
  return 0;
}
"""


def stage_pkgconfig():
    build = tempfile.mkdtemp(prefix="gallery-pkgconfig-", dir=WORK)
    env = dict(tool_env(), PKG_CONFIG_PATH=os.path.join(ROOT, "usr", LIBDIR, "pkgconfig"))
    modversion = checked(["pkg-config", "--modversion", "zelvo"], "pkg-config --modversion", env=env).stdout.strip()
    if modversion != ".".join(VERSION.split(".")[:3]):
        fail("pkg-config says zelvo %s" % modversion)
    cflags = checked(["pkg-config", "--cflags", "zelvo"], "pkg-config --cflags", env=env).stdout.split()
    libs = checked(["pkg-config", "--libs", "zelvo"], "pkg-config --libs", env=env).stdout.split()
    if "-I%s/usr/include/zelvo" % ROOT not in ["-I" + os.path.normpath(flag[2:]) for flag in cflags if flag.startswith("-I")]:
        fail("pkg-config --cflags does not name the extracted headers: %s" % cflags)
    compiler = ([CONFIG["launcher"]] if CONFIG["launcher"] else []) + [CONFIG["cxx"]]

    gallery = os.path.join(build, "zelvo-gallery")
    sources = sorted(glob.glob(os.path.join(CONFIG["gallery"], "*.cpp")))
    checked(compiler + compile_flags() + cflags + sources + ["-o", gallery] + libs,
            "compiling the gallery with pkg-config", env=env)
    run_env = dict(program_env(), LD_LIBRARY_PATH=os.path.join(ROOT, "usr", LIBDIR))
    linked_from_root(gallery, run_env)

    probe_source = os.path.join(build, "probe.cpp")
    write(probe_source, ZELVO_H_PROGRAM)
    probe = os.path.join(build, "probe")
    checked(compiler + compile_flags() + cflags + [probe_source, "-o", probe] + libs,
            "compiling a program on <zelvo/zelvo.h>", env=env)
    result = checked([probe], "the program on <zelvo/zelvo.h>", env=run_env)
    if not result.stdout.startswith("zelvo %s font " % ".".join(VERSION.split(".")[:3])):
        fail("the program on <zelvo/zelvo.h> printed %r" % result.stdout)
    print("built with pkg-config: the gallery and a program on <zelvo/zelvo.h>: " + result.stdout.strip())


def readme_files(path, heading):
    """{file name: text} of the fenced blocks under `heading` whose first line names a file."""
    with open(path) as f:
        text = f.read()
    start = text.find("\n" + heading + "\n")
    if start < 0:
        fail("%s has no section %r" % (path, heading))
    following = re.search(r"^## ", text[start + len(heading) + 2:], re.M)
    section = text[start:start + len(heading) + 2 + following.start()] if following else text[start:]
    files = {}
    for block in re.findall(r"^```\w*\n(.*?)^```", section, re.M | re.S):
        first = block.split("\n", 1)[0]
        named = re.match(r"^(?:<!--|#|//)\s*([\w.-]+\.\w+)\s*(?:-->)?\s*$", first)
        if named:
            files[named.group(1)] = block
    return files


def stage_first_dialog():
    files = readme_files(os.path.join(CONFIG["source"], "toolkit", "README.md"), "## A first skinned dialog")
    if set(files) != {"CMakeLists.txt", "first_dialog.cpp", "button.svg", "background.svg"}:
        fail("the page's files are %s" % sorted(files))
    source = tempfile.mkdtemp(prefix="first-dialog-", dir=WORK)
    for name, text in files.items():
        write(os.path.join(source, name), text)
    build = os.path.join(source, "build")
    flags = " ".join(compile_flags())
    checked([CONFIG["cmake"], "-S", source, "-B", build, "-DCMAKE_PREFIX_PATH=" + os.path.join(ROOT, "usr"),
             "-DCMAKE_CXX_COMPILER=" + CONFIG["cxx"], "-DCMAKE_CXX_FLAGS=" + flags,
             "-DCMAKE_EXE_LINKER_FLAGS=" + flags] +
            (["-DCMAKE_CXX_COMPILER_LAUNCHER=" + CONFIG["launcher"]] if CONFIG["launcher"] else []),
            "configuring the first dialog", env=tool_env())
    checked([CONFIG["cmake"], "--build", build, "-j2"], "building the first dialog", env=tool_env())
    linked_from_root(os.path.join(build, "first-dialog"))
    for picture, size in (("button.png", (384, 32)), ("background.png", (300, 110))):
        with open(os.path.join(build, "skins", "theme1", picture), "rb") as f:
            header = f.read(24)
        if header[:8] != b"\x89PNG\r\n\x1a\n" or (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")) != size:
            fail("%s is not a %dx%d PNG" % ((picture,) + size))
    print("the first dialog's page builds as written")


def main():
    stages = {
        "first_dialog": stage_first_dialog, "scripts": stage_scripts,
        "build": stage_build, "files": stage_files, "lintian": stage_lintian, "manual": stage_manual,
        "run": stage_run, "gallery_cmake": stage_gallery_cmake, "pkgconfig": stage_pkgconfig,
    }
    if STAGE != "build" and not os.path.isdir(ROOT):
        fail("no extracted packages in %s: the stage 'build' did not run" % ROOT)
    stages[STAGE]()
    print("PASS " + STAGE)


if __name__ == "__main__":
    main()
