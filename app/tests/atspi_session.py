# A private desktop for the tests that read the windows as a screen reader
# does: an X server, a window manager, a session bus and the accessibility
# bus, all started here and ended with the test, so that nothing of the
# machine's own desktop is reached. The test's processes run in a temporary
# folder that is their HOME and XDG folders, under the Japanese locale.

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
DEADLINE = 30  # seconds for each thing awaited; a loaded machine is slow
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def missing(reason):
    """A tool is not installed: a failure under CI, a skip elsewhere."""
    if os.environ.get("CI", "").lower() in ("1", "true", "yes"):
        print("FAIL: " + reason + " (CI must have every test tool)")
        sys.exit(1)
    print("SKIP: " + reason)
    sys.exit(SKIP)


LOCALE = "ja_JP.UTF-8"  # the windows' language; the names compared are Japanese


def require(tools, paths=(), modules=()):
    import importlib.util
    import locale
    try:
        locale.setlocale(locale.LC_ALL, LOCALE)
        locale.setlocale(locale.LC_ALL, "C")
    except locale.Error:
        missing("the locale %s is not generated (locales)" % LOCALE)
    for tool, package in tools:
        if not shutil.which(tool):
            missing("%s is not installed (%s)" % (tool, package))
    for path, package in paths:
        if not os.access(path, os.X_OK):
            missing("%s is not installed (%s)" % (path, package))
    # Only whether the modules are there: pyatspi reads the bus addresses
    # when it is imported, so it is imported once the buses run.
    for module, package in modules:
        if importlib.util.find_spec(module) is None:
            missing("the Python module %s is not installed (%s)" % (module, package))


def until(what, probe, deadline=DEADLINE, pump=None):
    """Polls probe() until it gives something true; fails at the deadline.
    pump, when given, runs between polls (to deliver events)."""
    end = time.monotonic() + deadline
    last = None
    while True:
        if pump:
            pump()
        try:
            last = probe()
        except Exception as error:  # the tree may change under the walk
            last = error
        if last and not isinstance(last, Exception):
            return last
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))
        time.sleep(0.05)


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def end_with_parent():
    """In the child: SIGTERM when the test dies unawares (killed at a timeout)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Processes:
    """Every process the test starts, each in a process group of its own so
    that what it spawns (the accessibility bus's daemon, the registry) ends
    with it."""

    def __init__(self):
        self.started = []

    def start(self, argv, env, **kwargs):
        p = subprocess.Popen(argv, env=env, start_new_session=True, preexec_fn=end_with_parent,
                             **kwargs)
        self.started.append(p)
        return p

    def stop_all(self):
        for p in reversed(self.started):
            for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
                try:
                    os.killpg(p.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    p.wait(wait)
                    # The group may outlive its leader: end the rest too.
                    os.killpg(p.pid, signal.SIGKILL)
                except (subprocess.TimeoutExpired, ProcessLookupError):
                    pass


def first_line(p):
    line = p.stdout.readline().decode().strip()
    if not line:
        raise AssertionError("%s printed no address" % p.args[0])
    return line


class Session:
    """The private desktop. Use as a context manager; env is what every
    process of the test runs with, apps() adds what the Qt programs need."""

    def __init__(self, window_manager=False):
        self.window_manager = window_manager

    def __enter__(self):
        # A stop by signal (timeout's SIGTERM, a hang-up, Ctrl-C) unwinds
        # through __exit__, so the processes end and the folder goes.
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            signal.signal(sig, lambda signum, frame: sys.exit(128 + signum))
        self.runtime = tempfile.TemporaryDirectory(prefix="quotio-atspi-")
        self.dir = self.runtime.name
        os.chmod(self.dir, 0o700)
        self.processes = Processes()
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "LANG": LOCALE, "LC_ALL": LOCALE,
               "HOME": self.dir, "XDG_RUNTIME_DIR": self.dir,
               "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
               "XDG_DATA_HOME": os.path.join(self.dir, "data"),
               "XDG_CACHE_HOME": os.path.join(self.dir, "cache"),
               "XDG_STATE_HOME": os.path.join(self.dir, "state")}
        env.update({k: v for k, v in os.environ.items()
                    if k in ("CI", "TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS")})
        self.env = env
        try:
            x = self.start(["Xvfb", "-displayfd", "1", "-nolisten", "tcp",
                            "-screen", "0", "1024x768x24"], stdout=subprocess.PIPE)
            env["DISPLAY"] = ":" + first_line(x)
            bus = self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                              "--address=unix:tmpdir=" + self.dir, "--print-address=1"],
                             stdout=subprocess.PIPE)
            env["DBUS_SESSION_BUS_ADDRESS"] = first_line(bus)
            # The launcher starts the accessibility bus and publishes its
            # address on the session bus and on the X server's root window.
            self.start([LAUNCHER, "--launch-immediately"])
            if self.window_manager:
                # A manager gives the window the keyboard focus as it maps;
                # it manages the screen once it has set the current desktop.
                manager = [self.start(["openbox", "--sm-disable"])]

                def managing():
                    # A manager that could not open the display (seen once on
                    # a loaded machine, the server up) is started again.
                    if manager[0].poll() is not None:
                        manager[0] = self.start(["openbox", "--sm-disable"])
                    return subprocess.run(["xdotool", "get_desktop"], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL).returncode == 0
                until("the window manager on " + env["DISPLAY"], managing)
            os.environ.clear()
            os.environ.update(env)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self.processes.stop_all()
        self.runtime.cleanup()
        return False

    def start(self, argv, env=None, **kwargs):
        return self.processes.start(argv, self.env if env is None else env, **kwargs)

    def app_env(self):
        return dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")

    def copy(self, program):
        """A copy of the program in the test's folder: quotio writes its
        settings beside itself, which would be the build tree."""
        copy = os.path.join(self.dir, os.path.basename(program))
        shutil.copy(program, copy)
        # The window's part it loads, and its catalogs, beside it as in a
        # portable copy.
        folder = os.path.dirname(os.path.realpath(program))
        part = os.path.join(folder, "quotio-window.so")
        if os.path.exists(part):
            shutil.copy(part, self.dir)
        catalogs = os.path.join(os.path.dirname(folder), "share", "locale")
        if os.path.isdir(catalogs) and not os.path.exists(os.path.join(self.dir, "locale")):
            os.symlink(catalogs, os.path.join(self.dir, "locale"))
        return copy


def key(session, *keys):
    """Keys pressed as a user presses them (through the X server)."""
    subprocess.run(["xdotool", "key", "--delay", "100"] + list(keys), env=session.env, check=True)


def typed(session, text):
    subprocess.run(["xdotool", "type", "--delay", "100", text], env=session.env, check=True)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def application(pyatspi, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def named(app, role_name):
    """The app's accessible objects by name, for the given role."""
    return {n.name: n for n in walk(app) if n.getRoleName() == role_name}
