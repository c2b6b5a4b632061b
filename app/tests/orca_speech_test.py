#!/usr/bin/python3
# quotio with Orca itself: Debian's screen reader runs on the test's private
# desktop (atspi_session.py) and writes what it speaks into its debug output
# (--debug-file; "SPEECH OUTPUT: '...'" lines); keys are typed through the X
# server. Through typing an expression, Enter, the focus coming back to the
# line after a result, "where am I" and pressing a button, the test reads
# what a user would hear: the line named 式 whatever it holds, and the
# typeset formula read aloud.
#
# Then linkprobe, on the same quotio: after a macro run from its button, the
# result is said while the focus stays there, without the item's line end.
#
# usage: orca_speech_test.py QUOTIO LINKPROBE
# Without its tools: exit 77 (skipped), or a failure when CI is set.

import os
import re
import subprocess
import sys
import threading

from atspi_session import LAUNCHER, Session, application, expect, key, require, typed, until

# "SPEECH OUTPUT: 'words'{voice}", "... 'words' {voice}" or "... 'words'[{voice}]".
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s?[\[{]")


class Speech:
    """What Orca says, from its debug output. Orca writes it to a file of
    its own, held in a buffer until much more follows; so its "file" is the
    terminal it runs in (/dev/stdout on a pseudo-terminal), which it writes
    line by line, and a thread here reads the other side."""

    def __init__(self):
        self.master, self.terminal = os.openpty()
        self.said = []
        self.pump = None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the terminal's other side has closed
                return
            if not chunk:
                return
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                m = SPOKEN.search(line.decode("utf-8", "replace"))
                if m:
                    self.said.append(m.group(1))

    def mark(self):
        return len(self.said)

    def since(self, mark):
        return self.said[mark:]

    def wait_for(self, what, mark, words):
        """Waits until Orca has said words (in one utterance) after mark."""
        try:
            return until("Orca to say %r (%s)" % (words, what),
                         lambda: [s for s in self.since(mark) if words in s], deadline=60,
                         pump=self.pump)
        except AssertionError:
            print("Orca said since: %r" % self.since(mark))
            raise


def main():
    quotio, linkprobe = sys.argv[1], sys.argv[2]
    require(tools=[("Xvfb", "xvfb"), ("dbus-daemon", "dbus-daemon"), ("openbox", "openbox"),
                   ("xdotool", "xdotool"), ("orca", "orca")],
            paths=[(LAUNCHER, "at-spi2-core")],
            modules=[("pyatspi", "python3-pyatspi")])
    with Session(window_manager=True) as session:
        import pyatspi  # reads the bus addresses now, so only once they run
        speech = Speech()
        # No speech server: Orca logs what it says all the same. Its client
        # would start one (which waits for a sound device): the start command
        # fails at once, and the address is in the test's folder, so no
        # server of the machine is reached.
        orca_env = dict(session.env, SPEECHD_CMD="/bin/false",
                        SPEECHD_ADDRESS="unix_socket:" + os.path.join(session.dir, "speechd.sock"))
        session.start(["orca", "--replace", "-u", os.path.join(session.dir, "orca-prefs"),
                       "--debug-file", "/dev/stdout"], orca_env, stdout=speech.terminal,
                      stderr=subprocess.DEVNULL)
        # The test is a client of the accessibility bus too: it answers what
        # Orca and the registry ask of it while it waits.
        from gi.repository import GLib
        context = GLib.MainContext.default()
        speech.pump = lambda: [None for _ in iter(lambda: context.iteration(False), False)]
        until("Orca on the accessibility bus", lambda: application(pyatspi, "orca"),
              deadline=120, pump=speech.pump)
        # Orca says that it is on (in the locale's words) once it listens.
        until("Orca to start speaking", lambda: speech.said, deadline=120, pump=speech.pump)
        run(session, speech, session.copy(quotio))
        run_linkprobe(session, speech, linkprobe)
    print("OK")


def started_and_typed(session, speech, program, line_name, text):
    """Starts a program whose window comes up with the focus on a line Orca
    names, and types text into it."""
    mark = speech.mark()
    session.start([program], session.app_env())
    speech.wait_for("the focus on the line at the start", mark, line_name)
    mark = speech.mark()
    typed(session, text)
    return mark


def run(session, speech, quotio):
    # Typing an expression: once it settles, the formula is read aloud.
    mark = started_and_typed(session, speech, quotio, "式", "1/2+1/3")
    speech.wait_for("the formula after typing", mark, "数式 2分の1 たす 3分の1")

    # Enter: the result, and the formula it makes.
    mark = speech.mark()
    key(session, "Return")
    speech.wait_for("the result", mark, "5/6")
    speech.wait_for("the result's formula", mark, "数式 6分の5")

    # The focus leaves the line and comes back to it after a result: the
    # line is still 式 (not named by the result it holds), and the formula is
    # read with it, as the line's description.
    mark = speech.mark()
    key(session, "Tab")
    speech.wait_for("the focus on 全消去", mark, "全消去")
    mark = speech.mark()
    key(session, "shift+Tab")
    speech.wait_for("the focus back on the line", mark, "数式 6分の5")
    back = speech.since(mark)
    expect(any(s.startswith("式") for s in back), "the line is not named 式: %r" % back)
    expect(not any(s.startswith("5/6 ") for s in back), "the line is named by its text: %r" % back)

    # On demand: Orca's "where am I" (Enter on the keypad) reads the formula.
    mark = speech.mark()
    key(session, "KP_Enter")
    speech.wait_for("where am I on the line", mark, "数式 6分の5")

    # Pressing a button (全消去, Tab then Space): the focus goes back to the
    # line, and the new formula is read.
    key(session, "Tab")
    mark = speech.mark()
    key(session, "space")
    speech.wait_for("the formula after 全消去", mark, "数式 0")



def run_linkprobe(session, speech, linkprobe):
    # It comes up connected, with the focus on its expression's box.
    mark = started_and_typed(session, speech, linkprobe, "式と結果", "7/2")
    key(session, "Return")  # writes it into the item
    speech.wait_for("the written text advised back", mark, "7/2")
    # Tab to 帯分数風 (past 計算 and 書込み), and press it.
    key(session, "Tab", "Tab", "Tab")
    speech.wait_for("the focus on 帯分数風", mark, "帯分数風 (tai を実行)")
    mark = speech.mark()
    key(session, "space")
    said = speech.wait_for("the macro's result", mark, "結果 3+1/2")
    expect(all(s.rstrip(".").endswith("3+1/2") for s in said), "the line end is said: %r" % said)


if __name__ == "__main__":
    main()
