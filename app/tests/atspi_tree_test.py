#!/usr/bin/python3
# quotio and linkprobe as a screen reader sees them, through the real
# accessibility bus (AT-SPI) on a private desktop (atspi_session.py) with a
# window manager, keys typed through the X server's test extension:
# - every control is found by its Japanese name, and the line keeps its name
#   式 whatever it holds;
# - once typing settles, the formula's reading becomes the line's
#   description and a notification says it; after a failed evaluation the
#   reading keeps the expression;
# - Shift+F10 and the Menu key open the line's menu at its first item;
# - linkprobe announces a macro's result, without the line end's blanks.
#
# usage: atspi_tree_test.py QUOTIO LINKPROBE
# Without its tools: exit 77 (skipped), or a failure when CI is set.

import sys

from atspi_session import (LAUNCHER, Session, application, expect, key, named, require, typed,
                           until, walk)


class Events:
    """The AT-SPI events of some types, as they arrive (pump() delivers
    them): what a screen reader would be told."""

    def __init__(self, Atspi, GLib, types):
        self.seen = []
        self.context = GLib.MainContext.default()
        self.listener = Atspi.EventListener.new(self._on)
        for t in types:
            self.listener.register(t)

    def _on(self, event):
        try:
            source = event.source
            self.seen.append((event.type, event.detail1, source.get_name(), source.get_role_name(),
                              source))
        except Exception:  # the source may be gone already
            pass

    def pump(self):
        while self.context.iteration(False):
            pass

    def mark(self):
        return len(self.seen)

    def since(self, mark, type_prefix, role=None, name=None, detail=None):
        """The sources of the events of a type after mark (a state's events
        with detail 1 when it was set, 0 when it was cleared)."""
        return [s for t, d, n, r, s in self.seen[mark:] if t.startswith(type_prefix)
                and (role is None or r == role) and (name is None or n == name)
                and (detail is None or d == detail)]


def main():
    quotio, linkprobe = sys.argv[1], sys.argv[2]
    require(tools=[("Xvfb", "xvfb"), ("dbus-daemon", "dbus-daemon"), ("openbox", "openbox"),
                   ("xdotool", "xdotool")],
            paths=[(LAUNCHER, "at-spi2-core")],
            modules=[("pyatspi", "python3-pyatspi")])
    with Session(window_manager=True) as session:
        import pyatspi  # reads the bus addresses now, so only once they run
        from gi.repository import Atspi, GLib
        events = Events(Atspi, GLib, ["object:property-change:accessible-description",
                                      "object:state-changed:showing", "object:state-changed:focused"])
        check_quotio(pyatspi, session, events, session.copy(quotio))
        check_linkprobe(pyatspi, session, events, linkprobe)
    print("OK")


def started(pyatspi, session, events, program, name, button_names):
    """Starts a program; its application on the bus and its buttons by
    name, which must be those given."""
    session.start([program], session.app_env())
    app = until(name + " on the accessibility bus", lambda: application(pyatspi, name),
                pump=events.pump)
    buttons = until(name + "'s buttons", lambda: named(app, "push button")
                    if len(named(app, "push button")) >= len(button_names) else None)
    for button in button_names:
        expect(button in buttons, "no button %r in %r" % (button, sorted(buttons)))
    return app, buttons


def check_quotio(pyatspi, session, events, quotio):
    app, buttons = started(pyatspi, session, events, quotio, "quotio",
                           ("全消去", "小数に直す", "ヘルプ", "帯分数に直す"))
    combos = named(app, "combo box")
    expect("式" in combos, "no combo box named 式 in %r" % sorted(combos))
    combo = combos["式"]
    formula = [n for n in walk(app) if n.name == "数式"]
    expect(len(formula) == 1, "formula display named 数式: %r" % formula)
    formula = formula[0]
    expect(formula.description == "", "formula reads %r before any input" % formula.description)
    help_text = combo.description
    expect(help_text != "", "the combo box has no description before input")

    # The line inside the combo box: the text a screen reader reads and sets.
    line = [n for n in walk(combo) if n.getRoleName() == "text"]
    expect(len(line) == 1, "one edit line in the combo box: %r" % line)
    line = line[0]
    expect(line.name == "式", "the edit line is named %r" % line.name)
    text = lambda: line.queryText().getText(0, -1)

    # Text set through the accessibility interface changes the line as
    # typing does. The combo box keeps its name; once the line is still, the
    # reading is its description and a notification says it.
    mark = events.mark()
    line.queryEditableText().setTextContents("1/2+1/3")
    until("the line to hold the text set", lambda: text() == "1/2+1/3")
    until("the formula to follow the text set", lambda: formula.description == "1/2+1/3")
    reading = "数式 2分の1 たす 3分の1"
    until("the line's description to be the reading",
          lambda: combo.description == reading and line.description == reading, pump=events.pump)
    expect(combo.name == "式", "the combo box holding text is named %r" % combo.name)
    until("a description change of the combo box (focus on it)",
          lambda: events.since(mark, "object:property-change:accessible-description", "combo box", "式"),
          pump=events.pump)
    until("the reading announced", lambda: announced(events, mark, reading), pump=events.pump)

    # From the keyboard: Enter evaluates; the result's reading is announced.
    until("the line to have the focus", lambda: combo.getState().contains(pyatspi.STATE_FOCUSED),
          pump=events.pump)
    mark = events.mark()
    key(session, "Return")
    until("the result in the line", lambda: text() == "5/6")
    until("the result's reading announced", lambda: announced(events, mark, "数式 6分の5"),
          pump=events.pump)
    expect(combo.name == "式" and combo.description == "数式 6分の5",
           "after Enter the combo box is %r, %r" % (combo.name, combo.description))

    # A failed evaluation: the line shows the message, the reading keeps the
    # expression as typed.
    key(session, "ctrl+a")
    typed(session, "1/0")
    key(session, "Return")
    until("the message in the line", lambda: text() == "0で割ろうとした")
    until("the reading of the expression", lambda: combo.description == "数式 0分の1",
          pump=events.pump)

    # Shift+F10 and the Menu key open the line's menu with its first item
    # selected; Escape gives the focus back to the line.
    for keys in (["shift+F10"], ["Menu"]):
        mark = events.mark()
        key(session, *keys)
        item = until("%s: the menu's first item focused" % keys, lambda: [
            s for s in events.since(mark, "object:state-changed:focused", "menu item", detail=1)
            if s.get_name().startswith("切り取り")], pump=events.pump)[0]
        menu = item.parent
        key(session, "Escape")
        until("the menu closed after %s" % keys,
              lambda: not menu.getState().contains(pyatspi.STATE_SHOWING), pump=events.pump)

    # Pressing 全消去 through its action clears the line and the formula.
    buttons["全消去"].queryAction().doAction(0)
    until("the formula to read 0 after 全消去", lambda: formula.description == "0")
    expect(text() == "0", "the line after 全消去")
    expect(line.name == "式" and combo.name == "式", "the line holding text is named %r, %r"
           % (line.name, combo.name))


def announced(events, mark, words):
    """Whether a notification saying words came up after mark."""
    return [s for s in events.since(mark, "object:state-changed:showing", detail=1)
            if s.get_role_name() == "notification" and s.get_name() == words]


def check_linkprobe(pyatspi, session, events, linkprobe):
    # On the same bus: it reaches the quotio already running.
    probe, buttons = started(pyatspi, session, events, linkprobe, "linkprobe",
                             ("計算 (calc を実行)", "書込み (式を項目へ)", "帯分数風 (tai を実行)",
                              "小数 (frac を実行)"))
    texts = named(probe, "text")
    for name in ("式と結果", "サーバーを起動するコマンド", "サービス名", "トピック名", "項目名"):
        expect(name in texts, "no edit box %r in %r" % (name, sorted(texts)))
    until("linkprobe connected", lambda: any(n.name == "connected" for n in walk(probe)))

    # Write an expression, then run calc with the focus on its button: the
    # result is announced without the blanks of the item's line end.
    edit = texts["式と結果"]
    edit.queryEditableText().setTextContents("7/2")
    buttons["書込み (式を項目へ)"].queryAction().doAction(0)
    until("the written text advised back", lambda: edit.queryText().getText(0, -1) == "7/2  ")
    calc = buttons["帯分数風 (tai を実行)"]
    calc.queryComponent().grabFocus()
    until("the focus on 帯分数風", lambda: calc.getState().contains(pyatspi.STATE_FOCUSED),
          pump=events.pump)
    mark = events.mark()
    calc.queryAction().doAction(0)
    until("the result in the edit box", lambda: edit.queryText().getText(0, -1) == "3+1/2  ")
    until("the result announced", lambda: announced(events, mark, "結果 3+1/2"), pump=events.pump)
    expect(calc.getState().contains(pyatspi.STATE_FOCUSED), "the focus left the button")


if __name__ == "__main__":
    main()
