#!/usr/bin/env python3
"""Builds the topic files text01.tp .. text05.tp from topics/*.txt.

The sources are UTF-8 with Polish letters. The topic files are bytes of the screen's code
page (pc/model/codepage.tsv): every Polish letter at its own byte (a with ogonek 0x86, l with
stroke 0x92, capital L with stroke 0x9C, ...); lines end in CR LF. A character the code page
lacks, a control character, or one whose byte the viewer takes for a colour switch is refused.

Markup of a source line:
  "# text"   a heading (magenta)
  "~ text"   a remark (blue)
  "| code"   a line of an example program (green); "| " becomes two blanks
  `word`     inside other lines: a keyword or name (red), then back to the page's cyan

No line may reach the last columns of the page: the viewer pads every line with blanks to
the same width counted with its colour switch bytes, so the shown characters of every line
plus the most switches of any line stay within 77 columns, and no line passes 78 bytes.
"""
import pathlib
import sys

HEADING, REMARK, EXAMPLE, KEYWORD, PAGE = b"\xAF", b"\xB2", b"\xB1", b"\xB0", b"\xB4"
SWITCHES = set(HEADING + REMARK + EXAMPLE + KEYWORD + PAGE)
MAX_COLUMNS = 77
MAX_BYTES = 78
MAX_LINES = 776


def read_codepage(path):
    """Unicode character -> byte for the shown bytes above 0x7F that are no colour switch."""
    table = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        fields = line.split("\t")
        if line.startswith("#") or len(fields) < 2 or not fields[1].startswith("U+"):
            continue
        byte = int(fields[0], 16)
        if byte >= 0x80 and byte not in SWITCHES:
            table[chr(int(fields[1][2:], 16))] = byte
    return table


CODEPAGE = read_codepage(pathlib.Path(__file__).resolve().parent.parent / "pc" / "model" / "codepage.tsv")


def to_codepage(text, where):
    out = bytearray()
    for ch in text:
        if " " <= ch <= "~":
            out.append(ord(ch))
        elif ch in CODEPAGE:
            out.append(CODEPAGE[ch])
        else:
            sys.exit(f"{where}: character {ch!r} has no place in the code page")
    return bytes(out)


def convert_line(line, where):
    if line.startswith("# "):
        return HEADING + to_codepage(line[2:], where)
    if line.startswith("~ "):
        return REMARK + to_codepage(line[2:], where)
    if line == "|" or line.startswith("| "):
        return EXAMPLE + to_codepage("  " + line[2:], where)
    parts = line.split("`")
    if len(parts) % 2 == 0:
        sys.exit(f"{where}: unmatched `")
    out = bytearray()
    for i, part in enumerate(parts):
        if i % 2 == 1:
            out += KEYWORD + to_codepage(part, where) + PAGE
        else:
            out += to_codepage(part, where)
    return bytes(out)


def convert(source):
    lines = source.read_text(encoding="utf-8").splitlines()
    converted = []
    for number, line in enumerate(lines, 1):
        converted.append(convert_line(line.rstrip(), f"{source.name}:{number}"))
    if len(converted) > MAX_LINES:
        sys.exit(f"{source.name}: {len(converted)} lines, at most {MAX_LINES}")
    most_switches = max(sum(b in SWITCHES for b in line) for line in converted)
    for number, line in enumerate(converted, 1):
        shown = sum(b not in SWITCHES for b in line)
        if shown + most_switches > MAX_COLUMNS or len(line) > MAX_BYTES:
            sys.exit(f"{source.name}:{number}: line too long ({shown} shown, {len(line)} bytes)")
    return b"".join(line + b"\r\n" for line in converted), len(converted), most_switches


def main():
    """Writes the topic files; with --check only tells whether they match their sources."""
    check = sys.argv[1:] == ["--check"]
    here = pathlib.Path(__file__).resolve().parent
    stale = []
    for source in sorted((here / "topics").glob("text*.txt")):
        target = here / (source.stem + ".tp")
        data, lines, most_switches = convert(source)
        if check:
            if not target.exists() or target.read_bytes() != data:
                stale.append(target.name)
            continue
        target.write_bytes(data)
        print(f"{target.name}: {lines} lines, {len(data)} bytes, "
              f"at most {most_switches} switches a line")
    if stale:
        sys.exit(f"{', '.join(stale)}: not made from topics/ (run data/make_topic_files.py)")


if __name__ == "__main__":
    main()
