#!/usr/bin/python3
"""A PDF as three strict readers see it: qpdf --check, mutool info and pypdf in strict mode.

Checks the whole file and, with --cuts, the documents it held after earlier updates (the file cut
after a complete update: after "startxref", its offset and "%%EOF"). Every reader must open each
one without a warning, and all three must count the same pages (--pages: that many in the whole
file). Prints one line per complaint and exits 1, or prints how many documents it checked.

    pdf_readers.py [--cuts every|sample] [--pages N] FILE

--cuts every checks the document after every update; sample the first 30 and those that bring the
page count to 2, 9, 65 or 513 (where the page tree grows a level), and the whole file.

mupdf is asked for the document and its first page (`mutool info FILE 1`): it takes time that grows
with the square of the updates (8 s for the 30,000 of 2,000 range reports), and all of it again for
every page's information.
"""

import argparse
import io
import logging
import os
import re
import subprocess
import sys
import tempfile
import warnings
from concurrent.futures import ThreadPoolExecutor

import pypdf

UPDATE_END = re.compile(rb"startxref\n\d+\n%%EOF\n")
PAGE_OBJECT = re.compile(rb"/Type/Page[^s]")
SAMPLE_PAGES = {2, 9, 65, 513}


class Complaints(logging.Handler):
    """pypdf tells what it had to repair through its logger and through warnings."""

    def __init__(self):
        super().__init__(logging.WARNING)
        self.seen = []

    def emit(self, record):
        self.seen.append(record.getMessage())


def update_ends(data):
    return [m.end() for m in UPDATE_END.finditer(data)]


def chosen_cuts(data, how):
    ends = update_ends(data)
    if how == "every":
        return ends
    chosen = set(ends[:30])
    pages = 0
    start = 0
    for end in ends:
        before = pages
        pages += len(PAGE_OBJECT.findall(data, start, end))
        start = end
        if pages != before and pages in SAMPLE_PAGES:
            chosen.add(end)
    return sorted(chosen)


def start(argv):
    return subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def qpdf_pages(path, complaints):
    check, count = start(["qpdf", "--check", path]), start(["qpdf", "--show-npages", path])
    out, err = check.communicate()
    pages, _ = count.communicate()
    said = out + err
    if check.returncode != 0 or "WARNING" in said or "damaged" in said:
        complaints.append("qpdf --check (status %d): %s" % (check.returncode, said.strip()))
        return None
    return int(pages) if count.returncode == 0 else None


def mutool_pages(info, complaints):
    out, err = info.communicate()
    if info.returncode != 0 or err.strip():
        complaints.append("mutool info (status %d): %s" % (info.returncode, err.strip()))
        return None
    found = re.search(r"^Pages: (\d+)$", out, re.MULTILINE)
    return int(found.group(1)) if found else None


def pypdf_pages(data, complaints):
    handler = Complaints()
    logger = logging.getLogger("pypdf")
    logger.addHandler(handler)
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            reader = pypdf.PdfReader(io.BytesIO(data), strict=True)
            count = len(reader.pages)
            for page in reader.pages:
                page.get_contents()
            if count:
                reader.pages[-1].extract_text()
        said = handler.seen + [str(w.message) for w in caught]
        if said:
            complaints.append("pypdf strict: " + "; ".join(said))
        return count
    except Exception as e:  # pylint: disable=broad-except
        complaints.append("pypdf strict: %s: %s" % (type(e).__name__, e))
        return None
    finally:
        logger.removeHandler(handler)


def external(path):
    """qpdf and mupdf on one document, both at once; for a worker thread."""
    complaints = []
    mutool = start(["mutool", "info", path, "1"])
    qpdf = qpdf_pages(path, complaints)
    return qpdf, mutool_pages(mutool, complaints), complaints


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cuts", choices=["every", "sample"])
    parser.add_argument("--pages", type=int)
    parser.add_argument("file")
    args = parser.parse_args()
    with open(args.file, "rb") as f:
        data = f.read()
    cuts = chosen_cuts(data, args.cuts) if args.cuts else []
    if len(data) not in cuts:
        cuts.append(len(data))
    failures = 0
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(4) as pool:
        readers = {}
        for cut in cuts:
            path = args.file
            if cut != len(data):
                path = os.path.join(scratch, "cut-%d.pdf" % cut)
                with open(path, "wb") as f:
                    f.write(data[:cut])
            readers[cut] = pool.submit(external, path)
        # pypdf here, one document after the other, while the other two run in their processes.
        for cut in cuts:
            complaints = []
            pages = pypdf_pages(data[:cut], complaints)
            qpdf, mutool, said = readers[cut].result()
            complaints += said
            counts = {"qpdf": qpdf, "mutool": mutool, "pypdf": pages}
            if len(set(counts.values())) != 1:
                complaints.append("page counts differ: %s" % counts)
            if cut == len(data) and args.pages is not None and pages != args.pages:
                complaints.append("%s pages, not %d" % (pages, args.pages))
            for c in complaints:
                print("cut at %d of %d: %s" % (cut, len(data), c))
            failures += len(complaints) > 0
    if failures:
        return 1
    print("%d documents checked" % len(cuts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
