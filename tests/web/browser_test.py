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
        b.driver.find_element("xpath", "//button[text()='Resume it']").click()
        b.wait_for("radiocalcPage.active && radiocalcPage.active.shown")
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


def main():
    global NATIVE, SITE, SOURCE
    NATIVE, SITE, SOURCE = (os.path.abspath(p) for p in sys.argv[1:4])
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(PageTest)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    print("browser: %d passed, %d failed" % (result.testsRun - failed, failed))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
