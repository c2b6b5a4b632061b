#!/usr/bin/python3
# quotio and linkprobe as a screen reader sees them: through the real
# accessibility bus (AT-SPI), on a private session bus, a private X server and
# a private accessibility bus, so that nothing of the machine's own desktop is
# reached. Finds each window's controls by their Japanese names, and in
# quotio sets the line's text and presses a button, then reads the formula's
# description as it follows.
#
# usage: atspi_tree_test.py QUOTIO LINKPROBE
# Exits 77 (skipped) when a tool it needs is not installed.

import ctypes
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
DEADLINE = 30  # seconds for each thing awaited; a loaded machine is slow


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def until(what, probe):
    """Polls probe() until it gives something true; fails at the deadline."""
    end = time.monotonic() + DEADLINE
    last = None
    while True:
        try:
            last = probe()
        except Exception as error:  # the tree may change under the walk
            last = error
        if last and not isinstance(last, Exception):
            return last
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))
        time.sleep(0.05)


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


def main():
    quotio, linkprobe = sys.argv[1], sys.argv[2]
    launcher = "/usr/libexec/at-spi-bus-launcher"
    for tool in ("Xvfb", "dbus-daemon"):
        if not shutil.which(tool):
            skip(tool + " is not installed (xvfb, dbus-daemon)")
    if not os.access(launcher, os.X_OK):
        skip(launcher + " is not installed (at-spi2-core)")
    # Only whether the bindings are there: pyatspi reads the bus addresses
    # when it is imported, so it is imported once the buses run.
    if importlib.util.find_spec("pyatspi") is None:
        skip("the AT-SPI bindings are not installed (python3-pyatspi)")

    # A stop by signal (timeout's SIGTERM, a hang-up, Ctrl-C) unwinds through
    # the finally below, so the processes end and the folder goes.
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(sig, lambda signum, frame: sys.exit(128 + signum))
    runtime = tempfile.TemporaryDirectory(prefix="quotio-atspi-")
    # quotio runs as a copy in the test's folder: it writes its settings
    # beside itself, which would be the build tree for the built program.
    quotio_copy = os.path.join(runtime.name, "quotio")
    shutil.copy(quotio, quotio_copy)
    # The whole environment of every process, none of the caller's desktop:
    # the windows' Japanese names in a Japanese locale, HOME and the XDG
    # folders in the test's own folder; the display and the buses follow.
    env = {"PATH": os.environ.get("PATH", "/usr/sbin:/usr/bin:/sbin:/bin"),
           "LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8",
           "HOME": runtime.name, "XDG_RUNTIME_DIR": runtime.name,
           "XDG_CONFIG_HOME": os.path.join(runtime.name, "config"),
           "XDG_DATA_HOME": os.path.join(runtime.name, "data"),
           "XDG_CACHE_HOME": os.path.join(runtime.name, "cache"),
           "XDG_STATE_HOME": os.path.join(runtime.name, "state")}
    env.update({k: v for k, v in os.environ.items() if k in ("TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS")})
    processes = Processes()
    try:
        x = processes.start(["Xvfb", "-displayfd", "1", "-nolisten", "tcp",
                             "-screen", "0", "1024x768x24"], env, stdout=subprocess.PIPE)
        env["DISPLAY"] = ":" + first_line(x)
        bus = processes.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--address=unix:tmpdir=" + runtime.name, "--print-address=1"],
                              env, stdout=subprocess.PIPE)
        env["DBUS_SESSION_BUS_ADDRESS"] = first_line(bus)
        # The launcher starts the accessibility bus and publishes its address
        # on the session bus and on the X server's root window.
        processes.start([launcher, "--launch-immediately"], env)
        os.environ.clear()
        os.environ.update(env)
        import pyatspi  # reads the bus addresses now, so only after the above
        run(pyatspi, processes, env, quotio_copy, linkprobe)
    finally:
        processes.stop_all()
        runtime.cleanup()
    print("OK")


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


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def run(pyatspi, processes, env, quotio, linkprobe):
    app_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    processes.start([quotio], app_env)
    app = until("quotio on the accessibility bus", lambda: application(pyatspi, "quotio"))

    buttons = until("quotio's buttons", lambda: named(app, "push button")
                    if len(named(app, "push button")) >= 4 else None)
    for name in ("全消去", "小数に直す", "ヘルプ", "帯分数に直す"):
        expect(name in buttons, "no button %r in %r" % (name, sorted(buttons)))
    combo = named(app, "combo box")
    expect("式" in combo, "no combo box named 式 in %r" % sorted(combo))
    formula = [n for n in walk(app) if n.name == "数式"]
    expect(len(formula) == 1, "formula display named 数式: %r" % formula)
    formula = formula[0]
    expect(formula.description == "", "formula reads %r before any input" % formula.description)

    # The line inside the combo box: the text a screen reader reads and sets.
    # Text set this way changes the line as typing does: the formula's
    # reading follows it.
    line = [n for n in walk(combo["式"]) if n.getRoleName() == "text"]
    expect(len(line) == 1, "one edit line in the combo box: %r" % line)
    expect(line[0].name == "式", "the edit line is named %r" % line[0].name)
    editable = line[0].queryEditableText()
    editable.setTextContents("1/2+1/3")
    until("the line to hold the text set",
          lambda: line[0].queryText().getText(0, -1) == "1/2+1/3")
    until("the formula to read the text set", lambda: formula.description == "1/2+1/3")
    # The combo box keeps its description while Qt names it by its text.
    expect(combo["式"].description != "", "the combo box has no description")
    # Pressing 全消去 through its action clears the line and the formula.
    action = buttons["全消去"].queryAction()
    action.doAction(0)
    until("the formula to read 0 after 全消去", lambda: formula.description == "0")
    expect(line[0].queryText().getText(0, -1) == "0", "the line after 全消去")
    expect(line[0].name == "式", "the edit line holding text is named %r" % line[0].name)

    # linkprobe, on the same bus (it reaches the quotio already running).
    processes.start([linkprobe], app_env)
    probe = until("linkprobe on the accessibility bus", lambda: application(pyatspi, "linkprobe"))
    probe_buttons = until("linkprobe's buttons", lambda: named(probe, "push button")
                          if len(named(probe, "push button")) >= 4 else None)
    for name in ("計算 (calc を実行)", "書込み (式を項目へ)", "帯分数風 (tai を実行)",
                 "小数 (frac を実行)"):
        expect(name in probe_buttons, "no button %r in %r" % (name, sorted(probe_buttons)))
    texts = named(probe, "text")
    for name in ("式と結果", "サーバーを起動するコマンド", "サービス名", "トピック名", "項目名"):
        expect(name in texts, "no edit box %r in %r" % (name, sorted(texts)))


if __name__ == "__main__":
    main()
