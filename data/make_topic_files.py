#!/usr/bin/env python3
"""Builds the topic files text01.tp .. text05.tp from topics/*.txt.

The sources are UTF-8 with Polish letters. The topic files are bytes of the programs' code
page: Polish letters lose their marks except the letter L with stroke, which becomes byte
0x9C in both cases; lines end in CR LF.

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
STROKE_L = 0x9C
PLAIN = str.maketrans("ąćęńóśźżĄĆĘŃÓŚŹŻ", "acenoszzACENOSZZ")
MAX_COLUMNS = 77
MAX_BYTES = 78
MAX_LINES = 776


def to_codepage(text, where):
    out = bytearray()
    for ch in text.translate(PLAIN):
        if ch in "łŁ":
            out.append(STROKE_L)
        elif " " <= ch <= "~":
            out.append(ord(ch))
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


def build(source, target):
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
    target.write_bytes(b"".join(line + b"\r\n" for line in converted))
    print(f"{target.name}: {len(converted)} lines, {target.stat().st_size} bytes, "
          f"at most {most_switches} switches a line")


def main():
    here = pathlib.Path(__file__).resolve().parent
    for source in sorted((here / "topics").glob("text*.txt")):
        build(source, here / (source.stem + ".tp"))


if __name__ == "__main__":
    main()
