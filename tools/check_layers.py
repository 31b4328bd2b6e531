#!/usr/bin/env python3
"""Keeps the includes of the run-time and the programs in the order of their layers.

    model < services < devices < front-ends < command line < programs
                                 devices < the RF library < programs

A file may include its own layer and those below it. The programs use the services (and the
devices for their own files), never the machine model or a front-end directly, and never each
other. Inside the front-ends, the terminal, the keys and any other subfolder stand side by side:
each may use the front-end root (the scripted keyboard, the recorder, line ends), not a sibling.

Reads the tracked files (git ls-files); prints one line per wrong include, naming the file, the
line, the header and the rule, and exits 1 when there is any. Tests, benchmarks, fuzz targets and
tools may include anything.
"""
import re
import subprocess
import sys

RANK = {"model": 0, "services": 1, "devices": 2, "rf": 2.5, "frontend": 3, "app": 4, "program": 5}
NAMES = {
    "model": "the machine model (common/model/)",
    "services": "the services (common/*.h)",
    "devices": "the devices (common/devices/)",
    "frontend": "the front-ends (common/frontend/)",
    "app": "the command line (common/app/)",
    "rf": "the RF library (rf/)",
    "program": "a program",
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer of a tracked path, and its group inside the layer (a program, a subfolder)."""
    parts = path.split("/")
    if parts[0] in ("rangecalc", "zdesign", "zmatch"):
        return "program", parts[0]
    if parts[0] == "rf":
        return "rf", ""
    if parts[0] != "common" or len(parts) < 2:
        return None, None
    if len(parts) == 2:
        return "services", ""
    if parts[1] == "model":
        return "model", ""
    if parts[1] == "devices":
        return "devices", ""
    if parts[1] == "app":
        return "app", ""
    if parts[1] == "frontend":
        return "frontend", parts[2] if len(parts) > 3 else ""
    return None, None


def rule_broken(source, header):
    """The rule that including `header` from `source` breaks, or None."""
    src_layer, src_group = layer_of(source)
    hdr_layer, hdr_group = layer_of(header)
    if src_layer is None or hdr_layer is None:
        return None
    if src_layer == "program":
        if hdr_layer == "program" and hdr_group != src_group:
            return "a program never includes another program"
        if hdr_layer in ("model", "frontend"):
            return "a program uses the services, never %s" % NAMES[hdr_layer]
        return None
    if src_layer == "rf" and hdr_layer == "model":
        return "the RF library uses the services, never the machine model"
    if RANK[hdr_layer] > RANK[src_layer]:
        return "%s may not include %s, a layer above it" % (NAMES[src_layer], NAMES[hdr_layer])
    if src_layer == "frontend" and hdr_layer == "frontend":
        if hdr_group and src_group != hdr_group:
            where = "common/frontend/%s/" % src_group if src_group else "the front-end root"
            return "%s may not include its sibling common/frontend/%s/" % (where, hdr_group)
    return None


def main():
    files = subprocess.run(["git", "ls-files", "common", "rf", "rangecalc", "zdesign", "zmatch"],
                           capture_output=True, text=True, check=True).stdout.split()
    faults = 0
    for path in files:
        if not path.endswith((".h", ".cpp")):
            continue
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                rule = rule_broken(path, m.group(1))
                if rule:
                    print("%s:%d: includes %s: %s" % (path, number, m.group(1), rule))
                    faults += 1
    if faults:
        print("check_layers: %d include(s) against the layers" % faults)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
