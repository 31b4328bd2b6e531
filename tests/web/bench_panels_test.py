#!/usr/bin/python3
"""zdesign's engineering panels in a real browser (headless Chromium), against the native
programs:

    bench_panels_test.py NATIVE_DIR SITE_DIR SOURCE_DIR

Match: a measured load opened and taken to the section menu, the solutions found over its band
(no task of the page over 200 ms meanwhile), their table against native zmatch --json, one built; the dialog's last table shows the match and
the Quality panel the VSWR zmatch gave; a typed load built in a new session from the solution's
keys. Quality and Chart: the curves of the drawings the page shows against the native --sweep
file of the same session, the canvas drawn, the numbers of the design frequency against the
native design report; the chart read under the pointer (impedance, Γ, VSWR) and zoomed.

rangecalc's Range plot panel: a session typed to its result screen; the panel's drawing against
the closed form of the free-space loss and the screen's free-space distance and range, its canvas
against the native --plot PNG of the same keys (decoded by PIL), withdrawn by R and drawn again
for the next result; none of zdesign's panels for rangecalc, and no Range plot for zdesign."""
import base64
import cmath
import json
import os
import shutil
import subprocess
import sys
import tempfile
import math
import unittest

from PIL import Image

import browser

NATIVE = SITE = SOURCE = None
START = b"1\n50\nY\nN\n"  # text mode, 50 ohms, the file's load accepted, not printed


def native(program):
    return os.path.join(NATIVE, program, program)


def sweep_points(path):
    """The frequencies (MHz) and S11 of a native --sweep file (RI)."""
    points = []
    with open(path) as f:
        for line in f:
            if line.startswith(("!", "#")) or not line.strip():
                continue
            f_mhz, re_s, im_s = (float(v) for v in line.split()[:3])
            points.append((f_mhz, complex(re_s, im_s)))
    return points


class PanelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = browser.Site(SITE)
        cls.browser = browser.Browser()
        cls.antenna = os.path.join(SOURCE, "examples", "measured-antenna.s1p")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="radiocalc-panels-")
        b = self.browser
        b.open(self.site.url)
        b.forget()
        b.open(self.site.url + "?zdesign")
        b.settle()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def open_load(self, at):
        b = self.browser
        b.js("document.getElementById('load-at').value = arguments[0]", at)
        b.choose_file("open-load", self.antenna)
        b.wait_for("radiocalcPage.active && radiocalcPage.active.from.load", what="the load's session")
        b.settle()

    def panel(self, name):
        self.browser.click("tab-" + name)

    def cdp(self, command, **params):
        return self.browser.driver.execute_cdp_cmd(command, params)

    def record_tables(self):
        """From now on, every screen the page shows with the impedance table, in order."""
        self.browser.js("""
          window.tables = [];
          new MutationObserver((records) => {
            for (const r of records) for (const n of r.addedNodes)
              if (n.textContent.includes('RS (OHMS)')) tables.push(n.textContent);
          }).observe(document.getElementById('screen-text'), {childList: true});""")

    def last_table(self):
        text = self.browser.js("return tables[tables.length - 1]")
        rows = []
        for line in text.split("\n"):
            words = line.split()
            if len(words) == 3:
                try:
                    rows.append(tuple(float(w) for w in words))
                except ValueError:
                    pass
        return rows

    def solve(self, **fields):
        b = self.browser
        for name, value in fields.items():
            if name == "topologies":
                b.js("""for (const box of document.querySelectorAll('#match input[type=checkbox]'))
                          box.checked = arguments[0].includes(box.value);""", value)
            else:
                b.js("document.getElementById('match-' + arguments[0]).value = arguments[1]",
                     name, value)
        self.panel("match")
        b.click("match-solve")
        b.wait_for("document.querySelector('#match-table tr.solution') || "
                   "document.getElementById('match-said').textContent.startsWith('zmatch')",
                   timeout=120, what="the solutions")
        return b.js("return [...document.querySelectorAll('#match-table tr.solution')]"
                    ".map((tr) => [...tr.cells].map((td) => td.textContent))")

    def zmatch_json(self, args):
        out = subprocess.run([native("zmatch")] + args + ["--json"], capture_output=True,
                             check=True, cwd=self.work).stdout
        return [s for s in json.loads(out) if s["rank"] is not None]

    def test_a_measured_load_solved_over_its_band_and_built_at_the_section_menu(self):
        b = self.browser
        self.open_load("146")
        b.type(START)
        b.settle()
        self.assertIn("WHAT IS YOUR CHOICE (1-15)", b.text())
        # Tuned over the band, the solver works for a second: away from the page's thread.
        b.js("""window.longest = 0; new PerformanceObserver((list) => { for (const e of list.getEntries())
                 longest = Math.max(longest, e.duration); }).observe({type: 'longtask'});""")
        rows = self.solve(topologies=["l", "stub"])
        self.assertLess(b.js("return longest"), 200)
        band = b.js("return document.getElementById('match-band').value")
        self.assertEqual(band, "130:160")  # the file's band
        expected = self.zmatch_json(["--load", self.antenna, "--at", "146", "--band", band,
                                     "--topology", "l,stub"])
        self.assertEqual(len(rows), len(expected))
        for row, want in zip(rows, expected):
            self.assertEqual(row[0], str(want["rank"]))
            self.assertEqual(row[1], want["topology"])
            self.assertEqual(row[3], "%.3f" % want["vswr"][0]["vswr"])
            self.assertEqual(row[4], "%.3f" % want["band_vswr"])
            self.assertEqual(row[6], " / ".join(s["text"] for s in want["sections"]))

        # Tuned over the band, the best is no exact match at 146 MHz: the exact ones are built.
        rows = self.solve(band="")
        expected = self.zmatch_json(["--load", self.antenna, "--at", "146", "--topology", "l,stub"])
        self.assertEqual([r[6] for r in rows],
                         [" / ".join(s["text"] for s in e["sections"]) for e in expected])
        self.record_tables()
        b.click("match-build-1")
        b.wait_for("window.tables.length >= %d" % len(expected[0]["sections"]), what="the tables")
        b.settle()
        self.assertIn("WHAT IS YOUR CHOICE (1-15)", b.text())
        self.assertEqual(b.js("return radiocalcPage.active.from.keys"), None)  # the same session
        (f, r, x), = self.last_table()
        self.assertEqual(f, 146)
        self.assertLessEqual(abs(r - 50), 0.25)
        self.assertLessEqual(abs(x), 0.25)
        b.wait_for("radiocalcPage.bench.report && radiocalcPage.bench.report.event === 'kept' &&"
                   " radiocalcPage.bench.report.network.length === %d" % len(expected[0]["sections"]))
        self.panel("quality")
        shown = b.driver.find_element("css selector", "#quality-table td.vswr").text
        self.assertAlmostEqual(float(shown), expected[0]["vswr"][0]["vswr"], delta=0.0015)

    def test_a_typed_load_is_built_in_a_new_session_from_the_solutions_keys(self):
        b = self.browser
        b.type(b"1\n")  # a session with keys typed: the build asks first
        b.settle()
        # A refusal is zmatch's own, and lists nothing.
        refused = subprocess.run([native("zmatch"), "--z", "25,-30"], capture_output=True,
                                 text=True, cwd=self.work)
        self.assertEqual(refused.returncode, 2)
        self.assertEqual(self.solve(z="25,-30", at="", band=""), [])
        self.assertEqual(b.js("return document.getElementById('match-said').textContent"),
                         refused.stderr.strip())
        rows = self.solve(z="25,-30", at="14.2", band="", topologies=["l", "pi", "t", "qw", "l2"])
        expected = self.zmatch_json(["--z", "25,-30", "--at", "14.2",
                                     "--topology", "l,pi,t,qw,l2"])
        self.assertEqual([r[6] for r in rows],
                         [" / ".join(s["text"] for s in e["sections"]) for e in expected])
        pick = len(rows)  # the last: a network of the most sections
        self.record_tables()
        b.click("match-build-%d" % pick)
        b.driver.find_element("xpath", "//button[text()='Discard it']").click()
        b.wait_for("radiocalcPage.active && radiocalcPage.active.from.keys", what="the new session")
        b.wait_for("radiocalcPage.bench.report && radiocalcPage.bench.report.network.length === %d"
                   % len(expected[pick - 1]["sections"]), timeout=60, what="the sections kept")
        b.settle()
        self.assertIn("WHAT IS YOUR CHOICE (1-15)", b.text())
        (f, r, x), = self.last_table()
        self.assertEqual(f, 14.2)
        self.assertLessEqual(abs(r - 50), 0.25)
        self.assertLessEqual(abs(x), 0.25)
        vswr = b.js("return radiocalcPage.bench.report.points[0].vswr")
        self.assertAlmostEqual(vswr, expected[pick - 1]["vswr"][0]["vswr"], delta=0.0015)

    def test_the_plot_and_the_chart_are_the_native_drawings_and_the_chart_reads_the_pointer(self):
        b = self.browser
        self.open_load("140,146,152")
        keys = START + b"6\n10\n1\n"  # a shunt capacitor of 10 pF, kept
        b.type(keys)
        b.wait_for("radiocalcPage.bench.report && radiocalcPage.bench.report.event === 'kept'")
        b.settle()
        sweep = os.path.join(self.work, "sweep.s1p")
        with open(os.path.join(self.work, "in.keys"), "wb") as f:
            f.write(keys)
        subprocess.run([native("zdesign"), "--load", self.antenna, "--load-at", "140,146,152",
                        "--keys", "in.keys", "--sweep", sweep], cwd=self.work,
                       stdin=subprocess.DEVNULL, capture_output=True)
        band = sweep_points(sweep)
        drawings = b.js("return radiocalcPage.bench.drawings")
        z0 = 50.0

        def has_curve(drawing, want, tol):
            for item in drawing["ops"]:
                if item["op"] == "polyline" and item["area"] == 1 and len(item["points"]) == len(want):
                    if all(abs(p[0] - w[0]) <= tol and abs(p[1] - w[1]) <= tol
                           for p, w in zip(item["points"], want)):
                        return True
            return False

        vswr = [(f, (1 + abs(s)) / (1 - abs(s))) for f, s in band]
        self.assertTrue(has_curve(drawings["plot"], vswr, 1e-4), "the VSWR curve of the sweep")
        gamma = [(s.real, s.imag) for _, s in band]
        self.assertTrue(has_curve(drawings["chart"], gamma, 1e-5), "the chart's curve of the sweep")

        self.panel("quality")
        ink = b.js("""const c = document.getElementById('quality-plot');
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 128) n++; return n;""")
        self.assertGreater(ink, 1000)
        z = band[[f for f, _ in band].index(146)][1]
        z = z0 * (1 + z) / (1 - z)
        cells = [td.text for td in b.driver.find_elements("css selector", "#quality-table td")]
        self.assertEqual(cells[6], "146.000")
        self.assertAlmostEqual(float(cells[9]), (1 + abs((z - z0) / (z + z0))) /
                               (1 - abs((z - z0) / (z + z0))), delta=0.0015)

        self.panel("chart")

        def read_at(gr, gi):
            # The page's pixel of Γ, moved to the client's coordinates through the view.
            return b.js("""
              const [gr, gi] = arguments;
              const d = radiocalcPage.bench.drawings.chart, a = d.areas[1];
              const c = document.getElementById('chart-canvas');
              const px = a.left + (gr - a.x_min) / (a.x_max - a.x_min) * (a.right - a.left);
              const py = a.bottom - (gi - a.y_min) / (a.y_max - a.y_min) * (a.bottom - a.top);
              const p = radiocalcPage.bench.placed();
              const r = c.getBoundingClientRect();
              const x = r.left + (p.x0 + px * p.scale) * r.width / c.width;
              const y = r.top + (p.y0 + py * p.scale) * r.height / c.height;
              c.dispatchEvent(new PointerEvent('pointermove', {clientX: x, clientY: y}));
              return document.getElementById('chart-readout').textContent;""", gr, gi)

        text = read_at(0, 0)
        self.assertIn("Z 50.00 + j0.00", text)
        self.assertIn("VSWR 1.000", text)
        g = complex(0.2, -0.3)
        zz = z0 * (1 + g) / (1 - g)
        text = read_at(g.real, g.imag)
        self.assertIn("Z %.2f \u2212 j%.2f" % (zz.real, -zz.imag), text)
        self.assertIn("VSWR %.3f" % ((1 + abs(g)) / (1 - abs(g))), text)
        yy = 1000 / zz
        self.assertIn("Y %.2f + j%.2f mS" % (yy.real, yy.imag), text)
        # The nearest frequency of the band through the network.
        f, s = min(band, key=lambda p: abs(p[1] - g))
        self.assertIn("nearest %.3f MHz" % f, text)
        b.click("chart-zoom-in")
        self.assertEqual(b.js("return radiocalcPage.bench.placed().scale / "
                              "(document.getElementById('chart-canvas').width / "
                              "radiocalcPage.bench.drawings.chart.width)"), 2)
        text = read_at(g.real, g.imag)  # the same point, read through the zoomed view
        self.assertIn("VSWR %.3f" % ((1 + abs(g)) / (1 - abs(g))), text)

        # Two fingers pinched apart to twice their spread, about the point of Γ: the chart at
        # 2 x, that point where it was; one finger then drags the view by its own movement.
        b.click("chart-whole")
        at = b.js("""
          const [gr, gi] = arguments;
          const c = document.getElementById('chart-canvas');
          c.scrollIntoView({block: 'center'});
          const d = radiocalcPage.bench.drawings.chart, a = d.areas[1];
          const px = a.left + (gr - a.x_min) / (a.x_max - a.x_min) * (a.right - a.left);
          const py = a.bottom - (gi - a.y_min) / (a.y_max - a.y_min) * (a.bottom - a.top);
          const p = radiocalcPage.bench.placed(), r = c.getBoundingClientRect();
          return [r.left + (p.x0 + px * p.scale) * r.width / c.width,
                  r.top + (p.y0 + py * p.scale) * r.height / c.height];""", g.real, g.imag)

        def touch(kind, *points):
            self.cdp("Input.dispatchTouchEvent", type=kind,
                     touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)])

        whole_scale = b.js("return radiocalcPage.bench.placed().scale")
        touch("touchStart", (at[0] - 40, at[1]), (at[0] + 40, at[1]))
        touch("touchMove", (at[0] - 80, at[1]), (at[0] + 40, at[1]))
        touch("touchMove", (at[0] - 80, at[1]), (at[0] + 120, at[1]))
        touch("touchEnd")
        self.assertAlmostEqual(b.js("return radiocalcPage.bench.placed().scale") / whole_scale, 2.5, places=6)
        text = read_at(g.real, g.imag)
        self.assertIn("VSWR %.3f" % ((1 + abs(g)) / (1 - abs(g))), text)
        before = b.js("const p = radiocalcPage.bench.placed(); return [p.x0, p.y0]")
        touch("touchStart", (at[0], at[1]))
        touch("touchMove", (at[0] + 30, at[1] + 20))
        touch("touchEnd")
        after = b.js("const p = radiocalcPage.bench.placed(); return [p.x0, p.y0]")
        ratio = b.js("const c = document.getElementById('chart-canvas');"
                     " return c.width / c.getBoundingClientRect().width")
        self.assertAlmostEqual(after[0] - before[0], 30 * ratio, delta=0.01)
        self.assertAlmostEqual(after[1] - before[1], 20 * ratio, delta=0.01)


# The worked VHF air-ground link of the examples, to its result screen (the keys then end).
AIR_GROUND = b'\nN\n"VHF AIR-GROUND LINK, DBM"\nV\n125\n40\n-107\n3\n0\n2\n2\n8\n'
UHF = b"R\nUHF LINK\nU\n300\n40\n-100\n0\n0\n0\n3\n5\n"
VHF_REFERENCE_MHZ = 125  # where the VHF curves are stored and the range is read


def share_differing(a, b):
    """The share of 4 x 4 blocks whose mean grey differs by more than a fifth between two grey
    images of a size (as tests/ecosystem/plot_test.cpp compares cairo's and librsvg's drawings)."""
    w, h = a.size
    pa, pb = a.load(), b.load()
    differing = blocks = 0
    for y in range(0, h - 3, 4):
        for x in range(0, w - 3, 4):
            d = sum(pa[x + i, y + j] - pb[x + i, y + j] for i in range(4) for j in range(4))
            blocks += 1
            differing += abs(d) > 16 * 255 / 5
    return differing / blocks


class RangePlotTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = browser.Site(SITE)
        cls.browser = browser.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="radiocalc-range-plot-")
        b = self.browser
        b.open(self.site.url)
        b.forget()
        b.open(self.site.url + "?rangecalc")
        b.settle()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def tab_shown(self, name):
        return self.browser.js("return !document.getElementById('tab-' + arguments[0]).hidden", name)

    def native_png(self, keys):
        with open(os.path.join(self.work, "in.keys"), "wb") as f:
            f.write(keys)
        subprocess.run([native("rangecalc"), "--keys", "in.keys", "--plot", "plot.png"],
                       cwd=self.work, stdin=subprocess.DEVNULL, capture_output=True)
        return Image.open(os.path.join(self.work, "plot.png")).convert("RGBA").convert("L")

    def canvas_at(self, width):
        """The panel's canvas drawn again at `width` device pixels, as a grey image (PIL's, as
        the native file's)."""
        data = self.browser.js("""
          const c = document.getElementById('range-plot-canvas');
          c.style.width = arguments[0] / (window.devicePixelRatio || 1) + 'px';
          return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 8192)
              s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
            done([c.width, c.height, btoa(s)]);
          })));""", width)
        return Image.frombytes("RGBA", (data[0], data[1]), base64.b64decode(data[2])).convert("L")

    def test_the_range_plot_is_the_native_drawing_of_the_result_on_the_screen(self):
        b = self.browser
        self.assertFalse(self.tab_shown("range-plot"))  # nothing to show before a result
        b.type(AIR_GROUND)
        b.settle()
        screen = b.text()
        self.assertIn("YOUR CHOICE?", screen)
        b.wait_for("radiocalcPage.rangePlot.drawing", what="the range plot")
        for name in ("match", "quality", "chart"):
            self.assertFalse(self.tab_shown(name), name)  # zdesign's panels
        self.assertTrue(self.tab_shown("range-plot"))
        b.click("tab-range-plot")
        d = b.js("return radiocalcPage.rangePlot.drawing")

        # The free-space line is the closed form at the reference frequency; the allowable loss
        # meets it at the screen's free-space distance, and the curve at the screen's range.
        area = d["areas"][1]
        lines = [o for o in d["ops"] if o["op"] == "polyline" and o["area"] == 1]
        free = [l for l in lines if len(l["points"]) > 100]
        self.assertEqual(len(free), 1)
        for x, y in free[0]["points"]:
            self.assertAlmostEqual(
                y, 37 + 20 * math.log10(VHF_REFERENCE_MHZ) + 20 * math.log10(1.151 * x), places=9)
        levels = [l for l in lines if len(l["points"]) == 2 and l["points"][0][1] == l["points"][1][1]]
        self.assertEqual(len(levels), 1)
        level = levels[0]["points"][0][1]
        miles = 10 ** ((level - 37 - 20 * math.log10(VHF_REFERENCE_MHZ)) / 20)
        words = screen.replace(",", "").split()
        self.assertAlmostEqual(miles, float(words[words.index("SPACE") + 3]), delta=0.5)
        # The line down from where the level meets the curve.
        downs = [l["points"] for l in lines if len(l["points"]) == 2
                 and l["points"][0][0] == l["points"][1][0] and l["points"][1][1] == level]
        self.assertEqual(len(downs), 1)
        range_nmi = downs[0][0][0]
        self.assertIn("MAXIMUM EXPECTED RANGE:   %d MILES" % round(range_nmi * 1.151), screen)
        self.assertIn("%d (NAUT MI)" % round(range_nmi), screen)

        # The canvas drawn at the native file's size is the native picture.
        png = self.native_png(AIR_GROUND)
        self.assertEqual(png.size, (d["width"], d["height"]))
        canvas = self.canvas_at(d["width"])
        self.assertEqual(canvas.size, png.size)
        # The lines fall on the same pixels; Chrome's text comes out a pixel or so wider or
        # narrower than cairo's over a whole line, which alone leaves about 1 % of the blocks.
        self.assertLess(share_differing(canvas, png), 0.02)
        # The path-loss curve's points are ink on both, where the page's areas place them.
        curve = [l for l in lines if len(l["points"]) == 5][0]["points"]
        for x, y in curve:
            px = round(area["left"] + (x - area["x_min"]) / (area["x_max"] - area["x_min"])
                       * (area["right"] - area["left"]))
            py = round(area["bottom"] - (y - area["y_min"]) / (area["y_max"] - area["y_min"])
                       * (area["bottom"] - area["top"]))
            for image in (canvas, png):
                self.assertLess(image.getpixel((px, py)), 128, (x, y))

        # R leaves the result: the plot is withdrawn while the next link is entered, and the next
        # result screen draws that one.
        b.type(UHF[:2])
        b.settle()
        b.wait_for("radiocalcPage.rangePlot.drawing === null", what="the plot withdrawn")
        self.assertTrue(b.js("return document.getElementById('range-plot-canvas').hidden"))
        b.type(UHF[2:])
        b.settle()
        b.wait_for("radiocalcPage.rangePlot.drawing", what="the next plot")
        self.assertIn("UHF LINK", b.js("return JSON.stringify(radiocalcPage.rangePlot.drawing)"))
        png = self.native_png(AIR_GROUND + UHF)
        self.assertLess(share_differing(self.canvas_at(d["width"]), png), 0.02)

    def test_zdesign_has_no_range_plot(self):
        b = self.browser
        b.open(self.site.url + "?zdesign")
        b.settle()
        b.type(b"1\n50\n1\n146\n50,-25\nY\nN\n")
        b.wait_for("radiocalcPage.bench.report", what="the report")
        self.assertTrue(self.tab_shown("quality"))
        self.assertFalse(self.tab_shown("range-plot"))


def main():
    global NATIVE, SITE, SOURCE
    NATIVE, SITE, SOURCE = (os.path.abspath(p) for p in sys.argv[1:4])
    loader = unittest.defaultTestLoader
    if len(sys.argv) > 4:
        loader.testNamePatterns = ["*%s*" % p for p in sys.argv[4:]]
    suite = loader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
