#!/usr/bin/python3
"""The page's figures, measured in headless Chromium against the built site:

    web_bench.py SITE_DIR [--screenshots DIR]

- size: the site's files gzip'd (-9), both programs and the page's own files;
- first screen: navigation to the program's first screen drawn (the page's
  "radiocalc-first-screen" mark), against a page that only draws an empty canvas of the same
  size, in the same run, the median of 7 fresh loads of each with the cache off;
- key to paint: 200 characters typed as key events at zdesign's first question, each one
  drawn in the same animation frame as its keydown or a later one (frames counted by a
  requestAnimationFrame loop the benchmark runs);
- idle: the script time Chrome's performance metrics count in 2 s of waiting for a key, at
  zdesign's first question and at rangecalc's result screen with the Range plot panel shown;
- memory: the JavaScript heap (after a collection) and the WebAssembly memory after every 50
  of 200 zdesign sections (each printed 5 times, 1,000 printed copies in all).

With --screenshots DIR, a screenshot of each program's page goes to DIR; with --first-screen N,
only the first screen is measured, N times over (each the median of 7 loads), to show its spread."""
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

EMPTY_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>empty</title>
<link rel="icon" href="data:,"></head><body style="margin:0;background:#000">
<canvas id="c" width="1280" height="960"></canvas>
<script>
const c = document.getElementById('c').getContext('2d', {alpha: false});
c.fillStyle = '#000'; c.fillRect(0, 0, 1280, 960);
performance.mark('radiocalc-first-screen');
</script></body></html>"""


def site_size(site):
    rows = []
    for folder, _, names in sorted(os.walk(site)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            rows.append((os.path.relpath(path, site), len(data), len(gzip.compress(data, 9))))
    return rows


def first_screen_ms(b, url):
    # From the network, as a first visit: not from the browser's cache nor the service worker's.
    b.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    b.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    b.open(b.site_url + "empty.html")
    b.forget()
    b.open(url)
    b.wait_for("performance.getEntriesByName('radiocalc-first-screen').length", what="first screen")
    return b.js("return performance.getEntriesByName('radiocalc-first-screen')[0].startTime")


def fresh(b, query):
    """The page of a program with no session left in the browser's storage."""
    b.open(b.site_url + "empty.html")
    b.forget()
    b.open(b.site_url + query)


def key_to_paint(b, count=200):
    fresh(b, "?zdesign")
    b.settle()
    b.js("""
      window.bench = {frame: 0, lags: [], pending: null};
      const tick = () => {
        bench.frame++;
        if (bench.pending && radiocalcPage.shows > bench.pending.shows) {
          bench.lags.push(bench.frame - 1 - bench.pending.frame);
          bench.pending = null;
        }
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      window.addEventListener('keydown', () => {
        bench.pending = {frame: bench.frame, shows: radiocalcPage.shows};
      }, true);
    """)
    for i in range(count):
        b.type(b"1" if i % 2 == 0 else b"\x08")
        b.wait_for("bench.pending === null", what="the key drawn")
    lags = sorted(b.js("return bench.lags"))
    return lags[len(lags) // 2], lags[int(len(lags) * 0.99) - 1], len(lags)


# The worked air-ground link of the examples, to its result screen.
RANGECALC_RESULT = b'\nN\n"VHF AIR-GROUND LINK, DBM"\nV\n125\n40\n-107\n3\n0\n2\n2\n8\n'


def idle_script_ms(b, program="?zdesign", keys=b"", panel=None):
    fresh(b, program)
    b.settle()
    if keys:
        b.type(keys)
        b.settle()
    if panel:
        b.wait_for("!document.getElementById('tab-%s').hidden" % panel, what="the panel")
        b.click("tab-" + panel)
    time.sleep(0.5)
    b.driver.execute_cdp_cmd("Performance.enable", {})

    def metric(name):
        for m in b.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]:
            if m["name"] == name:
                return m["value"]
        return 0

    before = metric("ScriptDuration"), metric("TaskDuration")
    time.sleep(2)
    after = metric("ScriptDuration"), metric("TaskDuration")
    return (after[0] - before[0]) * 1000, (after[1] - before[1]) * 1000


def memory(b, sections=200, copies=5):
    fresh(b, "?zdesign")
    b.settle()
    # A 100-ohm load at 13, 14 and 15 MHz; then each section a quarter wave of 70.71-ohm line,
    # printed `copies` times and discarded.
    b.type(b"1\n50\n3\n13\n100,0\n14\n100,0\n15\n100,0\nY\nN\n")
    b.settle()
    section = b"5\n70.71\n1\n210.91\n" + b"2\n" * copies + b"3\n"
    rows = []
    for done in range(1, sections + 1):
        b.type(section)
        b.settle()
        if done % 50 == 0:
            b.driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
            heap = b.driver.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"]
            wasm = b.js("return radiocalcPage.active.memory")
            lines = b.js("return document.getElementById('printed').childElementCount")
            rows.append((done, done * copies, heap, wasm, lines))
    return rows


def screenshots(b, directory):
    os.makedirs(directory, exist_ok=True)
    fresh(b, "?rangecalc")
    b.settle()
    b.type(open(os.path.join(SOURCE, "examples", "vhf-air-ground-dbm.txt"), "rb").read().rsplit(b"Q", 1)[0])
    b.settle()
    b.type(b"P\n")
    b.settle()
    b.driver.save_screenshot(os.path.join(directory, "page-rangecalc.png"))
    fresh(b, "?zdesign")
    b.settle()
    b.js("document.getElementById('load-at').value = '144,146,148';"
         "document.getElementById('trace').checked = true")
    b.choose_file("open-load", os.path.join(SOURCE, "examples", "measured-antenna.s1p"))
    b.wait_for("radiocalcPage.active && radiocalcPage.active.from.load && radiocalcPage.active.shown")
    keys = open(os.path.join(SOURCE, "tests", "zdesign", "cases", "measured-antenna.keys"), "rb").read()
    b.settle()
    # Up to the chart of the shunt capacitor: the answers before its plot key.
    b.type(keys[:keys.index(b"16.76\n5\n") + len(b"16.76\n5\n")])
    b.settle()
    b.driver.save_screenshot(os.path.join(directory, "page-zdesign.png"))


SOURCE = None


def main():
    global SOURCE
    site = os.path.abspath(sys.argv[1])
    SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    rows = site_size(site)
    total = sum(z for _, _, z in rows)
    print("site size, gzip -9:")
    for name, raw, z in rows:
        print("  %-16s %8d bytes, %7d gzip'd" % (name, raw, z))
    print("  total %d bytes (%.1f KB) gzip'd" % (total, total / 1024))

    work = tempfile.mkdtemp(prefix="radiocalc-bench-")
    served = os.path.join(work, "site")
    shutil.copytree(site, served)
    with open(os.path.join(served, "empty.html"), "w") as f:
        f.write(EMPTY_PAGE)
    server = browser.Site(served)
    b = browser.Browser()
    b.site_url = server.url
    try:
        repeats = int(sys.argv[sys.argv.index("--first-screen") + 1]) if "--first-screen" in sys.argv else 1
        for _ in range(repeats):
            programs, empties = [], []
            for _ in range(7):
                empties.append(first_screen_ms(b, server.url + "empty.html"))
                programs.append(first_screen_ms(b, server.url + "?zdesign"))
            p, e = statistics.median(programs), statistics.median(empties)
            print("first screen: zdesign %.0f ms, empty canvas %.0f ms (median of 7): %.1f x" % (p, e, p / e))
        b.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
        b.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": False})
        if "--first-screen" in sys.argv:
            return
        p50, p99, n = key_to_paint(b)
        print("key to paint: %d keys, p50 %d frames after the keydown's frame, p99 %d" % (n, p50, p99))
        script, task = idle_script_ms(b)
        print("idle 2 s waiting for a key: script %.1f ms, tasks %.1f ms" % (script, task))
        # At rangecalc's result screen, the Range plot panel in sight.
        script, task = idle_script_ms(b, "?rangecalc", RANGECALC_RESULT, "range-plot")
        print("idle 2 s at rangecalc's result, the Range plot shown: script %.1f ms, tasks %.1f ms"
              % (script, task))
        print("memory (sections, printed copies, JS heap, wasm memory, panel lines):")
        for done, copies, heap, wasm, lines in memory(b):
            print("  %4d sections %5d copies: JS heap %.2f MB, wasm %.2f MB, %d panel lines" %
                  (done, copies, heap / 1e6, wasm / 1e6, lines))
        if "--screenshots" in sys.argv:
            screenshots(b, sys.argv[sys.argv.index("--screenshots") + 1])
    finally:
        b.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
