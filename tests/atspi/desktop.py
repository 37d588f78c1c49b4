"""A private desktop for reading the program through the accessibility bus.

It starts, each a process of its own: an X server (Xvfb), a session D-Bus, and the
AT-SPI bus launcher, which starts the accessibility bus and its registry with
screen reading switched on, as a desktop does when a screen reader runs. The
program under test is then started on Qt's xcb platform against them.

Nothing outside is touched: the X display is one Xvfb picked itself, the buses
listen in a folder of their own, and every process started here, with whatever
it started in turn, is ended by its id when the desktop is closed. The desktop
makes itself the reaper of its orphans, so that a bus daemon whose parent ended
first is still found and ended.
"""

import ctypes
import select
import os
import shutil
import signal
import subprocess
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class DesktopError(RuntimeError):
    pass


def _children_of(pid):
    """The ids of the living processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def _descendants_of(pid):
    found = []
    waiting = [pid]
    while waiting:
        for child in _children_of(waiting.pop()):
            found.append(child)
            waiting.append(child)
    return found


def _read_line(fd, deadline, what):
    """One line written on pipe `fd` before `deadline`."""
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            raise DesktopError(f"{what} did not start in time")
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 256)
        if not chunk:
            raise DesktopError(f"{what} ended before it was ready")
        data += chunk
    return data.decode().strip()


class Desktop:
    """Xvfb, a session bus and the accessibility bus; a context manager."""

    def __init__(self, screen="1280x1024x24", start_timeout=30):
        self.screen = screen
        self.start_timeout = start_timeout
        self.folder = None
        self.env = None
        self._processes = []

    # ---- starting ------------------------------------------------------------

    def __enter__(self):
        try:
            libc = ctypes.CDLL(None, use_errno=True)
            libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
            self.folder = tempfile.mkdtemp(prefix="orvel-atspi-")
            runtime = os.path.join(self.folder, "run")
            home = os.path.join(self.folder, "home")
            services = os.path.join(self.folder, "services")
            for folder in (runtime, home, services):
                os.mkdir(folder, 0o700)
            self.env = {
                "PATH": "/usr/bin:/bin",
                "HOME": home,
                "XDG_RUNTIME_DIR": runtime,
                "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                "GSETTINGS_BACKEND": "memory",
                "LANG": "C.UTF-8",
            }
            self._start_x()
            self._start_session_bus(services)
            self._start_accessibility_bus()
        except BaseException:
            self.close()
            raise
        return self

    def _spawn(self, argv, **kwargs):
        process = subprocess.Popen(
            argv,
            env=kwargs.pop("env", self.env),
            stdin=subprocess.DEVNULL,
            stdout=kwargs.pop("stdout", subprocess.DEVNULL),
            stderr=kwargs.pop("stderr", subprocess.DEVNULL),
            **kwargs,
        )
        self._processes.append(process)
        return process

    def _start_x(self):
        read_end, write_end = os.pipe()
        try:
            self._spawn(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,),
            )
            os.close(write_end)
            write_end = -1
            display = _read_line(read_end, time.monotonic() + self.start_timeout, "Xvfb")
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.env["DISPLAY"] = ":" + display

    def _start_session_bus(self, services):
        config = os.path.join(self.folder, "session.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write(SESSION_BUS_CONFIG.format(folder=self.folder, services=services))
        read_end, write_end = os.pipe()
        try:
            self._spawn(
                ["dbus-daemon", "--nofork", "--config-file", config,
                 "--print-address", str(write_end)],
                pass_fds=(write_end,),
            )
            os.close(write_end)
            write_end = -1
            address = _read_line(read_end, time.monotonic() + self.start_timeout,
                                 "the session bus")
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        self._spawn([BUS_LAUNCHER, "--launch-immediately", "--a11y=1", "--screen-reader=1"])
        deadline = time.monotonic() + self.start_timeout
        while self.accessibility_bus_address() is None:
            if time.monotonic() > deadline:
                raise DesktopError("the accessibility bus did not start in time")
            time.sleep(0.1)

    def accessibility_bus_address(self):
        """The accessibility bus's address, once its launcher answers."""
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--reply-timeout=2000",
             "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, capture_output=True, text=True, timeout=10, check=False,
        )
        address = result.stdout.strip()
        return address if result.returncode == 0 and address else None

    def start(self, argv, env=None, cwd=None, log=None):
        """Starts a program on this desktop; it is ended with the desktop."""
        return self._spawn(
            argv,
            env={**self.env, **(env or {})},
            cwd=cwd or self.folder,
            stdout=log or subprocess.DEVNULL,
            stderr=subprocess.STDOUT if log else subprocess.DEVNULL,
        )

    # ---- ending --------------------------------------------------------------

    def end(self, process, timeout=10):
        """Ends `process` and whatever it started, by their ids."""
        self._end_all([process.pid] + _descendants_of(process.pid), timeout)
        process.poll()

    def close(self):
        pids = []
        for process in reversed(self._processes):
            if process.poll() is None:
                pids.append(process.pid)
        # With the parents, their children, and the orphans reparented to us.
        pids += [pid for pid in _descendants_of(os.getpid()) if pid not in pids]
        self._end_all(pids, timeout=10)
        for process in self._processes:
            try:
                process.wait(timeout=1)
            except subprocess.TimeoutExpired:
                pass
        self._processes = []
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def _end_all(self, pids, timeout):
        own = {process.pid for process in self._processes}
        for sig in (signal.SIGTERM, signal.SIGKILL):
            living = []
            for pid in pids:
                try:
                    os.kill(pid, sig)
                    living.append(pid)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + timeout
            while living and time.monotonic() < deadline:
                living = [pid for pid in living if _alive(pid, reap=pid not in own)]
                if living:
                    time.sleep(0.05)
            if not living:
                return
            pids = living

    def __exit__(self, *exc):
        self.close()
        return False


def _alive(pid, reap):
    """Whether `pid` still runs. An ended process that is ours to reap (a child
    that is not a Popen of ours: an orphan handed to us) is reaped, so that no
    zombie outlives the desktop."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    if state != "Z":
        return True
    if reap:
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass
    return False
