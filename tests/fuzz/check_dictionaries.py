#!/usr/bin/env python3
# check_dictionaries.py FOLDER — every line of every *.dict in FOLDER must be one libFuzzer
# reads (blank, a "#" comment, or [name=]"value" whose escapes are \\, \" and \xHH), since a
# line it cannot read stops the fuzz program before its first run. Exit status 1 names the
# lines that are not.
import pathlib
import re
import sys

ENTRY = re.compile(rb'^([A-Za-z0-9_]+=)?"(?:[^"\\\r\n]|\\\\|\\"|\\x[0-9A-Fa-f]{2})+"$')


def main(folder):
    dictionaries = sorted(pathlib.Path(folder).glob("*.dict"))
    if not dictionaries:
        print(f"no dictionaries in {folder}")
        return 1
    bad = 0
    for dictionary in dictionaries:
        entries = 0
        for number, line in enumerate(dictionary.read_bytes().split(b"\n"), 1):
            if line.strip() == b"" or line.startswith(b"#"):
                continue
            if not ENTRY.match(line):
                print(f"{dictionary}:{number}: not a dictionary entry: {line!r}")
                bad += 1
            entries += 1
        if entries == 0:
            print(f"{dictionary}: no entries")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
