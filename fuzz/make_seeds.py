#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/: whole sessions of both
programs as a user types them (menus, every kind of section, printing, plotting, failures), and
typical inputs of the byte-level targets. Run it again after changing a dialog; the fuzzer adds
its own finds beside these when run with the corpus directory."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def lines(*answers):
    return "".join(a + "\n" for a in answers).encode("ascii")


ZDESIGN = {
    # Text only: two loads, a capacitor kept after a print, a line discarded, calculate mode.
    "text_session": lines("1", "50", "2", "100", "25,10", "200", "30,-5", "Y", "Y",
                          "1", "100", "2", "1", "5", "50", ".66", "10", "3",
                          "15", "1", "100", "50") + b"x" + lines("15", "2", "100", ".66", "90")
                    + b"x" + lines("14", "N"),
    # Graphics: the chart, plots on the clean and the last chart, a VSWR circle, smooth mode.
    "graphics_session": lines("2", "S", "50", "3", "100", "10,20", "150", "25,0", "200", "75,-30",
                              "Y", "N", "Y") + b"k" + lines("6", "50", "4") + b"k" + lines("5")
                        + b"k" + lines("6", "2") + b"k" + lines("1", "10", "50", ".66", "12", "O",
                                                             "5") + b"k" + lines("1", "14", "N"),
    # Every section once, each kept or discarded, then another design.
    "all_sections": lines("1", "75", "1", "144", "40,15", "Y", "N",
                          "1", "47", "3", "2", ".1", "3", "3", "10", ".2", "3", "4", "10", ".2",
                          "3", "5", "50", ".8", "20", "1", "6", "33", "3", "7", ".5", "3",
                          "8", "10", ".1", "3", "9", "10", ".1", "3", "10", "75", ".66", "7", "S",
                          "1", "11", "U", "2", "3", "11", "D", "1.5", "1", "12", "10", "3",
                          "13", "100", "1", "14", "YES", "50", "1", "10", "50,0", "Y", "N", "14",
                          "N"),
    # Arithmetic failures: zero capacitance, zero ratio, a zero frequency; count re-asked.
    "failures": lines("1", "0", "0", "11", "3", "0", "0,0", "Y", "N", "1", "0") + b" "
                + lines("11", "D", "0") + b" " + lines("4", "1E38", "1E38") + b" "
                + lines("15", "1", "0", "0", "5") + b"x" + lines("14", "N"),
    # Odd typing: Backspace, Esc, a long line, text where numbers belong, a cut-off line.
    "odd_typing": b"1\n5\x08\x0850\n\x1bxx\x1b2\nabc\n1\n100\n25 , 10 , 99\nn\n"
                  + b"9" * 300 + b"\n" + b"12.5\n3.5\n" + b"2\n1\n1\n10",
}

RANGECALC = {
    # Colours, dBm units, every option of the menu, a printout, a second calculation, quit.
    "dbm_session": lines("L", "B", "", "N", "TEST LINK", "V", "150", "40", "-100", "3", "3", "2",
                         "1", "5", "P", "G", "6", "6", "1", "H", "2", "9", "X", "45", "-105",
                         "F", "160", "Z", "R", "SECOND", "U", "300", "30", "-95", "0", "0", "1",
                         "3", "3", "P", "Q"),
    # Watts and microvolts, with the entries that are asked again.
    "watts_session": lines("", "Y", "TITLE", "x", "L", "900", "1200", "0", "-5", "10", "0", "2",
                           "10", "10", "3", "16", "1", "5", "1", "3", "15", "p", "q"),
    # A sensitivity above 0 dBm, reversed heights, a budget beyond the curve.
    "range_edges": lines("", "", "", "U", "400", "60", "5", "-150", "20", "20", "0", "15", "15",
                         "P", "H", "1", "1", "X", "-10", "-40", "P", "Q"),
    "cut_off": lines("", "", "T", "V", "150") + b"4",
}

LINE_ITEMS = {
    "numbers": b"50,25,10", "exponents": b"1.5E+20,-1D-3,2e,+.5e-7", "big": b"1E39,-1E39,1E-50",
    "texts": b'"QUOTED, TEXT",5, plain text ,', "junk": b"  12abc,  7x,,-,.,+",
    "editing": b"12\x083\x1b45\r\n67\r8\n", "long": b"1" * 300 + b"\n",
}

def single(v):
    return struct.pack("<f", v)

NUMBER_FORMAT = {
    "free_only": single(14.2), "tenth": single(0.1) + b"##.#", "negative": single(-10) + b"##.#",
    "grouped": single(12345) + b"###,###.##", "grouped_wide": single(123456) + b"###,###.##",
    "small": single(-0.0001) + b"##.##", "overflow": single(1181100) + b"######.##",
    "literal": single(81.45517) + b"FREQ ####.### MHZ", "point_first": single(0.5) + b".##",
    "huge": single(3e38) + b"#,###,###", "tiny": single(1e-30) + b"#.##########",
    "two_fields": single(37) + b"## ##.#",
}

KEY_DECODER = {
    "arrows": b"\x1b[A\x1b[B\x1b[C\x1b[D", "ss3": b"\x1bOP\x1bOQ\x1bOM\x1bOj",
    "tilde": b"\x1b[2~\x1b[3~\x1b[15~\x1b[24~", "linux_fn": b"\x1b[[A\x1b[[E",
    "modifiers": b"\x1b[1;5A\x1b[3;2~", "utf8": "é€😀".encode("utf-8") + b"a",
    "enter": b"a\r\nb\rc\n", "esc_alone": b"\x1b\x1bx\x1b\x03", "report": b"\x1b[?62;c\x1b[12;40R",
    "typing": b"50\x08\x7f25,10\r",
}


# Device binding: a block-size byte, the keys file, 0xFF, then the keys typed after it.
def binding(block, keys_file, typed=None):
    seed = bytes([block]) + keys_file
    return seed if typed is None else seed + b"\xff" + typed


DEVICE_BINDING = {
    # A design replayed in blocks of 2 bytes (CR LF split across blocks), then printed by hand.
    "replay_then_print": binding(1, b"1\r\n50\r\n1\r\n100\r\n25,10\r\n", lines("Y", "Y", "1", "47", "2")),
    # Everything in the keys file, lone CRs, in blocks of one byte; nothing typed.
    "keys_file_only": binding(0, b"1\r50\r2\r100\r25,10\r200\r30,-5\rY\rN\r14\rN\r"),
    # Graphics: every wait records a bitmap too; the chart's keys typed after a short keys file.
    "graphics": binding(40, lines("2", "S"), lines("50", "1", "100", "25,10", "Y", "N", "Y") + b"k"
                        + lines("14", "N")),
    # A keys file ending in CR and typed keys starting with LF: two Enters, one from each.
    "cr_then_lf": binding(63, b"1\r", b"\n50\n1\n"),
}


def printer_text(text):
    return bytes([0, len(text)]) + text


# File printer: operations (0 text, 1 end line, 2 a number in free format).
FILE_PRINTER = {
    "report": printer_text(b"\x1b@") + b"\x01" + printer_text(b"RANGE REPORT") + b"\x01"
              + printer_text(b"FREQ") + b"\x02" + single(145.0) + b"\x01",
    "past_column_80": printer_text(b"A" * 70) + printer_text(b"B" * 20) + printer_text(b"C" * 99)
                      + b"\x01",
    "escape_at_the_edge": printer_text(b"D" * 79 + b"\x1b") + printer_text(b"@EFG") + b"\x01",
    "numbers": b"\x02" + single(1.5e20) + b"\x02" + single(-14.2) + b"\x02" + single(3.4e38),
}


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


write("zdesign_session", ZDESIGN)
write("rangecalc_session", RANGECALC)
write("line_items", LINE_ITEMS)
write("number_format", NUMBER_FORMAT)
write("key_decoder", KEY_DECODER)
write("device_binding", DEVICE_BINDING)
write("file_printer", FILE_PRINTER)
