"""Headless Chromium driving the site: a static server on 127.0.0.1 for build-web/site, the
browser (Debian's chromium and chromedriver through python3-selenium) with a fresh profile and
its downloads in a folder of the test's own, and what the tests and benchmarks read back: the
canvas as image pixels (each checked to be a whole block of device pixels), the screen's text,
and the native program's --record screens drawn the way the page draws them, with the font of
common/model/font.cpp read from its drawings."""
import base64
import functools
import glob
import http.server
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.keys import Keys

WIDTH, HEIGHT, BITMAP_ROWS = 640, 480, 200
TEXT_INK = (170, 170, 170)  # colour 7 of the text screen
GRAPHICS_INK = (255, 255, 255)


def find_chromium():
    for name in (os.environ.get("RADIOCALC_CHROMIUM"), "chromium", "chromium-browser"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError("no chromium on PATH (tools/setup.sh installs it)")


class Site:
    """build-web/site served on 127.0.0.1 at a free port, until close()."""

    def __init__(self, directory):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=directory)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless Chromium with a fresh profile; downloads land in self.downloads."""

    def __init__(self, width=1700, height=1200):
        self.profile = tempfile.mkdtemp(prefix="radiocalc-chromium-")
        self.downloads = tempfile.mkdtemp(prefix="radiocalc-downloads-")
        options = webdriver.ChromeOptions()
        options.binary_location = find_chromium()
        for arg in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", "--no-first-run",
                    "--disable-quic", "--force-device-scale-factor=1",
                    "--window-size=%d,%d" % (width, height),
                    "--user-data-dir=" + self.profile):
            options.add_argument(arg)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium will not start as root without it
        options.add_experimental_option("prefs", {
            "download.default_directory": self.downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        self.driver = webdriver.Chrome(service=Service(driver), options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, url):
        self.driver.get(url)

    def forget(self):
        """Clears what the site keeps in the browser: its settings and its kept sessions."""
        self.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          localStorage.clear();
          const r = indexedDB.deleteDatabase('radiocalc');
          r.onsuccess = r.onerror = r.onblocked = () => done(true);
        """)

    def wait_for(self, condition, timeout=30, what="the page"):
        end = time.time() + timeout
        while time.time() < end:
            value = self.js("return " + condition)
            if value:
                return value
            time.sleep(0.02)
        raise AssertionError("timed out waiting for %s: %s" % (what, condition))

    def settle(self, timeout=30):
        """Until the program waits for a key with none left to take, or has ended."""
        self.wait_for("window.radiocalcPage && (radiocalcPage.waiting || radiocalcPage.ended)",
                      timeout, "the program to wait for a key")

    def resume(self, label="Resume it"):
        """Answers the offer of a kept session (a fresh session runs under it meanwhile) and
        waits until the resumed session is on the screen."""
        before = self.js("return radiocalcPage.active ? radiocalcPage.active.id : null")
        self.driver.find_element("xpath", "//button[text()=%r]" % label).click()
        self.wait_for("radiocalcPage.active && radiocalcPage.active.id !== %s && radiocalcPage.active.shown"
                      % ("null" if before is None else repr(before)), what="the resumed session")

    def keyboard(self):
        return self.driver.find_element("id", "keyboard")

    def type(self, keys_bytes):
        """Types bytes of a keys file as real key events: LF as Enter, 8 Backspace, 27 Esc."""
        text = ""
        for b in keys_bytes:
            text += {10: Keys.ENTER, 13: Keys.ENTER, 8: Keys.BACKSPACE, 27: Keys.ESCAPE}.get(b, chr(b))
        self.keyboard().send_keys(text)

    def press_f12(self):
        self.keyboard().send_keys(Keys.F12)

    def choose_file(self, input_id, path):
        self.driver.find_element("id", input_id).send_keys(path)

    def click(self, element_id):
        self.driver.find_element("id", element_id).click()

    def text(self):
        return self.js("return radiocalcPage.text")

    def notice(self):
        return self.js("var n = document.getElementById('notice');"
                       "return n.hidden ? '' : document.getElementById('notice-text').textContent")

    def canvas_image(self):
        """The canvas as 640 x 480 RGB bytes, each image pixel checked to be a block of k x k
        equal device pixels (k the page's scale); raises on a block that is not."""
        result = self.js("""
          const c = document.getElementById('screen');
          const k = radiocalcPage.scale;
          if (c.width !== 640 * k || c.height !== 480 * k) return 'size ' + c.width + 'x' + c.height;
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          const out = new Uint8Array(640 * 480 * 3);
          for (let y = 0; y < 480; ++y) for (let x = 0; x < 640; ++x) {
            const i = ((y * k) * c.width + x * k) * 4;
            for (let dy = 0; dy < k; ++dy) for (let dx = 0; dx < k; ++dx) {
              const j = ((y * k + dy) * c.width + x * k + dx) * 4;
              if (d[j] !== d[i] || d[j + 1] !== d[i + 1] || d[j + 2] !== d[i + 2])
                return 'block ' + x + ',' + y + ' is not whole';
            }
            out.set([d[i], d[i + 1], d[i + 2]], (y * 640 + x) * 3);
          }
          let s = '';
          for (let i = 0; i < out.length; i += 8192) s += String.fromCharCode.apply(null, out.subarray(i, i + 8192));
          return 'ok' + btoa(s);
        """)
        if not result.startswith("ok"):
            raise AssertionError("canvas: " + result)
        return base64.b64decode(result[2:])

    def downloaded(self, name, timeout=20):
        """The bytes of a finished download called `name` (removed from the folder)."""
        path = os.path.join(self.downloads, name)
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(path) and not glob.glob(path + "*.crdownload"):
                time.sleep(0.1)
                with open(path, "rb") as f:
                    data = f.read()
                os.remove(path)
                return data
            time.sleep(0.05)
        raise AssertionError("no download %s in %s: %s" % (name, self.downloads, os.listdir(self.downloads)))


def font_glyphs(source_dir):
    """The glyphs of codes 32..126 from the drawings of common/model/font.cpp: eight rows of
    eight pixels each, '.' a background pixel."""
    with open(os.path.join(source_dir, "common", "model", "font.cpp")) as f:
        text = f.read()
    rows = re.findall(r'"([^"\n]{8})"', text[text.index("kDrawings"):])
    glyphs = {}
    for i in range(95):
        glyphs[32 + i] = [[ch != "." for ch in row] for row in rows[i * 8:(i + 1) * 8]]
    return glyphs


def source_row(image_row):
    return image_row * BITMAP_ROWS // HEIGHT


def text_image(record_text, glyphs):
    """A recorded text screen drawn as the page draws it: white (colour 7) on black."""
    lines = record_text.split("\n")
    image = bytearray(WIDTH * HEIGHT * 3)
    for y in range(HEIGHT):
        s = source_row(y)
        row, gy = divmod(s, 8)
        line = lines[row] if row < len(lines) else ""
        for col, ch in enumerate(line[:80]):
            glyph = glyphs.get(ord(ch))
            if not glyph:
                continue
            for gx in range(8):
                if glyph[gy][gx]:
                    i = (y * WIDTH + col * 8 + gx) * 3
                    image[i:i + 3] = bytes(TEXT_INK)
    return bytes(image)


def pbm_image(pbm):
    """A recorded P4 bitmap drawn as the page and the PNG dump draw it: white on black, each
    bitmap row repeated onto the image rows that show it."""
    assert pbm.startswith(b"P4")
    header_end = 0
    fields = 0
    i = 2
    while fields < 2:
        while pbm[i:i + 1].isspace():
            i += 1
        while not pbm[i:i + 1].isspace():
            i += 1
        fields += 1
    header_end = i + 1
    bits = pbm[header_end:]
    image = bytearray(WIDTH * HEIGHT * 3)
    for y in range(HEIGHT):
        s = source_row(y)
        for x in range(WIDTH):
            if bits[s * 80 + x // 8] & (0x80 >> (x % 8)):
                i = (y * WIDTH + x) * 3
                image[i:i + 3] = bytes(GRAPHICS_INK)
    return bytes(image)


def first_difference(a, b):
    for i in range(0, min(len(a), len(b)), 3):
        if a[i:i + 3] != b[i:i + 3]:
            return "pixel (%d, %d): page %s, native %s" % (
                (i // 3) % WIDTH, (i // 3) // WIDTH, tuple(a[i:i + 3]), tuple(b[i:i + 3]))
    return "sizes %d and %d" % (len(a), len(b))


def run_native(binary, args, keys, cwd):
    return subprocess.run([binary] + args, input=keys, cwd=cwd, capture_output=True, timeout=120)


def records(directory):
    """The recorded waits in order: (kind, text, pbm or None)."""
    out = []
    for name in sorted(os.listdir(directory)):
        m = re.match(r"(\d{6})-(line|key)\.txt$", name)
        if not m:
            continue
        with open(os.path.join(directory, name)) as f:
            text = f.read()
        pbm_path = os.path.join(directory, name[:-4] + ".pbm")
        pbm = open(pbm_path, "rb").read() if os.path.exists(pbm_path) else None
        out.append((m.group(2), text, pbm))
    return out
