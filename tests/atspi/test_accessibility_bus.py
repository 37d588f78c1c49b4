"""ORVEL as a screen reader meets it: the real program on Qt's xcb platform, read
through the desktop's accessibility bus with pyatspi, Debian's AT-SPI client.

Usage: test_accessibility_bus.py PROGRAM

Each test starts the program afresh on a private desktop (desktop.py) and drives
it as a user would: clicks with the mouse and keys through the X server's test
extension, or the actions and text entry that AT-SPI offers a screen reader.
"""

import os
import signal
import sys
import time
import unittest
import warnings

from desktop import Desktop

PROGRAM = None
WAIT = 20  # seconds for anything the program is asked to do

TAB = 0xFF09
DELETE = 0xFFFF
DOWN = 0xFF54


def _stop_on_signal(signum, _frame):
    raise SystemExit(f"ended by signal {signum}")


class BusTest(unittest.TestCase):
    """One desktop for all tests; a program of its own for each."""

    desktop = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        # The client reads the buses of the private desktop, and nothing else.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = cls.desktop.env[name]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        global pyatspi, GLib  # pylint: disable=global-statement
        import pyatspi  # noqa: E402  (after the environment names the buses)
        from gi.repository import GLib  # noqa: E402

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.events = []
        self.listened = []
        self.log_path = os.path.join(self.desktop.folder, f"{self.id()}.log")
        self.log = open(self.log_path, "w", encoding="utf-8")  # pylint: disable=consider-using-with
        self.program = self.desktop.start(
            [PROGRAM], env={"QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1"}, log=self.log)
        # What a screen reader follows. Qt's bridge sends only the events that some
        # client listens to, and a combo box's change only while its value is.
        self.listen("object:state-changed:focused", "object:property-change",
                    "object:selection-changed", "object:value-changed", "object:text-changed")
        self.window = self.wait_for(self.main_window, "the main window on the bus")

    def tearDown(self):
        for kind in self.listened:
            pyatspi.Registry.deregisterEventListener(self.on_event, kind)
        self.desktop.end(self.program)
        self.log.close()
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            said = log.read()
        if said:
            sys.stderr.write(f"--- what the program wrote in {self.id()}:\n{said}")

    # ---- the bus -------------------------------------------------------------

    def listen(self, *kinds):
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self.on_event, kind)
            self.listened.append(kind)

    def on_event(self, event):
        try:
            self.events.append((event.type, event.source, event.detail1, event.any_data))
        except Exception:  # pylint: disable=broad-except  (a node gone meanwhile)
            pass

    def pump(self, seconds=0.0):
        """Lets the client take what the bus has sent, for `seconds` at least."""
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= end:
                return
            time.sleep(0.02)

    def wait_for(self, find, what, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while True:
            self.pump()
            if self.program.poll() is not None:
                self.fail(f"the program ended (status {self.program.returncode}) "
                          f"while waiting for {what}")
            try:
                found = find()
            except Exception:  # pylint: disable=broad-except  (the tree is changing)
                found = None
            if found:
                return found
            if time.monotonic() > deadline:
                self.fail(f"no {what} within {timeout} s")
            time.sleep(0.05)

    def main_window(self):
        """Qt's frame of the program. GTK's accessibility bridge, where a GTK platform
        theme loads it, puts an application of the same name on the bus: the one
        that holds the window is the program's."""
        desktop = pyatspi.Registry.getDesktop(0)
        for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
            if app is None or app.get_process_id() != self.program.pid:
                continue
            for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
                if window is not None and window.name == "ORVEL Questionnaire" and \
                        window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
        return None

    def find(self, role, name=None, within=None, showing=True):
        def matches(node):
            if node is None or node.getRoleName() != role:
                return False
            if name is not None and not (name(node.name) if callable(name) else
                                         node.name == name):
                return False
            return not showing or node.getState().contains(pyatspi.STATE_SHOWING)
        return pyatspi.findDescendant(within or self.window, matches)

    def must_find(self, role, name=None, within=None):
        return self.wait_for(lambda: self.find(role, name, within), f"{role} {name!r}")

    def focused(self):
        """The node that last gained the focus, by the events sent."""
        for kind, source, detail, _ in reversed(self.events):
            if kind == "object:state-changed:focused" and detail == 1:
                return source
        return None

    def wait_for_focus(self, role, name):
        def arrived():
            node = self.focused()
            return node if node is not None and node.getRoleName() == role and \
                node.name == name else None
        return self.wait_for(arrived, f"the focus on {role} {name!r} (last: "
                             f"{self.describe(self.focused())})")

    def describe(self, node):
        try:
            return f"{node.getRoleName()} {node.name!r}" if node is not None else "none"
        except Exception:  # pylint: disable=broad-except
            return "gone"

    # ---- the user ------------------------------------------------------------

    def click(self, node):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2,
                                            extents.y + extents.height // 2, "b1c")
        self.pump(0.1)

    def key(self, keysym):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
        self.pump(0.05)

    def choose(self, *buttons):
        """Chooses radio buttons on the Patient page by their action, as a screen
        reader's user does."""
        for text in buttons:
            button = self.must_find("radio button", text)
            action = button.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            action.doAction(names.index("Toggle") if "Toggle" in names else 0)
            self.wait_for(lambda b=button: b.getState().contains(pyatspi.STATE_CHECKED),
                          f"{text!r} chosen")

    def open_tab(self, name):
        tab = self.must_find("page tab", name)
        self.click(tab)
        # The tab list is named by the tab shown.
        tabs = tab.parent
        self.wait_for(lambda: tabs.name == name, f"the {name} tab shown")
        self.pump(0.3)

    def unnamed_stops(self):
        """The focusable nodes in view that a screen reader could announce only by
        their role."""
        stops = []

        def visit(node, depth=0):
            if node is None or depth > 40:
                return
            states = node.getState()
            if not states.contains(pyatspi.STATE_SHOWING):
                return
            if states.contains(pyatspi.STATE_FOCUSABLE) and not node.name.strip():
                stops.append(node.getRoleName())
            for i in range(node.childCount):
                visit(node.getChildAtIndex(i), depth + 1)
        visit(self.window)
        return stops

    # ---- the tests -----------------------------------------------------------

    def test_window_tabs_and_patient_page(self):
        self.assertEqual(self.window.getRoleName(), "frame")
        self.assertEqual(self.unnamed_stops(), [])
        self.assertTrue(self.find("filler", "Session tabs", showing=False) or
                        self.find("panel", "Session tabs", showing=False),
                        "the tab widget has its name")

        gender = self.must_find("panel", "Gender")
        self.assertEqual(sorted(self.find("radio button", n, gender).name
                                for n in ("Male", "Female", "Other")),
                         ["Female", "Male", "Other"])
        labels = [target.name
                  for relation in gender.getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i)
                                 for i in range(relation.getNTargets()))]
        self.assertEqual(labels, ["Gender:"])
        for caption in ("Form", "Question Layout", "Test Type"):
            self.must_find("panel", caption)

    def test_letter_boxes_speak_item_column_and_answer(self):
        self.choose("Form A", "All questions on one page", "Unaided + Aided")
        self.open_tab("Items")
        self.assertEqual(self.unnamed_stops(), [])

        # The first Tab after the click on the tab reaches item 1.
        self.key(TAB)
        first = self.wait_for_focus("combo box", "Item 1, unaided answer, No answer")
        item_label = self.find("label", lambda n: n.startswith("1. "))
        self.assertEqual(first.description, item_label.name[len("1. "):])
        self.assertEqual(first.childCount, 0, "the list was never opened")

        # A letter answers: the box announces its answer, then the focus moves on.
        self.events.clear()
        self.key(ord("g"))
        self.wait_for_focus("combo box", "Item 1, aided answer, No answer")
        renamed = [data for kind, source, _, data in self.events
                   if kind == "object:property-change:accessible-name" and source == first]
        self.assertIn("Item 1, unaided answer, G, Never (1%)", renamed)
        order = [kind for kind, source, detail, _ in self.events
                 if source == first and (kind.endswith("accessible-name") or detail == 0)]
        self.assertEqual(order[0], "object:property-change:accessible-name",
                         "the answer is announced while the box still has the focus")

        # Back on the box, its answer is read with it; Delete clears it, heard too.
        first.queryComponent().grabFocus()
        self.wait_for_focus("combo box", "Item 1, unaided answer, G, Never (1%)")
        self.events.clear()
        self.key(DELETE)
        self.wait_for(lambda: any(
            kind.endswith("accessible-name") and source == first and
            data == "Item 1, unaided answer, No answer"
            for kind, source, _, data in self.events), "the cleared answer announced")

    def test_results_chart_is_read_and_focused(self):
        self.choose("Form A", "All questions on one page", "Unaided + Aided")
        self.open_tab("Items")
        self.key(TAB)
        self.wait_for_focus("combo box", "Item 1, unaided answer, No answer")
        for _ in range(36):
            self.key(ord("c"))
        self.wait_for(lambda: self.find("combo box", "Item 18, aided answer, C, Generally (75%)",
                                        showing=False), "every item answered")
        self.open_tab("Results")
        chart = self.wait_for(lambda: self.find("chart") or self.find("image"), "the chart")
        self.assertEqual(chart.name, "Scores against the norms")
        self.assertTrue(chart.getState().contains(pyatspi.STATE_FOCUSABLE))
        for figure in ("5th percentile", "20th", "50th", "80th", "95th"):
            self.assertIn(figure, chart.description)
        for column in ("Unaided: ", "Aided: ", "Benefit: "):
            self.assertIn(column, chart.description)
        self.click(chart)
        self.wait_for_focus(chart.getRoleName(), chart.name)
        self.assertEqual(self.unnamed_stops(), [])

    def test_one_item_per_page_answers_with_their_letters(self):
        self.choose("Form A", "One question per page", "Unaided + Aided")
        self.open_tab("Items")
        for column in ("Unaided", "Aided"):
            for letter, meaning in (("A", "Always (99%)"), ("D", "Half-the-time (50%)"),
                                    ("G", "Never (1%)")):
                self.must_find("radio button", f"{column}: {letter}, {meaning}")
        self.assertEqual(self.unnamed_stops(), [])

    def test_date_picker_boxes_speak_their_value(self):
        entry = self.must_find("text", "Date of Birth")
        entry.queryEditableText().setTextContents("03/15/1980")
        button = self.must_find("push button", "Select Date of Birth")
        button.queryAction().doAction(0)
        month = self.wait_for(lambda: self.find("combo box", lambda n: n.startswith("Month"),
                                                within=self.picker()), "the month box")
        self.assertEqual(month.name, "Month, March")
        year = self.find("combo box", lambda n: n.startswith("Year"), within=self.picker())
        self.assertEqual(year.name, "Year, 1980")

        month.queryComponent().grabFocus()
        self.wait_for_focus("combo box", "Month, March")
        self.events.clear()
        self.key(DOWN)
        self.wait_for(lambda: any(
            kind.endswith("accessible-name") and data == "Month, April"
            for kind, _, _, data in self.events), "the new month announced")

    def picker(self):
        app = self.window.getApplication()
        for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
            if window is not None and window.getRoleName() == "dialog":
                return window
        return None


def main():
    global PROGRAM  # pylint: disable=global-statement
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv[1])
    # pyatspi's own use of the introspected library; nothing of this test's.
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    warnings.filterwarnings("ignore", category=ImportWarning)
    signal.signal(signal.SIGTERM, _stop_on_signal)
    signal.signal(signal.SIGINT, _stop_on_signal)
    unittest.main(argv=[sys.argv[0], "-v"], warnings=False)


if __name__ == "__main__":
    main()
