#!/usr/bin/env python3
"""Reads the running program through the accessibility bus, as a screen reader does, and does the
whole job through it alone: fills the field, presses the button by its action, reads the result
window and the error report and closes them, maximises and restores, and closes the program.

usage: accessibility_bus.py <pid of depositor-check>"""
import sys
import time

import pyatspi
from gi.repository import GLib

CAPTION = "رقم کنترلي شناسه واريز کننده"
LABEL = "شناسه واريز کننده"
BUTTON = "رقم کنترلي"
OK = "تائيد"
TITLE_BUTTONS = ["منوي پنجره", "بستن", "بزرگ کردن", "کوچک کردن"]
RESTORE = "بازگرداني"
WINDOW_MENU = [RESTORE, "انتقال", "اندازه", "کوچک کردن", "بزرگ کردن", "بستن"]

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(what, probe, seconds=20):
    """Polls `probe` until it gives something true, for at most `seconds`; fails with `what`."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = probe()
        except Exception:  # the tree changes under us while windows come and go
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            print("FAIL " + what + ": not within %d s" % seconds, flush=True)
            dump()
            sys.exit(1)
        time.sleep(0.05)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def descendants(node):
    out = []
    for child in node:
        if child is not None:
            out.append(child)
            out.extend(descendants(child))
    return out


def role(node):
    return node.getRoleName()


def states(node):
    s = node.getState()
    return {pyatspi.stateToString(x).replace(" ", "-") for x in s.getStates()}


def find(node, role_name, name=None):
    for d in descendants(node):
        if role(d) == role_name and (name is None or d.name == name):
            return d
    return None


def windows(app, role_name):
    return [w for w in app if w is not None and role(w) == role_name and "visible" in states(w)]


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(len(names) > 0 and names[0] in ("Press", "press", "click"),
          "%s '%s': its first action presses it (%s)" % (role(node), node.name, names))
    action.doAction(0)


def dump():
    app = application(PID)
    if app is None:
        print("  (the program is not on the bus)")
        return

    def show(node, depth):
        print("  " * depth + "%s '%s' %s" % (role(node), node.name, sorted(states(node))))
        for c in node:
            if c is not None:
                show(c, depth + 1)
    show(app, 1)


PID = int(sys.argv[1])

app = wait_for("the program on the accessibility bus", lambda: application(PID))
main = wait_for("a frame named by the caption",
                lambda: next((w for w in windows(app, "frame") if w.name == CAPTION), None))
check(True, "the main window is a frame named '%s'" % CAPTION)

# The entry field: editable one-line text, named by its label, with the focus at start.
entry = wait_for("the entry field", lambda: find(main, "text") or find(main, "entry"))
check(entry.name == LABEL, "the field (%s) is named by its label: '%s'" % (role(entry), entry.name))
entry_states = wait_for("the field's focus", lambda: "focused" in states(entry) and states(entry))
# Qt tells a one-line field by the absence of multi-line: it never sets single-line.
check({"editable", "focusable", "focused"} <= entry_states and "multi-line" not in entry_states,
      "the field is editable, one line, and has the focus: %s" % sorted(entry_states))
label = find(main, "label", LABEL)
check(label is not None, "the label is there")
if label is not None:
    targets = [r.getTarget(0) for r in entry.getRelationSet()
               if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    check(label in targets, "the field is labelled by the label")

button = find(main, "push button", BUTTON)
check(button is not None, "the button is a push button named '%s'" % BUTTON)
button_states = states(button)
check("focusable" in button_states and "focused" not in button_states
      and "is-default" not in button_states,
      "the button can take the focus, has not, and is not a default button: %s"
      % sorted(button_states))

names = [b.name for b in descendants(main) if role(b) == "push button" and b.name != BUTTON]
check(sorted(names) == sorted(TITLE_BUTTONS),
      "the title-bar buttons are push buttons named by what they do: %s" % names)

# The check number, through accessibility alone: text in, the button's action, the result read.
entry.queryEditableText().setTextContents("12345")
check(entry.queryText().getText(0, -1) == "12345", "the field holds what was put in")
press(button)
dialog = wait_for("the result window",
                  lambda: next((w for w in windows(app, "dialog") if w.name == BUTTON), None))
dialog_states = states(dialog)
check("modal" in dialog_states, "the result window is a modal dialog: %s" % sorted(dialog_states))
check(dialog.description == "01", "its description is the check number: '%s'" % dialog.description)
check(find(dialog, "label", "01") is not None, "the check number is text in it")
ok = wait_for("the result window's button", lambda: find(dialog, "push button", OK))
ok_states = wait_for("the focus on the result window's button",
                     lambda: "focused" in states(ok) and states(ok))
check({"focused", "is-default"} <= ok_states,
      "its button has the focus and is the default: %s" % sorted(ok_states))
press(ok)
wait_for("the result window to close", lambda: not windows(app, "dialog"))
check(True, "the result window closed by its button's action")
check(entry.queryText().getText(0, -1) == "12345", "the field keeps its text")

# A minus sign is not a digit: the error report, read and closed the same way.
entry.queryEditableText().setTextContents("12-45")
press(button)
report = wait_for("the error report",
                  lambda: next((w for w in app if w is not None and role(w) in ("dialog", "alert")
                                and "visible" in states(w)), None))
message = "'-' is not a valid integer value."
check(report.description == message or find(report, "label", message) is not None,
      "the error report reads '%s' (description '%s')" % (message, report.description))
check("modal" in states(report), "the error report is modal: %s" % sorted(states(report)))
report_ok = wait_for("the error report's button",
                     lambda: next((b for b in descendants(report) if role(b) == "push button"),
                                  None))
press(report_ok)
wait_for("the error report to close",
         lambda: not [w for w in app if w is not None and role(w) in ("dialog", "alert")
                      and "visible" in states(w)])
check(True, "the error report closed by its button's action")

# The window menu, from its title-bar button: restore, Move and Size, minimise, maximise, close, in
# the program's language; its entry maximises as the title-bar button does.
# A popup is no child of the application: a screen reader learns of it from its events.
shown = []
pyatspi.Registry.registerEventListener(
    lambda event: shown.append(event.source) if event.detail1 else None,
    "object:state-changed:showing")
press(find(main, "push button", "منوي پنجره"))


def window_menu():
    while GLib.MainContext.default().iteration(False):
        pass
    for node in reversed(shown):
        if node is not None and role(node) in ("popup menu", "menu"):
            items = [i for i in descendants(node) if role(i) == "menu item"]
            if items:
                return items
    return None


items = wait_for("the window menu", window_menu)
check([i.name for i in items] == WINDOW_MENU,
      "the window menu has %s: %s" % (WINDOW_MENU, [i.name for i in items]))
press(next(i for i in items if i.name == "بزرگ کردن"))
wait_for("the window menu's entry to maximise", lambda: find(main, "push button", RESTORE))
check(True, "the window menu's entry maximised the window")
press(find(main, "push button", RESTORE))
wait_for("the window to be restored", lambda: find(main, "push button", "بزرگ کردن"))

# Maximise and restore: the title-bar button is named by what it will do.
maximise = find(main, "push button", "بزرگ کردن")
press(maximise)
wait_for("the maximise button to become restore",
         lambda: find(main, "push button", RESTORE))
check(True, "maximised, the button is named '%s'" % RESTORE)
press(find(main, "push button", RESTORE))
wait_for("the restore button to become maximise again",
         lambda: find(main, "push button", "بزرگ کردن"))
check(True, "restored, the button is named 'بزرگ کردن' again")

press(find(main, "push button", "بستن"))
print("closed through the close button's action", flush=True)
sys.exit(1 if failures else 0)
