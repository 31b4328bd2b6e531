"""The options a case of tests/<program>/cases/ runs with, for the scripts that run the cases
outside the test suite (tools/compare_builds.py, tests/web/compare_native.py).

NAME.args beside NAME.keys holds one option a line, "--name" or "--name VALUE". A value with a "/"
is a file the case reads, named from the cases folder: it is handed over as its bytes under its
own base name, so that the run reads it from its own directory and names it there as it would
anywhere. Any other value (an output file) stays as written, in the run's directory."""

import os


def case_options(folder, keys_name):
    """(options, files): the options as a flat list, and {base name: bytes} of the files read."""
    path = os.path.join(folder, keys_name[: -len(".keys")] + ".args")
    options, files = [], {}
    if not os.path.exists(path):
        return options, files
    with open(path) as f:
        for line in f.read().splitlines():
            if not line:
                continue
            name, _, value = line.partition(" ")
            options.append(name)
            if not value:
                continue
            if "/" in value:
                with open(os.path.normpath(os.path.join(folder, value)), "rb") as source:
                    files[os.path.basename(value)] = source.read()
                value = os.path.basename(value)
            options.append(value)
    return options, files


def merged(base, extra):
    """`base` with the options of `extra` added; an option both give takes `extra`'s value
    (a program refuses an option given twice)."""
    names = {o for o in extra if o.startswith("--")}
    out, i = [], 0
    while i < len(base):
        takes_value = i + 1 < len(base) and not base[i + 1].startswith("--")
        if base[i] not in names:
            out += base[i : i + 2] if takes_value else base[i : i + 1]
        i += 2 if takes_value else 1
    return out + list(extra)
