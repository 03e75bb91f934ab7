#!/usr/bin/env python3
"""Writes tables.cpp: the Unicode property ranges behind string-literal
escaping and identifier checks.

Usage: gen_tables.py [UNICODE_DATA_DIR] > tables.cpp
The directory (default /usr/share/unicode, Debian's unicode-data package) must
hold UnicodeData.txt and DerivedCoreProperties.txt; the escaping tables come
from it. The identifier tables come from the Rust compiler itself ($RUSTC,
default rustc): xid_probe.rs asks it about every code point, so the core
judges identifiers exactly as that compiler does, whatever Unicode version it
follows. Run clang-format on the result before committing it.
"""

import os
import re
import subprocess
import sys
import tempfile

MAX_CODE_POINT = 0x10FFFF

# General categories whose characters are escaped as \u{..} in string literals.
# Unassigned code points (Cn) are not listed in UnicodeData.txt at all.
NOT_PRINTABLE_CATEGORIES = {"Cc", "Cf", "Cs", "Co", "Zl", "Zp", "Zs"}
ASCII_SPACE = 0x20


def unicode_version(path):
    with open(path, encoding="utf-8") as f:
        match = re.match(r"# DerivedCoreProperties-(\d+\.\d+\.\d+)\.txt", f.readline())
    if not match:
        sys.exit(f"{path}: no version line")
    return match.group(1)


def assigned_categories(path):
    """Yields (first, last, category) for every assigned range."""
    range_start = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            code, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                range_start = code
                continue
            if name.endswith(", Last>"):
                yield range_start, code, category
                range_start = None
                continue
            yield code, code, category


def not_printable_code_points(path):
    assigned = set()
    result = set()
    for first, last, category in assigned_categories(path):
        for code in range(first, last + 1):
            assigned.add(code)
            if category in NOT_PRINTABLE_CATEGORIES:
                result.add(code)
    result.update(c for c in range(MAX_CODE_POINT + 1) if c not in assigned)
    result.discard(ASCII_SPACE)
    return result


def derived_property(path, wanted):
    result = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            codes, prop = (part.strip() for part in line.split(";"))
            if prop != wanted:
                continue
            first, _, last = codes.partition("..")
            result.update(range(int(first, 16), int(last or first, 16) + 1))
    return result


def rustc_version(rustc):
    return subprocess.run([rustc, "--version"], check=True, capture_output=True, text=True).stdout.strip()


def probe_identifiers(rustc):
    """Returns (starts, continues, normalized) as the compiler judges them."""
    probe_source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xid_probe.rs")
    with tempfile.TemporaryDirectory() as work:
        probe = os.path.join(work, "libxid_probe.so")
        subprocess.run([rustc, "--edition", "2021", "--crate-type", "proc-macro", "-O",
                        probe_source, "-o", probe], check=True)
        answers = subprocess.run(
            [rustc, "--edition", "2021", "--crate-type", "lib", "--emit", "metadata",
             "--crate-name", "xid_probe_run", "--extern", f"xid_probe={probe}",
             "-o", os.path.join(work, "run.rmeta"), "-"],
            input="xid_probe::probe! {}\n", check=True, capture_output=True, text=True).stdout
    sets = {"start": set(), "continue": set(), "normalized": set()}
    for line in answers.splitlines():
        kind, first, *last = line.split()
        sets[kind].update(range(int(first, 16), int(last[0] if last else first, 16) + 1))
    # XID_Start leaves `_` out; the compiler accepts it alone as a rule of its own.
    sets["start"].discard(ord("_"))
    return sets["start"], sets["continue"], sets["normalized"]


def check_normalized_agree(normalized, probed, data, assigned, name):
    """The compiler judges a code point that it normalizes (NFC) by its normal
    form, while the tables hold the code point's own property, which is what
    the lexer asks. Both must agree with the character database; stop where
    they do not, or where the database cannot tell."""
    for code in sorted(normalized):
        if code not in assigned:
            sys.exit(f"{name}: U+{code:04X} is normalized but unknown to the character database")
        if (code in probed) != (code in data):
            sys.exit(f"{name}: U+{code:04X} is judged by its normal form; its own property differs")


def ranges(code_points):
    result = []
    for code in sorted(code_points):
        if result and result[-1][1] == code - 1:
            result[-1][1] = code
        else:
            result.append([code, code])
    return result


def table(name, code_points):
    rows = [f"    {{0x{first:X}, 0x{last:X}}}," for first, last in ranges(code_points)]
    return f"constexpr CodePointRange {name}[] = {{\n" + "\n".join(rows) + "\n};\n"


def main():
    data_dir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    unicode_data = os.path.join(data_dir, "UnicodeData.txt")
    derived = os.path.join(data_dir, "DerivedCoreProperties.txt")
    version = unicode_version(derived)
    rustc = os.environ.get("RUSTC", "rustc")
    starts, continues, normalized = probe_identifiers(rustc)
    assigned = {code for first, last, _ in assigned_categories(unicode_data)
                for code in range(first, last + 1)}
    check_normalized_agree(normalized, starts, derived_property(derived, "XID_Start"), assigned,
                           "XID_Start")
    check_normalized_agree(normalized, continues, derived_property(derived, "XID_Continue"),
                           assigned, "XID_Continue")
    tables = [
        ("kGraphemeExtend", derived_property(derived, "Grapheme_Extend")),
        ("kNotPrintable", not_printable_code_points(unicode_data)),
        ("kXidStart", starts),
        ("kXidContinue", continues),
    ]
    out = sys.stdout
    out.write("// Generated by gen_tables.py. Do not edit; run the script again.\n")
    out.write("//\n")
    out.write(f"// kGraphemeExtend, kNotPrintable: the Unicode {version} character database.\n")
    out.write(f"// kXidStart, kXidContinue: as {rustc_version(rustc)} judges identifiers.\n")
    out.write("// kNotPrintable: general categories Cc Cf Cs Co Cn Zl Zp Zs, minus the ASCII space.\n")
    out.write('#include "unicode/tables.h"\n\n#include "unicode/ranges.h"\n\n')
    out.write("namespace velmora::unicode {\n\nnamespace {\n\n")
    for name, code_points in tables:
        out.write(table(name, code_points))
        out.write("\n")
    out.write("}  // namespace\n\n")
    out.write("bool is_grapheme_extend(char32_t c) { return in_ranges(kGraphemeExtend, c); }\n")
    out.write("bool is_printable(char32_t c) { return !in_ranges(kNotPrintable, c); }\n")
    out.write("bool is_xid_start(char32_t c) { return in_ranges(kXidStart, c); }\n")
    out.write("bool is_xid_continue(char32_t c) { return in_ranges(kXidContinue, c); }\n")
    out.write("\n}  // namespace velmora::unicode\n")


if __name__ == "__main__":
    main()
