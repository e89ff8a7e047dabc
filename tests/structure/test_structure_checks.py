#!/usr/bin/env python3
"""The layering check and the slot guard catch what they are there for: each test writes a
small tree of its own with breaches planted in it, runs the check on it and compares the
breaches it reports. Usage: test_structure_checks.py <tools/checks folder>"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKS = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'tools', 'checks')


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def run(script, root, *extra):
    done = subprocess.run([sys.executable, os.path.join(CHECKS, script), '--root', root, *extra],
                          capture_output=True, text=True)
    lines = [l for l in done.stderr.splitlines() if not l.startswith(('layering check:', 'slot guard:'))]
    return done.returncode, lines


# A tree that keeps every rule: each layer includes only what is below it, the core takes the
# stand-in under platform names and the extension header.
CLEAN_TREE = {
    'interfaces/IOS_Thing.h': '#pragma once\n#include <CoreServices/Files.h>\n',
    'standins/macos/MacTypes.h': '#pragma once\n',
    'standins/macos/QMExtensions.h': '#pragma once\n',
    'standins/macos/CoreServices/Files.h': '#pragma once\n#include "MacTypes.h"\n',
    'standins/macos/CoreServices/FilesInternal.h': '#pragma once\n',
    'standins/macos/CoreServices/Files.cpp': '#include "CoreServices/FilesInternal.h"\n#include "IOS_Thing.h"\n',
    'core/foundation/UFile.h': '#pragma once\n#include <CoreServices/Files.h>\n#include "QMExtensions.h"\n',
    'core/foundation/internal/UB_Kit.h': '#pragma once\n',
    'core/foundation/UFile.cpp': '#include "foundation/UFile.h"\n#include "foundation/internal/UB_Kit.h"\n#include <vector>\n',
    'core/platform/UApp.cpp': '#include "foundation/UFile.h"\n#include "IOS_Thing.h"\n#include <MacTypes.h>\n',
    'core/tracker/UTrack.cpp': '#include "platform/UApp.h"\n',
    'core/platform/UApp.h': '#pragma once\n',
    'standins/layouthost/Host.cpp': '#include "CoreServices/FilesInternal.h"\n',
    'plugin/shell/Shell.cpp': '#include "IOS_Thing.h"\n#include <CoreServices/Files.h>\n#include "Host.h"\n',
    'standins/layouthost/Host.h': '#pragma once\n',
    'installer/Main.cpp': '#include "platform/UApp.h"\n',
    'tests/foundation/test_any.cpp': '#include "foundation/internal/UB_Kit.h"\n#include "CoreServices/FilesInternal.h"\n',
}


class LayeringCheck(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_is_clean(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, CLEAN_TREE)
            code, lines = run('check_layers.py', root)
            self.assertEqual((code, lines), (0, []))

    def test_planted_breaches_are_each_reported(self):
        # file -> include line planted in it -> words the report must hold
        cases = [
            ('core/foundation/UUp.cpp', '#include "platform/UApp.h"', 'foundation may not include platform'),
            ('plugin/shell/Core.cpp', '#include "foundation/UFile.h"', 'plugin may not include foundation'),
            ('installer/Plug.cpp', '#include "plugin/shell/Shell.h"', 'installer may not include plugin'),
            ('core/platform/Inner.cpp', '#include <CoreServices/FilesInternal.h>', 'stand-in internal'),
            ('core/platform/Pathed.cpp', '#include "../../standins/macos/CoreServices/Files.h"',
             'name stand-in headers as the platform does: <CoreServices/Files.h>'),
            ('core/platform/Private.cpp', '#include "foundation/internal/UB_Kit.h"',
             'core/foundation/internal/UB_Kit.h is internal to core/foundation'),
            ('core/platform/Bare.cpp', '#include "UApp.h"', 'name the subsystem: "platform/UApp.h"'),
            # Every folder of the layer table is checked as soon as it holds code.
            ('core/tracker/UCarbon.cpp', '#include "carbon/UWin.h"', 'tracker may not include carbon'),
            ('core/database/UDlg.cpp', '#include "dialog/UDlg.h"', 'database may not include dialog'),
            ('standins/macos/Up.cpp', '#include "foundation/UFile.h"', 'standin may not include foundation'),
            ('interfaces/IOS_Bad.h', '#include "foundation/UFile.h"', 'interfaces may not include foundation'),
            ('core/newpart/UNew.cpp', '#include <vector>', 'folder is in no layer'),
        ]
        with tempfile.TemporaryDirectory() as root:
            tree = dict(CLEAN_TREE)
            tree['plugin/shell/Shell.h'] = '#pragma once\n'
            tree['core/carbon/UWin.h'] = '#pragma once\n'
            tree['core/dialog/UDlg.h'] = '#pragma once\n'
            for rel, include, _ in cases:
                tree[rel] = include + '\n'
            write_tree(root, tree)
            code, lines = run('check_layers.py', root)
            self.assertEqual(code, 1)
            for rel, include, words in cases:
                hits = [l for l in lines if l.startswith(rel + ':')]
                self.assertEqual(len(hits), 1, f'{rel}: {hits}')
                self.assertIn(words, hits[0])
            self.assertEqual(len(lines), len(cases), lines)


# One interface in the established form: a trailing slot comment, a leading one, a
# destructor in two slots.
GOOD_INTERFACE = '''#pragma once
class IOS_Thing {
public:
    virtual void Release() = 0;                          // slot 0
    virtual short Open(char* path,
                       long mode) = 0;                   // slot 1
    // slot 2: a leading comment names the slot as well
    virtual long Count() = 0;
    virtual long Reserved3() { return 0; }               // slot 3, reserved
    virtual ~IOS_Thing() = default;                      // slots 4, 5
};
'''


class SlotGuard(unittest.TestCase):
    def guard(self, header, record_from=None):
        with tempfile.TemporaryDirectory() as root:
            if record_from is not None:
                write_tree(root, {'interfaces/IOS_Thing.h': record_from})
                self.assertEqual(run('check_slots.py', root, '--record')[0], 0)
            write_tree(root, {'interfaces/IOS_Thing.h': header})
            return run('check_slots.py', root)

    def test_the_established_form_passes_and_is_recorded(self):
        self.assertEqual(self.guard(GOOD_INTERFACE, record_from=GOOD_INTERFACE), (0, []))

    def test_comment_faults(self):
        cases = {
            'reordered': GOOD_INTERFACE.replace(
                '    virtual void Release() = 0;                          // slot 0\n', '').replace(
                '    virtual long Reserved3()', '    virtual void Release() = 0;  // slot 0\n    virtual long Reserved3()'),
            'inserted': GOOD_INTERFACE.replace('    // slot 2:', '    virtual void Extra() = 0;  // slot 2\n    // slot 2:'),
            'duplicated': GOOD_INTERFACE.replace('// slot 3, reserved', '// slot 2'),
            'missing': GOOD_INTERFACE.replace('// slot 0', '// deletes the object'),
            'destructor in one slot': GOOD_INTERFACE.replace('// slots 4, 5', '// slot 4'),
        }
        for what, header in cases.items():
            with self.subTest(what):
                code, lines = self.guard(header)
                self.assertEqual(code, 1)
                self.assertTrue(lines, what)
        code, lines = self.guard(cases['missing'])
        self.assertIn('IOS_Thing::Release/0: no slot comment', lines[0])
        code, lines = self.guard(cases['reordered'])
        self.assertIn('IOS_Thing::Open/2: comment says slot 1, declaration order gives 0', lines[0])

    def test_the_recorded_table_catches_a_renumbered_insertion_and_allows_appending(self):
        renumbered = GOOD_INTERFACE.replace(
            '    virtual short Open(', '    virtual void Extra() = 0;  // slot 1\n    virtual short Open(').replace(
            'long mode) = 0;                   // slot 1', 'long mode) = 0;  // slot 2').replace(
            '// slot 2: a leading', '// slot 3: a leading').replace('// slot 3, reserved', '// slot 4').replace(
            '// slots 4, 5', '// slots 5, 6')
        self.assertEqual(self.guard(renumbered)[0], 0)   # the comments alone agree
        code, lines = self.guard(renumbered, record_from=GOOD_INTERFACE)
        self.assertEqual(code, 1)
        self.assertIn('IOS_Thing: slot 1 was Open/2, is now Extra/0', lines[0])

        appended = GOOD_INTERFACE.replace('    virtual ~IOS_Thing', '    virtual void Later() = 0;  // slot 4\n    virtual ~IOS_Thing').replace(
            '// slots 4, 5', '// slots 5, 6')
        without_destructor = GOOD_INTERFACE.replace('    virtual ~IOS_Thing() = default;                      // slots 4, 5\n', '')
        self.assertEqual(self.guard(GOOD_INTERFACE + '', record_from=without_destructor), (0, []))
        code, lines = self.guard(without_destructor, record_from=appended)
        self.assertEqual(code, 1)
        self.assertIn('IOS_Thing: slot 4 (Later/0) is gone', lines[0])


# A connection class and a back end in the form of core/database: the back end's own
# operation follows the connection's last; its overrides take no slot.
CONNECTION = '''#pragma once
class CZIMdb : public virtual CZIM_Debug {
public:
    virtual ~CZIMdb() override;                 // slots 0, 1
    virtual short Ok();                         // slot 2: 1
    virtual short GetTypeDate(CString& name);   // slot 3
    char GetIdentifierQuote() const { return 0; }
};
'''
BACK_END = '''#pragma once
class CZIMdb_Thing : public CZIMdb {
public:
    ~CZIMdb_Thing() override;
    short Ok() override;
    virtual short RaiseError(short code);       // slot 4
};
class CZIMdb_Help {
    virtual ~CZIMdb_Help();
};
'''


class ConnectionSlotGuard(unittest.TestCase):
    def guard(self, connection, back_end, record=None):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {'interfaces/IOS_Thing.h': GOOD_INTERFACE})
            if record is not None:
                write_tree(root, {'core/database/UZIMdb.h': record[0], 'core/database/UZIMdb_Thing.h': record[1]})
                self.assertEqual(run('check_slots.py', root, '--record')[0], 0)
            write_tree(root, {'core/database/UZIMdb.h': connection, 'core/database/UZIMdb_Thing.h': back_end})
            return run('check_slots.py', root)

    def test_back_ends_continue_the_connections_slots(self):
        self.assertEqual(self.guard(CONNECTION, BACK_END, record=(CONNECTION, BACK_END)), (0, []))
        code, lines = self.guard(CONNECTION, BACK_END.replace('// slot 4', '// slot 6'))
        self.assertEqual(code, 1)
        self.assertIn('CZIMdb_Thing::RaiseError/1: comment says slot 6, declaration order gives 4', lines[0])

    def test_an_operation_added_to_the_connection_moves_the_back_ends_and_is_caught(self):
        grown = CONNECTION.replace('    char GetIdentifierQuote',
                                   '    virtual char GetIdentifierQuote();   // slot 4\n    char Unused')
        moved = BACK_END.replace('// slot 4', '// slot 5')
        code, lines = self.guard(grown, moved, record=(CONNECTION, BACK_END))
        self.assertEqual(code, 1)
        self.assertIn('CZIMdb_Thing: slot 4 was RaiseError/1, is now GetIdentifierQuote/0', '\n'.join(lines))


if __name__ == '__main__':
    unittest.main()
