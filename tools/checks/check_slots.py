#!/usr/bin/env python3
"""Interface slot guard: every interfaces/IOS_*.h keeps the order of its virtual functions.

The core and the plug-in never link each other; they share objects only through these
headers, so a reordered, inserted or removed virtual function silently breaks the other side.
Each virtual function carries its slot number in a comment, numbered from 0 in declaration
order:
    virtual short Close() = 0;                       // slot 11
    virtual long AppReserved10() { return 0; }       // slot 10, reserved
    // slot 2: a leading comment block that starts with the slot is accepted as well
    virtual short Set(long index, long value) = 0;
    virtual ~IOS_IntArray() = default;               // slots 9, 10   (a destructor takes two)
A class derived from another interface continues its base's numbering.

The database layer's connection class CZIMdb (core/database/UZIMdb.h) and its back ends
(core/database/UZIMdb_*.h) are guarded the same way: callers reach a back end's operations by
their places in the connection's table, so the connection's own run from slot 0 (its
destructor, which overrides the virtual base's, takes slots 0 and 1 of its own table) and a
back end's own operations (declared `virtual`, without `override`) follow the connection's
last. Declarations that override a guarded base's operation take no new slot.

Two checks:
  1. the comments: every virtual function has its slot comment, the numbers run 0, 1, 2 ...
     in declaration order (so a reordered, inserted, duplicated or missing slot fails);
  2. the recorded table (interfaces/slot_table.txt): for each interface recorded there, the
     functions keep their recorded slots (name and parameter count); new slots may only be
     appended. This catches an insertion whose comments were renumbered to match.
     Interfaces not yet in the table are checked by their comments only; `--record` writes
     the table from the headers once a change of slots is intended.

Usage: check_slots.py [--root DIR] [--record]
Exit status 0 when every interface is in order, 1 with one line per fault on stderr.
"""
import argparse
import glob
import os
import re
import sys

TABLE = 'slot_table.txt'
# Class families outside interfaces/ that keep their slots: the headers, and the root class
# whose header they hold it and its derived classes in (other classes there are not guarded).
FAMILIES = [(os.path.join('core', 'database', 'UZIMdb*.h'), 'CZIMdb')]
SLOT_RE = re.compile(r'//\s*slots?\s+(\d+)(?:\s*,\s*(\d+))?(?:\s*$|\s*[:,;(-])')
CLASS_RE = re.compile(r'^\s*(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::\s*([^{]*))?\{')


def strip_comment(line):
    """The code of a line without a trailing // comment (string literals are not expected in
    interface declarations)."""
    i = line.find('//')
    return line if i < 0 else line[:i]


def arity(params):
    """Number of parameters of a parameter list text (without its parentheses)."""
    params = params.strip()
    if params in ('', 'void'):
        return 0
    depth = 0
    count = 1
    for ch in params:
        if ch in '(<[':
            depth += 1
        elif ch in ')>]':
            depth -= 1
        elif ch == ',' and depth == 0:
            count += 1
    return count


def signature(decl):
    """'Name/arity' of a virtual function declaration's code text."""
    code = ' '.join(decl.split())
    m = re.search(r'(~?\w+)\s*\(', code)
    if not m:
        return None
    name = m.group(1)
    start = m.end()
    depth = 1
    i = start
    while i < len(code) and depth > 0:
        if code[i] == '(':
            depth += 1
        elif code[i] == ')':
            depth -= 1
        i += 1
    return f'{name}/{arity(code[start:i - 1])}'


def parse_header(path):
    """Interfaces of one header: list of (class name, base names, slots), where slots is a
    list of (signature, [slot numbers from the comment] or None, line number, overrides)."""
    with open(path, encoding='utf-8', errors='replace') as f:
        lines = f.read().split('\n')
    result = []
    i = 0
    while i < len(lines):
        m = CLASS_RE.match(lines[i])
        if not m or lines[i].rstrip().endswith(';'):
            i += 1
            continue
        name = m.group(1)
        bases = [b.split()[-1] for b in (m.group(2) or '').split(',') if b.strip()]
        depth = lines[i].count('{') - lines[i].count('}')
        i += 1
        slots = []
        pending_comment = None   # slot numbers of a leading comment block
        while i < len(lines) and depth > 0:
            line = lines[i]
            code = strip_comment(line)
            stripped = line.strip()
            if depth == 1 and stripped.startswith('//'):
                c = SLOT_RE.search(stripped)
                if c and stripped.startswith('// slot'):
                    pending_comment = [int(g) for g in c.groups() if g is not None]
                i += 1
                continue
            if depth == 1 and re.match(r'\s*virtual\b', code):
                first = i
                decl = code
                trailing = SLOT_RE.search(line[len(code):]) if '//' in line else None
                # A declaration may run over several lines, to its ';' or its body's end.
                inner = code.count('{') - code.count('}')
                while not (decl.rstrip().endswith(';') or (('{' in decl) and inner <= 0 and decl.rstrip().endswith('}'))):
                    i += 1
                    if i >= len(lines):
                        break
                    line = lines[i]
                    code = strip_comment(line)
                    decl += ' ' + code
                    inner += code.count('{') - code.count('}')
                    if '//' in line:
                        trailing = SLOT_RE.search(line[len(code):]) or trailing
                numbers = None
                if trailing:
                    numbers = [int(g) for g in trailing.groups() if g is not None]
                elif pending_comment is not None:
                    numbers = pending_comment
                slots.append((signature(decl), numbers, first + 1, re.search(r'\boverride\b', decl) is not None))
                pending_comment = None
                depth += decl.count('{') - decl.count('}')
                i += 1
                continue
            if stripped and not stripped.startswith('//'):
                pending_comment = None
            depth += code.count('{') - code.count('}')
            i += 1
        result.append((name, bases, slots))
    return result


def read_table(path):
    table = {}
    if not os.path.isfile(path):
        return table
    current = None
    with open(path, encoding='utf-8') as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith('#'):
                continue
            if line.startswith('[') and line.endswith(']'):
                current = line[1:-1]
                table[current] = []
            elif current is not None:
                table[current].append(line.split()[1])
    return table


def write_table(path, interfaces):
    with open(path, 'w', encoding='utf-8') as f:
        f.write('# Recorded slot order of every interface: slot, name/parameter count.\n'
                '# Written by tools/checks/check_slots.py --record; the slot guard compares the\n'
                '# headers with it. New slots are appended; recorded ones never move.\n')
        for name in sorted(interfaces):
            f.write(f'\n[{name}]\n')
            for number, sig in enumerate(interfaces[name]):
                f.write(f'{number} {sig}\n')


def check(root, record=False):
    faults = []
    headers = sorted(glob.glob(os.path.join(root, 'interfaces', 'IOS_*.h')))
    parsed = []
    for path in headers:
        for name, bases, slots in parse_header(path):
            parsed.append((os.path.relpath(path, root), name, bases, slots))
    for pattern, family_root in FAMILIES:
        members = []
        for path in sorted(glob.glob(os.path.join(root, pattern))):
            members += [(os.path.relpath(path, root), *c) for c in parse_header(path)]
        guarded = {family_root}
        while True:
            more = {m[1] for m in members if m[2] and m[2][0] in guarded} - guarded
            if not more:
                break
            guarded |= more
        parsed += [m for m in members if m[1] in guarded]
    counts = {}
    layouts = {}
    # Bases before derived classes: repeat until every class whose bases are known is done.
    remaining = parsed
    while remaining:
        progress = []
        for item in remaining:
            rel, name, bases, slots = item
            if any(b in [p[1] for p in remaining] and b not in counts for b in bases):
                continue
            progress.append(item)
            expected = sum(counts.get(b, 0) for b in bases[:1])
            layout = list(layouts.get(bases[0], [])) if bases else []
            for sig, numbers, line, overrides in slots:
                if overrides and bases and bases[0] in counts:
                    continue   # an override keeps its base's slot
                width = 2 if sig and sig.startswith('~') else 1
                want = list(range(expected, expected + width))
                where = f'{rel}:{line}: {name}::{sig}'
                if numbers is None:
                    faults.append(f'{where}: no slot comment (expected "// slot{"s" if width == 2 else ""} '
                                  f'{", ".join(map(str, want))}")')
                elif numbers != want:
                    faults.append(f'{where}: comment says slot {", ".join(map(str, numbers))}, declaration '
                                  f'order gives {", ".join(map(str, want))} (reordered, inserted, duplicated '
                                  f'or missing slot)')
                layout.extend([sig] * width)
                expected += width
            counts[name] = expected
            layouts[name] = layout
        if not progress:
            break
        remaining = [r for r in remaining if r not in progress]

    table_path = os.path.join(root, 'interfaces', TABLE)
    if record:
        write_table(table_path, {name: layouts[name] for name in layouts})
        return faults
    table = read_table(table_path)
    for name, recorded in sorted(table.items()):
        if name not in layouts:
            faults.append(f'interfaces/{TABLE}: {name} is recorded but no interface header declares it')
            continue
        now = layouts[name]
        for number, sig in enumerate(recorded):
            if number >= len(now):
                faults.append(f'{name}: slot {number} ({sig}) is gone')
                break
            if now[number] != sig:
                faults.append(f'{name}: slot {number} was {sig}, is now {now[number]}: slots never move; '
                              f'append new functions at the end')
                break
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..')))
    parser.add_argument('--record', action='store_true', help='write interfaces/slot_table.txt from the headers')
    args = parser.parse_args()
    faults = check(args.root, args.record)
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f'slot guard: {len(faults)} fault(s)', file=sys.stderr)
        return 1
    print('slot guard: every interface keeps its slots' + (' (table written)' if args.record else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main())
