#!/usr/bin/env python3
"""Generate src/core/text/pinyin_table.inc: the pinyin initial of every GB2312 level-2 character.

Level-1 characters (0xB0A1..0xD7F9) are sorted by reading, so code ranges give their initial.
Level-2 characters (rows 0xD8..0xF7) are sorted by radical and need one entry each. The readings
come from the Unihan database shipped by Debian's unicode-data package:

  kGB0       GB2312 position as row*100+cell (decimal); bytes are row+0xA0, cell+0xA0
  kMandarin  the customary Mandarin reading; its first letter is the initial

For a few polyphones kMandarin gives a reading that is not the one a shop would type for that
character (usually the alphabetically first entry of a dictionary). OVERRIDES lists them with
the reading we use instead; every override must be a reading that Unihan itself attests for the
character (kXHC1983, kTGHZ2013 or kHanyuPinyin), so a typo cannot slip in.

The script checks the result against the expected letter counts, the known first and last
entries and the radical forms that have no entry, and exits non-zero when anything is off.

Usage: tools/gen_pinyin_table.py [--unihan-dir DIR] [--output FILE] [--check]
"""

import argparse
import bz2
import collections
import os
import re
import sys
import unicodedata

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(REPO, "src", "core", "text", "pinyin_table.inc")
DEFAULT_UNIHAN = "/usr/share/unicode"

FIRST_ROW, LAST_ROW = 0xD8, 0xF7
FIRST_CELL, LAST_CELL = 0xA1, 0xFE

# Radical and stroke forms in rows 0xD8..0xF7: no reading, no entry.
NO_ENTRY = (
    "丨 丿 丶 匚 刂 冂 亻 勹 亠 冫 冖 讠 卩 阝 廴 凵 艹 廾 扌 囗 彡 犭 夂 饣 忄 丬 氵 宀 辶 彐 屮 纟 "
    "巛 攵 灬 礻 肀 钅 疒 衤 虍 糸"
).split()

# Character -> (reading used, why). Readings where kMandarin picks a rarer sound.
OVERRIDES = {
    # Surnames and names: the name reading is the one people type.
    "阚": ("kàn", "surname Kan; hǎn is the classical 'roar'"),
    "覃": ("qín", "the common surname Qin; tán is literary"),
    "佴": ("nài", "surname Nai; the standard dictionary keeps only nài"),
    "俟": ("sì", "俟机, 以俟; qí only in the compound surname 万俟"),
    "纥": ("hé", "回纥; gē only in 纥繨"),
    "蕃": ("bō", "吐蕃; the standard dictionary gives bō"),
    "伽": ("gā", "伽马, 伽师"),
    # Words in everyday use.
    "龈": ("yín", "牙龈; kěn is the classical verb 'to gnaw'"),
    "蹒": ("pán", "蹒跚"),
    "噱": ("xué", "噱头"),
    "碡": ("zhóu", "碌碡"),
    "菹": ("zū", "standard reading, as in 菹醢"),
    "饧": ("xíng", "standard reading, as in 饧糖"),
    "鹄": ("hú", "鸿鹄; gǔ only for a target's centre"),
    "铛": ("chēng", "饼铛, 电饼铛"),
    "裼": ("xī", "袒裼"),
    "荑": ("yí", "芟荑"),
    "芘": ("bǐ", "standard reading (the chemical name)"),
    "吖": ("ā", "吖啶, 吖嗪"),
    "腌": ("ā", "腌臜"),
    "囝": ("nān", "child, as in 小囝"),
    # Syllabic nasals: the initial is the consonant actually written.
    "呒": ("ḿ", "呒没; wǔ is obsolete"),
    "唔": ("ńg", "the interjection 唔"),
    # Names whose reading is easy to get wrong. Unihan agrees today; pinned so that a newer
    # Unihan cannot change them unnoticed.
    "亳": ("bó", "亳州"),
    "啻": ("chì", "不啻"),
    "瞿": ("qú", "surname Qu"),
    "谌": ("chén", "surname Chen"),
    "芮": ("ruì", "surname Rui"),
    "邬": ("wū", "surname Wu"),
    "阙": ("quē", "阙如"),
    "佘": ("shé", "surname She"),
    "郗": ("xī", "surname Xi"),
    "眭": ("suī", "surname Sui"),
    "厍": ("shè", "surname She"),
    "蕤": ("ruí", "葳蕤"),
    "罅": ("xià", "罅隙"),
}

EXPECTED_COUNTS = {
    "a": 36, "b": 131, "c": 190, "d": 140, "e": 26, "f": 79, "g": 141, "h": 145, "j": 227,
    "k": 97, "l": 224, "m": 131, "n": 78, "o": 6, "p": 99, "q": 161, "r": 41, "s": 179,
    "t": 107, "w": 81, "x": 169, "y": 262, "z": 216,
}
EXPECTED_TOTAL = 2966
EXPECTED_FIRST = "亍c 丌j 兀w 丐g 廿n 卅s 丕p 亘g 丞c 鬲g 孬n 噩e".split()
EXPECTED_LAST = "鼯w 鼹y 鼷x 鼽q 鼾h 齄z".split()

ENTRIES_PER_LINE = 6


def fail(message):
    print(f"gen_pinyin_table: {message}", file=sys.stderr)
    sys.exit(1)


def read_unihan(path, fields):
    """Return {field: {char: value}} for the requested fields of one Unihan file."""
    result = {field: {} for field in fields}
    opener = bz2.open if path.endswith(".bz2") else open
    with opener(path, "rt", encoding="utf-8") as stream:
        for line in stream:
            if line.startswith("#") or not line.strip():
                continue
            code_point, field, value = line.rstrip("\n").split("\t", 2)
            if field in result:
                result[field][chr(int(code_point[2:], 16))] = value
    return result


def find_unihan_file(directory, name):
    for candidate in (name + ".txt", name + ".txt.bz2"):
        path = os.path.join(directory, candidate)
        if os.path.exists(path):
            return path
    fail(f"{name}.txt not found in {directory} (install Debian's unicode-data package)")


def initial(reading):
    """First letter of a pinyin syllable, tone marks removed: 'ǎo' -> 'a', 'ḿ' -> 'm'."""
    letter = unicodedata.normalize("NFD", reading)[0].lower()
    if not "a" <= letter <= "z":
        fail(f"reading {reading!r} does not start with a letter")
    return letter


def attested_readings(char, readings):
    """Every reading Unihan records for a character, in any of its reading fields."""
    found = set()
    for field, values in readings.items():
        value = values.get(char)
        if value is None:
            continue
        if field in ("kXHC1983", "kTGHZ2013", "kHanyuPinyin"):
            # "0291.030:èr 0815.010:nài" or "10144.030:èr,nài"
            value = " ".join(part.split(":", 1)[-1] for part in value.split())
        found.update(word for word in re.split(r"[\s,]+", value) if word)
    return found


def build_table(unihan_dir):
    gb0 = read_unihan(find_unihan_file(unihan_dir, "Unihan_OtherMappings"), ["kGB0"])["kGB0"]
    reading_fields = ["kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinyin"]
    readings = read_unihan(find_unihan_file(unihan_dir, "Unihan_Readings"), reading_fields)
    mandarin = readings["kMandarin"]

    by_position = {int(value): char for char, value in gb0.items()}
    table = []
    skipped = []
    used_overrides = set()
    for lead in range(FIRST_ROW, LAST_ROW + 1):
        for trail in range(FIRST_CELL, LAST_CELL + 1):
            code = lead << 8 | trail
            char = by_position.get((lead - 0xA0) * 100 + (trail - 0xA0))
            if char is None:
                fail(f"no character at GB2312 0x{code:04X}")
            if char in NO_ENTRY:
                skipped.append(char)
                continue
            if char in OVERRIDES:
                reading = OVERRIDES[char][0]
                if reading not in attested_readings(char, readings):
                    fail(f"override {char} {reading} is not a reading Unihan knows")
                used_overrides.add(char)
            elif char in mandarin:
                # kMandarin may hold a mainland and a Taiwan reading; the first is ours.
                reading = mandarin[char].split()[0]
            else:
                fail(f"no reading for {char} (0x{code:04X}); add an override")
            table.append((code, char, initial(reading)))

    if sorted(skipped) != sorted(NO_ENTRY):
        fail(f"radical forms found: {len(skipped)} of {len(NO_ENTRY)}")
    unused = set(OVERRIDES) - used_overrides
    if unused:
        fail("overrides for characters outside the table: " + " ".join(sorted(unused)))
    return table


def verify(table):
    problems = []
    if len(table) != EXPECTED_TOTAL:
        problems.append(f"{len(table)} entries, expected {EXPECTED_TOTAL}")
    counts = collections.Counter(letter for _, _, letter in table)
    for letter in sorted(set(counts) | set(EXPECTED_COUNTS)):
        if counts[letter] != EXPECTED_COUNTS.get(letter, 0):
            chars = "".join(char for _, char, l in table if l == letter)
            problems.append(
                f"letter {letter}: {counts[letter]}, expected {EXPECTED_COUNTS.get(letter, 0)}"
                f" ({chars})"
            )
    head = [char + letter for _, char, letter in table[: len(EXPECTED_FIRST)]]
    tail = [char + letter for _, char, letter in table[-len(EXPECTED_LAST):]]
    if head != EXPECTED_FIRST:
        problems.append(f"first entries {' '.join(head)}")
    if tail != EXPECTED_LAST:
        problems.append(f"last entries {' '.join(tail)}")
    if problems:
        fail("table does not match:\n  " + "\n  ".join(problems))


def render(table):
    lines = [
        "// Generated by tools/gen_pinyin_table.py, do not edit.",
        "// GB2312 level-2 characters (rows 0xD8..0xF7) and the initial of their reading,",
        f"// ascending by code; {len(table)} entries (radical forms have none).",
    ]
    row = None
    line = []

    def flush():
        if line:
            lines.append("    " + " ".join(line))
            line.clear()

    for code, _, letter in table:
        if code >> 8 != row:
            flush()
            row = code >> 8
            lines.append(f"    // row 0x{row:02X}")
        line.append(f"{{0x{code:04X}, '{letter}'}},")
        if len(line) == ENTRIES_PER_LINE:
            flush()
    flush()
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan-dir", default=DEFAULT_UNIHAN,
                        help="folder holding Unihan_*.txt[.bz2] (default: %(default)s)")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="file to write")
    parser.add_argument("--check", action="store_true",
                        help="only compare with the existing output file")
    args = parser.parse_args()

    table = build_table(args.unihan_dir)
    verify(table)
    text = render(table)
    if args.check:
        try:
            with open(args.output, encoding="utf-8") as stream:
                current = stream.read()
        except FileNotFoundError:
            current = None
        if current != text:
            fail(f"{args.output} is out of date; run tools/gen_pinyin_table.py")
        return
    with open(args.output, "w", encoding="utf-8", newline="\n") as stream:
        stream.write(text)
    print(f"wrote {len(table)} entries to {os.path.relpath(args.output)}")


if __name__ == "__main__":
    main()
