#!/usr/bin/python3
"""Prints every character the game can show, for the font subset.

The characters are: printable ASCII (numbers, names and any plain text the game formats), every
string value of the JSON and scene files under content/ (level notes, settings texts, tutorial
lines), and every string literal of the game's C++ sources (the code's own texts: buttons,
notices, cards), with their escapes decoded. Documentation (*.md) and the tests are left out.
"""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CODE_DIRS = ["app", "ads", "board", "composition", "core", "game", "platform", "presentation", "services"]

# A C++ string literal, with an optional u8 prefix; raw strings are not used by the game's texts.
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": b"\n", "t": b"\t", "r": b"\r", "0": b"\0", "\\": b"\\", '"': b'"', "'": b"'", "a": b"\a",
           "b": b"\b", "f": b"\f", "v": b"\v", "?": b"?"}


def decode_literal(body):
    """The UTF-8 text a literal's body stands for (\\xNN bytes, \\uNNNN, \\NNN and the short escapes)."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "uU":
            n = 4 if e == "u" else 8
            out += chr(int(body[i + 2:i + 2 + n], 16)).encode("utf-8")
            i += 2 + n
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += ESCAPES.get(e, e.encode("utf-8"))
            i += 2
    return out.decode("utf-8", errors="replace")


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)
    elif isinstance(value, dict):
        for v in value.values():
            yield from json_strings(v)


def main():
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in sorted((ROOT / "content").rglob("*")):
        if path.suffix in (".json", ".scene"):
            try:
                data = json.loads(path.read_text(encoding="utf-8"))
            except ValueError as e:
                sys.exit(f"{path}: not JSON ({e})")
            for s in json_strings(data):
                chars.update(s)
    for folder in CODE_DIRS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                for m in LITERAL.finditer(path.read_text(encoding="utf-8")):
                    chars.update(decode_literal(m.group(1)))
    # Control characters are laid out, never drawn.
    shown = sorted(c for c in chars if c.isprintable() and c != "\ufffd")
    sys.stdout.write("".join(shown))


if __name__ == "__main__":
    main()
