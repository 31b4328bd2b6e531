#!/usr/bin/python3
"""The page in a real browser (headless Chromium), against the native programs:

    browser_test.py NATIVE_DIR SITE_DIR SOURCE_DIR

An example session typed as real key events, the canvas read back at every wait and compared
pixel for pixel (after the whole-pixel scale) with the native --record screens and bitmaps, the
chart with the plotted load, its VSWR circle and the traced band among them; the F12 download
against the native dump; the printer's .prn and PDF downloads against the native printer's
files (pdftotext and qpdf --check read them); the network, sweep and two-port downloads against
the native files (scikit-rf reads them); a saved session replayed natively to the same screens;
a reload in the middle of a design resumed to the same screen; a malformed Touchstone file
refused with the native words and nothing started; a paste of 10 MB with no task over 200 ms."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import browser

NATIVE = SITE = SOURCE = None


def native(program):
    return os.path.join(NATIVE, program, program)


def without_written(data):
    return b"\n".join(l for l in data.split(b"\n") if not l.startswith(b"! WRITTEN "))


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = browser.Site(SITE)
        cls.browser = browser.Browser()
        cls.glyphs = browser.font_glyphs(SOURCE)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="radiocalc-browser-")
        b = self.browser
        b.open(self.site.url)
        b.forget()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, program):
        b = self.browser
        b.open(self.site.url + "?" + program)
        b.settle()

    def assert_screen(self, record, what):
        kind, text, pbm = record
        expected = browser.pbm_image(pbm) if pbm else browser.text_image(text, self.glyphs)
        got = self.browser.canvas_image()
        if got != expected:
            self.fail("%s: the canvas differs from the native screen at %s\npage:\n%s\nnative:\n%s" %
                      (what, browser.first_difference(got, expected), self.browser.text(), text))
        self.assertEqual(self.browser.text(), text, what + ": the screen's text")

    def walk(self, keys, recorded, on_wait=None):
        """Types `keys` wait by wait as the native run took them, checking the canvas at each
        wait of the page. The waits the load file answers (its entries typed as if by the user)
        pass in the page without a stop; the page's next screen is then a later record's."""
        at = 0
        i = 0
        while i < len(recorded):
            self.browser.settle()
            page_text = self.browser.text()
            j = i
            while j < len(recorded) and recorded[j][1] != page_text:
                j += 1
            self.assertLess(j, len(recorded), "the page's screen at wait %d is no native screen "
                            "after it:\n%s" % (i + 1, page_text))
            record = recorded[j]
            self.assert_screen(record, "wait %d (%s)" % (j + 1, record[0]))
            # The cursor block shows where an answer is typed, and only then.
            self.assertEqual(self.browser.js("return !document.getElementById('cursor').hidden"),
                             record[0] == "line", "wait %d (%s): the cursor" % (j + 1, record[0]))
            if on_wait:
                on_wait(j, record, at)
            if at >= len(keys):
                break
            end = keys.index(b"\n", at) + 1 if record[0] == "line" else at + 1
            self.browser.type(keys[at:end])
            at = end
            i = j + 1
        self.browser.wait_for("radiocalcPage.ended", what="the end of the session")

    def test_zdesign_measured_load_on_the_canvas_and_its_files(self):
        keys = open(os.path.join(SOURCE, "tests/zdesign/cases/measured-antenna.keys"), "rb").read()
        load = os.path.join(self.work, "measured-antenna.s1p")
        shutil.copy(os.path.join(SOURCE, "examples/measured-antenna.s1p"), load)
        args = ["--load", "measured-antenna.s1p", "--load-at", "144,146,148", "--trace",
                "--touchstone", "matched.s1p", "--sweep", "sweep.s1p", "--network", "network.s2p",
                "--record", "rec", "--keys-log", "typed.keys"]
        run = browser.run_native(native("zdesign"), args, keys, self.work)
        self.assertEqual(run.returncode, 0, run.stderr)
        recorded = browser.records(os.path.join(self.work, "rec"))
        self.assertTrue(any(r[2] for r in recorded), "the session reaches the chart")

        b = self.browser
        self.start("zdesign")
        b.js("document.getElementById('load-at').value = '144,146,148';"
             "document.getElementById('trace').checked = true")
        b.choose_file("open-load", load)
        b.wait_for("radiocalcPage.active && radiocalcPage.active.from.load && radiocalcPage.active.shown",
                   what="the session with the load")
        dumped = []

        def print_chart(i, record, at):
            if record[2] and not dumped:  # the first chart: F12, as the native --dump-key byte
                b.press_f12()
                dumped.append(b.downloaded("measured-antenna-screen-001.png"))
                with_dump = keys[:at] + b"\x10" + keys[at:]
                d = os.path.join(self.work, "dump")
                os.mkdir(d)
                shutil.copy(load, d)
                r = browser.run_native(native("zdesign"), args[:4] + ["--dump-key", "16"],
                                       with_dump, d)
                self.assertEqual(r.returncode, 0, r.stderr)
                with open(os.path.join(d, "zdesign-screen-001.png"), "rb") as f:
                    self.assertEqual(dumped[0], f.read(), "the F12 download is the native dump")

        self.walk(keys, recorded, print_chart)
        self.assertTrue(dumped, "F12 was pressed on the chart")

        for button, name, native_name in (("save-network", "measured-antenna-matched.s1p", "matched.s1p"),
                                          ("save-sweep", "measured-antenna-sweep.s1p", "sweep.s1p"),
                                          ("save-two-port", "measured-antenna-network.s2p", "network.s2p")):
            b.click(button)
            data = b.downloaded(name)
            with open(os.path.join(self.work, native_name), "rb") as f:
                self.assertEqual(without_written(data), without_written(f.read()), name)
            path = os.path.join(self.work, "page-" + native_name)
            with open(path, "wb") as f:
                f.write(data)
            import skrf
            network = skrf.Network(path)
            self.assertGreater(len(network.f), 0, name + " read by scikit-rf")

        # The saved session, replayed natively, gives the same screens.
        b.click("save-keys")
        saved = b.downloaded("measured-antenna.keys")
        self.assertEqual(saved, open(os.path.join(self.work, "typed.keys"), "rb").read())
        replay = os.path.join(self.work, "replay")
        os.mkdir(replay)
        shutil.copy(load, replay)
        with open(os.path.join(replay, "saved.keys"), "wb") as f:
            f.write(saved)
        r = browser.run_native(native("zdesign"), args[:5] + ["--keys", "saved.keys", "--record", "rec"],
                               b"", replay)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(browser.records(os.path.join(replay, "rec")), recorded)

    def test_rangecalc_printer_downloads_are_the_native_files(self):
        keys = open(os.path.join(SOURCE, "tests/rangecalc/cases/hilltop-to-valley.keys"), "rb").read()
        expected = {}
        for name, extra in (("p.prn", []), ("a4.pdf", ["--paper", "a4"]), ("letter.pdf", ["--paper", "letter"])):
            r = browser.run_native(native("rangecalc"), ["--printer", name] + extra, keys, self.work)
            self.assertEqual(r.returncode, 0, r.stderr)
            expected[name] = open(os.path.join(self.work, name), "rb").read()
        b = self.browser
        self.start("rangecalc")
        b.type(keys)
        b.wait_for("radiocalcPage.ended", what="the end of the session")
        self.assertIn("HILLTOP TO VALLEY", b.js("return document.getElementById('printed').textContent"))
        b.click("save-prn")
        self.assertEqual(b.downloaded("rangecalc.prn"), expected["p.prn"])
        for sheet in ("a4", "letter"):
            b.js("document.getElementById('paper').value = arguments[0]", sheet)
            b.click("save-pdf")
            pdf = b.downloaded("rangecalc.pdf")
            self.assertEqual(pdf, expected[sheet + ".pdf"], sheet)
            path = os.path.join(self.work, "page-" + sheet + ".pdf")
            with open(path, "wb") as f:
                f.write(pdf)
            check = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
            text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True)
            self.assertIn("HILLTOP TO VALLEY", text.stdout)

    def test_a_reload_in_the_middle_of_a_design_resumes_on_the_same_screen(self):
        keys = open(os.path.join(SOURCE, "tests/zdesign/cases/quarter-wave-transformer.keys"), "rb").read()
        half = b"\n".join(keys.split(b"\n")[:13]) + b"\n"
        b = self.browser
        self.start("zdesign")
        b.type(half)
        b.settle()
        before_text, before = b.text(), b.canvas_image()
        b.driver.refresh()
        b.wait_for("document.getElementById('notice-text').textContent.includes('unfinished')",
                   what="the offer to resume")
        b.resume()
        b.settle()
        self.assertEqual(b.text(), before_text)
        self.assertEqual(b.canvas_image(), before)
        # and the design goes on to its end
        b.type(keys[len(half):])
        b.wait_for("radiocalcPage.ended")

    def test_a_malformed_touchstone_file_is_refused_with_the_native_words(self):
        bad = os.path.join(self.work, "broken.s1p")
        with open(bad, "w") as f:
            f.write("# MHZ S RI R 50\n100 0.5 0.1\n120 0.4 banana\n")
        r = browser.run_native(native("zdesign"), ["--load", "broken.s1p"], b"", self.work)
        self.assertEqual(r.returncode, 2)
        words = r.stderr.decode().strip()
        b = self.browser
        self.start("zdesign")
        before = b.text()
        b.choose_file("open-load", bad)
        b.wait_for("document.getElementById('notice').classList.contains('refusal')",
                   what="the refusal")
        self.assertEqual(b.notice().strip(), words)
        self.assertIsNone(b.js("return radiocalcPage.active.from.load || null"),
                          "no session with the file started")
        self.assertEqual(b.text(), before)

    def test_a_paste_of_ten_megabytes_types_what_the_line_takes(self):
        line = b"7" * (10 * 1024 * 1024)
        r = browser.run_native(native("zdesign"), ["--record", "rec"], line + b"\n14\nN\n", self.work)
        recorded = browser.records(os.path.join(self.work, "rec"))
        b = self.browser
        self.start("zdesign")
        b.js("""
          window.longest = 0;
          new PerformanceObserver((l) => { for (const e of l.getEntries())
            window.longest = Math.max(window.longest, e.duration); }).observe({type: 'longtask'});
          const data = new DataTransfer();
          data.setData('text/plain', '7'.repeat(10 * 1024 * 1024));
          const keyboard = document.getElementById('keyboard');
          setTimeout(() => keyboard.dispatchEvent(new ClipboardEvent('paste',
              {clipboardData: data, bubbles: true, cancelable: true})), 0);
        """)
        b.wait_for("radiocalcPage.text.includes('7777')", what="the pasted line")
        b.settle()
        self.assertEqual(b.text().count("7"), 255)
        b.type(b"\n")
        b.settle()
        self.assert_screen(recorded[1], "after the pasted line")
        longest = b.js("return window.longest")
        self.assertLess(longest, 200, "the longest task took %s ms" % longest)


def native_records(program, args, keys, cwd):
    """The native program's --record waits for `keys` (run in `cwd`)."""
    rec = os.path.join(cwd, "rec-%d" % len(os.listdir(cwd)))
    r = browser.run_native(native(program), args + ["--record", rec], keys, cwd)
    return browser.records(rec)


def touchstone(path, points):
    """A one-port Touchstone file of `points` frequencies from 100 MHz up, 30 bytes a line."""
    with open(path, "w") as f:
        f.write("# MHZ S RI R 50\n")
        for i in range(points):
            f.write("%.6f %.6f %.6f\n" % (100 + i * 100.0 / points, 0.3 + 0.1 * (i % 7) / 7,
                                          -0.2 + 0.05 * (i % 5) / 5))


class PageCase(unittest.TestCase):
    """A test of the page with its own browser and a fresh profile."""
    width, height = 1700, 1200

    @classmethod
    def setUpClass(cls):
        cls.site = browser.Site(SITE)
        cls.browser = browser.Browser(cls.width, cls.height)
        cls.glyphs = browser.font_glyphs(SOURCE)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="radiocalc-browser-")
        self.browser.open(self.site.url)
        self.browser.forget()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    start = PageTest.start
    assert_screen = PageTest.assert_screen
    walk = PageTest.walk

    def cdp(self, command, **params):
        return self.browser.driver.execute_cdp_cmd(command, params)

    def click_text(self, label):
        self.browser.driver.find_element("xpath", "//button[text()=%s]" % repr(label)).click()


class InputTest(PageCase):
    """Text arriving in any way is typed once: its first line, at most what the line takes."""

    def test_each_way_of_sending_text_types_its_first_line_once(self):
        expected = native_records("zdesign", [], b"1\n50\n", self.work)[2]
        b = self.browser
        composed = [("composition", None)]
        ways = composed + [("insertText", None), ("paste", "ClipboardEvent('paste', {clipboardData: d"),
                           ("drop", "DragEvent('drop', {dataTransfer: d")]
        for way, event in ways:
            with self.subTest(way):
                b.open(self.site.url)
                b.forget()
                self.start("zdesign")
                b.type(b"1\n")
                b.settle()
                if way == "composition":
                    # An input method composing 5, then 50, then committing 50.
                    self.cdp("Input.imeSetComposition", text="5", selectionStart=1, selectionEnd=1)
                    self.cdp("Input.imeSetComposition", text="50", selectionStart=2, selectionEnd=2)
                    self.cdp("Input.insertText", text="50")
                elif way == "insertText":
                    self.cdp("Input.insertText", text="50\n60")
                else:
                    b.js("const d = new DataTransfer(); d.setData('text/plain', '50\\r\\n60');"
                         "document.getElementById('keyboard').dispatchEvent(new " + event +
                         ", bubbles: true, cancelable: true}))")
                b.settle()
                self.assertIn("? 50", b.text())
                self.assertNotIn("5050", b.text())
                b.type(b"\n")
                b.settle()
                self.assert_screen(expected, way + ": the screen after the answer")

    def test_a_million_characters_inserted_take_what_the_line_takes(self):
        line = b"7" * 1000000
        recorded = native_records("zdesign", [], line + b"\n", self.work)
        b = self.browser
        self.start("zdesign")
        b.js("""
          window.longest = 0;
          new PerformanceObserver((l) => { for (const e of l.getEntries())
            window.longest = Math.max(window.longest, e.duration); }).observe({type: 'longtask'});
        """)
        self.cdp("Input.insertText", text="7" * 1000000)
        b.settle()
        self.assertEqual(b.text().count("7"), 255)
        b.type(b"\n")
        b.settle()
        self.assert_screen(recorded[1], "after the inserted line")
        # typed: the line's 255 characters and Enter, not the whole text
        self.assertEqual(b.js("return radiocalcPage.active.keys().length"), 256)
        self.assertLess(b.js("return window.longest"), 200, "a task of the page took over 200 ms")


class SessionTest(PageCase):
    """Sessions kept whole in IndexedDB, for each tab its own; damaged data dropped."""

    def stored(self):
        return self.browser.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          const r = indexedDB.open('radiocalc');
          r.onsuccess = () => {
            const db = r.result;
            const t = db.transaction(['sessions', 'loads']);
            const out = {};
            t.objectStore('sessions').getAll().onsuccess = (e) => {
              out.sessions = e.target.result.map((s) => ({id: s.id, keys: String.fromCharCode(...s.keys),
                loadName: s.loadName, loadAt: s.loadAt, trace: s.trace}));
            };
            t.objectStore('loads').getAllKeys().onsuccess = (e) => { out.loads = e.target.result; };
            t.objectStore('loads').getAll().onsuccess = (e) => { out.sizes = e.target.result.map((b) => b.length); };
            t.oncomplete = () => { db.close(); done(out); };
          };
          r.onerror = () => done(null);
        """)

    def reload_and_resume(self, label="Resume it"):
        b = self.browser
        b.driver.refresh()
        b.wait_for("document.getElementById('notice-text').textContent.includes('unfinished')",
                   what="the offer to resume")
        b.resume(label)
        b.settle()

    def test_damaged_and_foreign_stored_data_are_dropped_and_the_page_starts(self):
        b = self.browser
        cases = {
            "a damaged entry": """
              const r = indexedDB.open('radiocalc', 1);
              r.onupgradeneeded = () => { r.result.createObjectStore('sessions', {keyPath: 'id'});
                                          r.result.createObjectStore('loads'); };
              r.onsuccess = () => { const t = r.result.transaction('sessions', 'readwrite');
                t.objectStore('sessions').put({id: 'x', format: 1, program: 'zdesign', keys: 'not bytes'});
                t.objectStore('sessions').put({id: 'y', junk: [1, 2, 3]});
                t.oncomplete = () => { r.result.close(); done(); }; };""",
            "a foreign database": """
              const r = indexedDB.open('radiocalc', 1);
              r.onupgradeneeded = () => r.result.createObjectStore('other');
              r.onsuccess = () => { r.result.close(); done(); };""",
            "a later version": """
              const r = indexedDB.open('radiocalc', 9);
              r.onupgradeneeded = () => r.result.createObjectStore('sessions-v9');
              r.onsuccess = () => { r.result.close(); done(); };""",
        }
        for what, script in cases.items():
            with self.subTest(what):
                b.open(self.site.url)
                b.forget()
                b.driver.execute_async_script("const done = arguments[arguments.length - 1];" + script)
                self.start("zdesign")
                # The store is read while the fresh session starts: the notice comes when it is.
                b.wait_for("!document.getElementById('notice').hidden && document.getElementById("
                           "'notice-text').textContent.includes('could not be read')", 10,
                           "the notice of %s" % what)
                self.assertIn("could not be read", b.notice())
                self.assertTrue(b.js("return radiocalcPage.active.shown"), "the page started")
                b.type(b"1\n")
                b.settle()
                self.assertIn("CHARACTERISTIC IMPEDANCE", b.text())
                # and the store works again: the keys typed are kept
                b.wait_for("true")
                self.assertEqual([s["keys"] for s in self.stored()["sessions"]], ["1\n"])

    def test_the_session_an_earlier_page_kept_is_carried_over(self):
        keys = open(os.path.join(SOURCE, "tests/zdesign/cases/quarter-wave-transformer.keys"), "rb").read()
        half = b"\n".join(keys.split(b"\n")[:6]) + b"\n"
        expected = native_records("zdesign", [], half, self.work)[-1]
        b = self.browser
        for kept, carried in (({"keys": half.decode(), "load": None, "loadAt": "", "trace": False}, True),
                              ("{not json", False)):
            with self.subTest(carried=carried):
                b.open(self.site.url)
                b.forget()
                b.js("localStorage.setItem('radiocalc.zdesign', arguments[0])",
                     kept if isinstance(kept, str) else __import__("json").dumps(kept))
                if carried:
                    b.open(self.site.url + "?zdesign")
                    b.wait_for("document.getElementById('notice-text').textContent.includes('unfinished')",
                               what="the offer to resume")
                    b.resume()
                    b.settle()
                    self.assert_screen(expected, "the earlier page's session")
                else:
                    self.start("zdesign")
                    self.assertIn("could not be read", b.notice())
                self.assertIsNone(b.js("return localStorage.getItem('radiocalc.zdesign')"))

    def test_a_load_named_as_the_pages_own_network_file_opens(self):
        load = os.path.join(self.work, "zdesign.s1p")
        shutil.copy(os.path.join(SOURCE, "examples/measured-antenna.s1p"), load)
        b = self.browser
        self.start("zdesign")
        b.choose_file("open-load", load)
        b.wait_for("radiocalcPage.active && radiocalcPage.active.from.load && radiocalcPage.active.shown",
                   what="the session with the load")
        self.assertNotIn("same file", b.notice())

    def test_a_session_is_its_keys_its_load_and_its_settings(self):
        load = os.path.join(self.work, "measured-antenna.s1p")
        shutil.copy(os.path.join(SOURCE, "examples/measured-antenna.s1p"), load)
        keys = open(os.path.join(SOURCE, "tests/zdesign/cases/measured-antenna.keys"), "rb").read()
        head = b"\n".join(keys.split(b"\n")[:4]) + b"\n"
        args = ["--load", "measured-antenna.s1p", "--load-at", "144,146,148", "--trace"]
        expected = native_records("zdesign", args, head, self.work)
        b = self.browser
        self.start("zdesign")
        # The file first, the settings after it: they count all the same.
        b.choose_file("open-load", load)
        b.wait_for("radiocalcPage.active && radiocalcPage.active.from.load && radiocalcPage.active.shown")
        b.driver.find_element("id", "load-at").send_keys("144,146,148\n")
        b.click("trace")
        b.wait_for("radiocalcPage.active.from.trace && radiocalcPage.active.shown", what="the new settings")
        self.assertEqual(b.js("return radiocalcPage.active.from.loadAt"), "144,146,148")
        b.type(head)
        b.settle()
        self.assert_screen(expected[-1], "with the settings set after the file")
        screen = b.canvas_image()
        # kept: the keys and the settings in the entry, the load once beside it
        stored = self.stored()
        self.assertEqual([(s["keys"].encode(), s["loadName"], s["loadAt"], s["trace"]) for s in stored["sessions"]],
                         [(head, "measured-antenna.s1p", "144,146,148", True)])
        self.assertEqual(stored["sizes"], [os.path.getsize(load)])
        # shown again after a resume
        self.reload_and_resume()
        self.assertEqual(b.canvas_image(), screen)
        self.assertEqual(b.js("return [document.getElementById('load-at').value,"
                              " document.getElementById('trace').checked]"), ["144,146,148", True])
        # the session file holds it all; opened in a fresh page it restores it whole
        b.click("save-session")
        saved = os.path.join(self.work, "saved-session.json")
        with open(saved, "wb") as f:
            f.write(b.downloaded("measured-antenna-session.json"))
        b.open(self.site.url)
        b.forget()
        self.start("zdesign")
        b.choose_file("open-session", saved)
        b.wait_for("radiocalcPage.active.from.load && radiocalcPage.active.shown")
        b.settle()
        self.assertEqual(b.canvas_image(), screen)
        self.assertEqual(b.js("return [document.getElementById('load-at').value,"
                              " document.getElementById('trace').checked, radiocalcPage.active.from.load.name]"),
                         ["144,146,148", True, "measured-antenna.s1p"])
        # the keys file alone still opens (with the load of the running session)
        b.click("save-keys")
        keys_file = os.path.join(self.work, "alone.keys")
        with open(keys_file, "wb") as f:
            f.write(b.downloaded("measured-antenna.keys"))
        whole = b.js("return radiocalcPage.active.id")
        b.choose_file("open-session", keys_file)
        b.wait_for("document.getElementById('notice-text').textContent.includes('discarded')",
                   what="the question")  # a running session goes only when the user says so
        self.click_text("Discard it")
        b.wait_for("radiocalcPage.active.id !== %r && radiocalcPage.active.shown" % whole)
        b.settle()
        self.assertEqual(b.canvas_image(), screen)

    def test_a_running_session_is_discarded_only_after_a_confirmation(self):
        b = self.browser
        self.start("zdesign")
        b.type(b"1\n")
        b.settle()
        first = b.js("return radiocalcPage.active.id")
        b.click("new-session")
        self.assertIn("discarded", b.notice())
        self.click_text("Keep it")
        self.assertEqual(b.js("return radiocalcPage.active.id"), first)
        self.assertIn("CHARACTERISTIC IMPEDANCE", b.text())
        b.click("new-session")
        self.click_text("Discard it")
        b.wait_for("radiocalcPage.active.id !== %r && radiocalcPage.active.shown" % first)
        b.settle()
        self.assertNotIn("CHARACTERISTIC IMPEDANCE", b.text())
        self.assertEqual(self.stored()["sessions"], [], "the discarded session is not kept")

    def test_two_tabs_keep_their_own_sessions(self):
        keys = open(os.path.join(SOURCE, "tests/zdesign/cases/quarter-wave-transformer.keys"), "rb").read()
        lines = keys.split(b"\n")
        first_half = b"\n".join(lines[:13]) + b"\n"
        other = b"1\n75\n"
        b = self.browser
        self.start("zdesign")
        b.type(first_half)
        b.settle()
        screen = b.canvas_image()
        b.driver.refresh()
        b.wait_for("document.getElementById('notice-text').textContent.includes('unfinished')")
        tab_one = b.driver.current_window_handle
        # The second tab is offered the same session and starts afresh instead.
        b.driver.switch_to.new_window("tab")
        b.open(self.site.url + "?zdesign")
        b.wait_for("document.getElementById('notice-text').textContent.includes('unfinished')")
        self.click_text("Start afresh")
        b.wait_for("radiocalcPage.active && radiocalcPage.active.shown")
        b.settle()
        b.type(other)
        b.settle()
        # The first tab resumes its design where it stood.
        b.driver.switch_to.window(tab_one)
        b.resume()
        b.settle()
        self.assertEqual(b.canvas_image(), screen)
        b.type(lines[13] + b"\n")
        b.settle()
        kept = sorted(s["keys"].encode() for s in self.stored()["sessions"])
        self.assertEqual(kept, sorted([first_half + lines[13] + b"\n", other]))
        # A third tab is offered neither: both run.
        b.driver.switch_to.new_window("tab")
        b.open(self.site.url + "?zdesign")
        b.settle()
        self.assertNotIn("unfinished", b.notice())
        b.driver.close()
        for handle in b.driver.window_handles:
            if handle != tab_one:
                b.driver.switch_to.window(handle)
                b.driver.close()
        b.driver.switch_to.window(tab_one)

    def test_a_six_megabyte_load_is_kept_and_resumed(self):
        load = os.path.join(self.work, "six.s1p")
        touchstone(load, 200000)
        self.assertGreater(os.path.getsize(load), 6000000)
        r = browser.run_native(native("zdesign"), ["--load", "six.s1p"], b"", self.work)
        note = r.stderr.decode().splitlines()[0].split(": ", 1)[1]
        self.assertIn("ten spread evenly", note)
        b = self.browser
        self.start("zdesign")
        b.choose_file("open-load", load)
        b.wait_for("radiocalcPage.active && radiocalcPage.active.from.load && radiocalcPage.active.shown",
                   timeout=60)
        b.settle(60)
        self.assertIn(note, b.notice(), "the notice of the frequencies taken")
        b.type(b"1\n50\n")
        b.settle(60)
        screen = b.canvas_image()
        self.assertEqual(self.stored()["sizes"], [os.path.getsize(load)])
        self.reload_and_resume()
        b.settle(60)
        self.assertEqual(b.canvas_image(), screen)

    def test_a_long_design_is_replayed_without_its_pauses(self):
        # 300 sections, each kept (each followed by the program's 2 s pause).
        keys = (b"1\n50\n3\n13\n100,0\n14\n100,0\n15\n100,0\nY\nN\n" +
                b"5\n70.71\n1\n210.91\n1\n" * 300)
        path = os.path.join(self.work, "long.keys")
        with open(path, "wb") as f:
            f.write(keys)
        recorded = native_records("zdesign", ["--keys", "long.keys"], b"", self.work)
        b = self.browser
        self.start("zdesign")
        b.choose_file("open-session", path)
        b.wait_for("radiocalcPage.active.from.keys && radiocalcPage.active.shown", timeout=60)
        b.settle(60)
        self.assert_screen(recorded[-1], "the replayed design")
        b.driver.refresh()
        b.wait_for("document.getElementById('notice-text').textContent.includes('unfinished')")
        began = time.time()
        b.resume()
        b.wait_for("radiocalcPage.waiting", timeout=10, what="the resumed design within 10 s")
        took = time.time() - began
        print("  300 sections resumed in %.1f s" % took)
        self.assertLess(took, 10)
        self.assert_screen(recorded[-1], "the resumed design")


class BusyTest(PageCase):
    """A long computation never holds the page: a session with a large load runs its program in a
    worker of its own, with the same screens, files and panels as on the page's thread."""

    # Text mode, 50 ohms, the load accepted, not printed; a shunt capacitor of 10 pF, kept (the
    # band's sweep and two-port files written for every point of the load).
    keys = b"1\n50\nY\nN\n6\n10\n1\n"

    def test_a_large_load_runs_in_a_worker_as_natively(self):
        load = os.path.join(self.work, "large.s1p")
        touchstone(load, 20000)
        args = ["--load", "large.s1p", "--sweep", "sweep.s1p", "--network", "network.s2p"]
        recorded = native_records("zdesign", args, self.keys, self.work)
        b = self.browser
        self.start("zdesign")
        self.assertEqual(b.js("return radiocalcPage.active.where"), "page", "no load: the page's thread")
        b.choose_file("open-load", load)
        b.wait_for("radiocalcPage.active && radiocalcPage.active.from.load && radiocalcPage.active.shown",
                   timeout=60, what="the load read")
        self.assertEqual(b.js("return radiocalcPage.active.where"), "worker")
        # The native session ends with its keys; here End session ends the keyboard after them.
        self.walk(self.keys, recorded,
                  lambda i, record, at: at >= len(self.keys) and b.click("end-session"))
        b.wait_for("radiocalcPage.bench.report && radiocalcPage.bench.report.event === 'kept' &&"
                   " radiocalcPage.bench.report.network.length === 1", what="the Quality panel's report")
        for button, name, native_name in (("save-sweep", "large-sweep.s1p", "sweep.s1p"),
                                          ("save-two-port", "large-network.s2p", "network.s2p")):
            b.click(button)
            data = b.downloaded(name)
            with open(os.path.join(self.work, native_name), "rb") as f:
                self.assertEqual(without_written(data), without_written(f.read()), name)

    def test_a_million_point_load_leaves_no_long_task_on_the_page(self):
        load = os.path.join(self.work, "million.s1p")
        touchstone(load, 1000000)
        b = self.browser
        self.start("zdesign")
        # Every task of the page's thread over 50 ms, as the browser reports them; a task of our
        # own first, to see that the observer reports what it should.
        b.js("""
          window.longTasks = [];
          new PerformanceObserver((list) => {
            for (const e of list.getEntries()) longTasks.push(Math.round(e.duration));
          }).observe({type: 'longtask'});
          setTimeout(() => { const end = performance.now() + 250; while (performance.now() < end); }, 0);
        """)
        b.wait_for("longTasks.length === 1", what="the long task of our own")
        self.assertGreaterEqual(b.js("return longTasks[0]"), 250)
        b.js("longTasks.length = 0")
        b.choose_file("open-load", load)
        b.wait_for("radiocalcPage.active && radiocalcPage.active.from.load && radiocalcPage.active.shown",
                   timeout=120, what="the load read")
        b.settle(120)
        self.assertIn("1000000 frequencies", b.notice())
        b.type(self.keys)
        b.settle(300)
        self.assertIn("WHAT IS YOUR CHOICE (1-15)?", b.text())
        b.driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
        heap = b.driver.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"]
        wasm = b.js("return radiocalcPage.active.memory")
        tasks = b.js("return longTasks")
        print("  long tasks on the page: %s; the page's heap %.1f MB, the program's memory %.1f MB"
              % (", ".join("%d ms" % t for t in tasks) or "none", heap / 1e6, wasm / 1e6))
        self.assertLessEqual(max(tasks or [0]), 200, "a task of the page's thread over 200 ms")
        # The page holds the load once or twice (its bytes, the stored copy), not the band.
        self.assertLess(heap, 4 * os.path.getsize(load))
        self.assertLess(wasm, 1 << 30)


class WordsTest(PageCase):
    """What the page says where people need it: the start-up questions' hints, End session."""

    def test_the_start_up_questions_have_hints_and_end_session_ends_the_program(self):
        r = browser.run_native(native("zdesign"), [], b"1\n", self.work)
        b = self.browser
        self.start("zdesign")
        hint = lambda: b.js("return document.getElementById('hint').textContent")
        self.assertIn("Smith chart", hint(), "the hardware question")
        b.type(b"1\n")
        b.settle()
        self.assertIn("matches the load to", hint(), "the characteristic impedance")
        self.assertTrue(b.js("return document.getElementById('end-session').offsetParent !== null"),
                        "End session is in sight")
        b.click("end-session")
        b.wait_for("radiocalcPage.ended", what="the end of the program")
        b.wait_for("document.getElementById('notice-text').textContent.includes('has ended')")
        # as natively when the keyboard ends: the same words
        self.assertIn(r.stderr.decode().strip(), b.notice())
        self.assertEqual(hint(), "")


def panel_lines(prn):
    """The lines a printer's bytes put on paper: control bytes take no room, nor does the byte
    after an ESC (its command); a form feed starts a new page."""
    lines, line, escape = [], "", False
    for byte in prn:
        if escape:
            escape = False
        elif byte == 27:
            escape = True
        elif byte == 10:
            lines.append(line)
            line = ""
        elif byte == 12:
            if line:
                lines.append(line)
            lines.append(None)
            line = ""
        elif 32 <= byte <= 126:
            line += chr(byte)
    if line:
        lines.append(line)
    return lines


class FaultTest(PageCase):
    """The printer panel, the print-screen keys and a page opened from a file."""

    def test_the_printer_panel_shows_the_lines_printed_and_no_control_bytes(self):
        # zdesign's load values, printed after the printer's reset (ESC @)
        keys = b"1\n50\n1\n14\n100,0\nY\nY\n"
        browser.run_native(native("zdesign"), ["--printer", "p.prn"], keys, self.work)
        prn = open(os.path.join(self.work, "p.prn"), "rb").read()
        self.assertTrue(prn.startswith(b"\x1b@"), "the printout begins with the printer's reset")
        b = self.browser
        self.start("zdesign")
        self.assertFalse(b.js("return document.getElementById('tab-printer').offsetParent !== null"),
                         "no printer panel before anything is printed")
        b.type(keys)
        b.settle()
        self.assertTrue(b.js("return document.getElementById('tab-printer').offsetParent !== null"))
        shown = b.js("return [...document.getElementById('printed').children].map((d) => d.textContent)")
        expected = [l if l is not None else "\u2014\u2014 new page \u2014\u2014" for l in panel_lines(prn)]
        self.assertEqual(shown, expected)
        self.assertNotIn("@", "".join(shown))

    def test_the_print_screen_keys_and_button_save_the_native_dump(self):
        to_chart = b"2\n50\n1\n14\n100,0\nN\nY\n"
        browser.run_native(native("zdesign"), ["--dump-key", "16"], to_chart + b"\x10", self.work)
        native_dump = open(os.path.join(self.work, "zdesign-screen-001.png"), "rb").read()
        b = self.browser
        self.start("zdesign")
        b.type(to_chart)
        b.settle()
        b.js("window.prevented = []; window.addEventListener('keydown', (e) =>"
             " prevented.push([e.key, e.defaultPrevented]))")
        for number, press in enumerate(("F12", "F2", "button"), 1):
            with self.subTest(press):
                if press == "button":
                    b.click("save-screen")
                else:
                    code = {"F12": 123, "F2": 113}[press]
                    for kind in ("rawKeyDown", "keyUp"):
                        self.cdp("Input.dispatchKeyEvent", type=kind, key=press, code=press,
                                 windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)
                self.assertEqual(b.downloaded("zdesign-screen-%03d.png" % number), native_dump)
        # The browser's own use of F12 (its developer tools) is kept from it.
        self.assertEqual(b.js("return prevented"), [["F12", True], ["F2", True]])

    def test_a_page_opened_from_a_file_says_how_to_serve_the_site(self):
        b = self.browser
        b.open("file://" + os.path.join(SITE, "index.html") + "?zdesign")
        b.wait_for("!document.getElementById('unserved').hidden", what="the word on serving the site")
        self.assertIn("python3 -m http.server", b.js("return document.getElementById('unserved').textContent"))


class LayoutTest(PageCase):
    """The screen fills its room at 4:3, on a desktop's window and on a phone."""

    def set_size(self, width, height, phone=False):
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                 mobile=phone)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=phone, maxTouchPoints=5 if phone else 1)

    def tearDown(self):
        self.cdp("Emulation.clearDeviceMetricsOverride")
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=False)
        super().tearDown()

    def measures(self):
        return self.browser.js("""
          const c = document.getElementById('screen').getBoundingClientRect();
          const s = document.getElementById('stage').getBoundingClientRect();
          const p = document.getElementById('panels').getBoundingClientRect();
          return {width: c.width, height: c.height, top: c.top, bottom: c.bottom, right: c.right,
                  stageWidth: s.width, stageHeight: s.height, panelsTop: p.top, panelsLeft: p.left,
                  panelsShown: !document.getElementById('panels').hidden,
                  scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth,
                  menu: getComputedStyle(document.getElementById('menu')).display !== 'none',
                  scale: radiocalcPage.shownScale};
        """)

    def test_the_screen_fills_its_room_at_each_size(self):
        keys = open(os.path.join(SOURCE, "tests/rangecalc/cases/hilltop-to-valley.keys"), "rb").read()
        printed_at = keys.index(b"P\n") + 2
        recorded = native_records("rangecalc", ["--printer", "p.prn"], keys[:printed_at], self.work)
        b = self.browser
        # (width, height, phone, the least scale of the screen)
        for width, height, phone, least in ((1920, 1080, False, 1.5), (1366, 768, False, 1.0),
                                            (390, 844, True, 0.6), (844, 390, True, 0.6)):
            with self.subTest("%d x %d" % (width, height)):
                b.open(self.site.url)
                b.forget()
                self.set_size(width, height, phone)
                self.start("rangecalc")
                b.type(keys[:printed_at])
                b.settle()
                self.assert_screen(recorded[-1], "after printing")
                m = self.measures()
                print("  %d x %d: the screen %.0f x %.0f CSS pixels (%.2f x), the canvas at %d x" %
                      (width, height, m["width"], m["height"], m["scale"], b.js("return radiocalcPage.scale")))
                self.assertLessEqual(m["scrollWidth"], m["innerWidth"], "no sideways scrolling")
                self.assertAlmostEqual(m["width"] * 3, m["height"] * 4, delta=4)
                self.assertGreaterEqual(m["scale"], least)
                self.assertTrue(m["panelsShown"], "the printer panel, once printed")
                # filling its room: the width or the height
                self.assertTrue(abs(m["width"] - m["stageWidth"]) <= 1 or abs(m["height"] - m["stageHeight"]) <= 1,
                                "the screen fills its room: %r" % m)
                if width < height:
                    self.assertEqual(m["width"], width, "a phone upright: the full width")
                    self.assertGreaterEqual(m["panelsTop"], m["bottom"] - 1, "the panels below the screen")
                else:
                    self.assertGreaterEqual(m["panelsLeft"], m["right"] - 1, "the panels beside the screen")
                self.assertEqual(m["menu"], width < 900, "the bar folded into a menu where it does not fit")
                if m["menu"]:
                    b.click("menu")
                    self.assertLessEqual(self.measures()["scrollWidth"], width, "the open menu fits")
                    b.click("menu")
        # After a resize the whole screen is drawn again.
        self.set_size(1000, 700)
        b.wait_for("radiocalcPage.scale === 1 && document.getElementById('screen').width === 640")
        self.assert_screen(recorded[-1], "after a resize")


class OfflineTest(PageCase):
    """After one visit the site is kept: with no network the page opens and runs a session."""

    def test_the_page_runs_with_no_network_after_a_visit(self):
        expected = native_records("zdesign", [], b"1\n50\n", self.work)
        b = self.browser
        self.start("zdesign")
        b.wait_for("navigator.serviceWorker.controller !== null", timeout=60,
                   what="the site kept by its service worker")
        b.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          navigator.serviceWorker.ready.then(() => caches.keys()).then(done);
        """)
        self.cdp("Network.enable")
        self.cdp("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                 uploadThroughput=-1)
        try:
            b.open(self.site.url + "?zdesign")
            b.settle()
            b.driver.refresh()
            b.settle()
            self.assertFalse(b.js("return navigator.onLine"), "the network is cut")
            b.type(b"1\n50\n")
            b.settle()
            self.assert_screen(expected[2], "offline, after a reload")
        finally:
            self.cdp("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                     uploadThroughput=-1)


def main():
    global NATIVE, SITE, SOURCE
    NATIVE, SITE, SOURCE = (os.path.abspath(p) for p in sys.argv[1:4])
    loader = unittest.defaultTestLoader
    if len(sys.argv) > 4:  # patterns of the tests to run (-k of unittest)
        loader.testNamePatterns = ["*%s*" % p for p in sys.argv[4:]]
    suite = loader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    print("browser: %d passed, %d failed" % (result.testsRun - failed, failed))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
