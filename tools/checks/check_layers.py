#!/usr/bin/env python3
"""Layering check: reads every #include of the libraries and deliverables and fails when one
reaches a layer it may not include.

The rules:
  - a subsystem includes only the layers below it (LAYERS / MAY_INCLUDE below, which hold the
    whole table, also for folders that do not exist yet: they are checked as soon as they do);
  - the plug-in never includes the core, the installer never the plug-in;
  - core headers are included under their subsystem ("foundation/UFile.h"), and a header in a
    subsystem's internal/ folder only from that subsystem;
  - the core (and the installer) includes the operating-system stand-in only under the
    platform's own header names, plus the one extension header QMExtensions.h.

Usage: check_layers.py [--root DIR]   (default: the repository this script lives in)
Exit status 0 when clean, 1 with one line per breach on stderr.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.mm')

# Folders holding code, longest prefix first wins; each names its layer.
LAYERS = [
    ('interfaces', 'interfaces'),
    ('standins/macos', 'standin'),
    ('standins/layouthost', 'layouthost'),
    ('standins/ondemand', 'standin'),
    ('core/foundation', 'foundation'),
    ('core/platform', 'platform'),
    ('core/database', 'database'),
    ('core/dialog', 'dialog'),
    ('core/carbon', 'carbon'),
    ('core/tracker', 'tracker'),
    ('core/dbdialogs', 'dbdialogs'),
    ('core/bundle', 'bundle'),
    ('core/resources', 'resources'),
    ('plugin', 'plugin'),
    ('installer', 'installer'),
]

# Folders whose code is not checked: tests and tools may include anything.
UNCHECKED = ('tests', 'tools', 'build', 'docs', 'cmake', 'scripts', '.git')

# What each layer may include directly; the layers those may include are allowed as well.
# "standin-face" is the stand-in under the platform's own names plus QMExtensions.h;
# "standin" is all of the stand-in.
CORE_LIBS = ['foundation', 'platform', 'database', 'dialog', 'carbon', 'tracker', 'dbdialogs']
MAY_INCLUDE = {
    # Interface headers include nothing of the project; the platform's own headers, which
    # the stand-in provides under their names, are system headers to them.
    'interfaces': ['standin-face'],
    'standin': ['interfaces'],
    'standin-face': ['interfaces'],
    'foundation': ['interfaces', 'standin-face'],
    'platform': ['foundation'],
    'database': ['platform', 'foundation'],
    'dialog': ['database', 'platform', 'foundation'],
    'carbon': ['dialog', 'platform', 'foundation', 'standin-face'],
    'tracker': ['dialog', 'database', 'platform', 'foundation'],
    'dbdialogs': ['dialog', 'database', 'platform', 'foundation'],
    'bundle': CORE_LIBS,
    'resources': [],
    'layouthost': ['interfaces', 'standin'],
    'plugin': ['interfaces', 'standin', 'layouthost'],
    'installer': CORE_LIBS + ['interfaces', 'standin-face'],
}

CORE_LAYERS = set(CORE_LIBS + ['bundle', 'resources'])

# The stand-in's one header that is not the platform's own.
EXTENSION_HEADER = 'QMExtensions.h'

# Header names the platform itself has, by framework folder. The stand-in's other headers
# (its internals and test faces) are not for the core. A framework's umbrella header
# (<Name/Name.h>) is always a platform name.
PLATFORM_HEADERS = {
    '': {'MacTypes.h', 'ConditionalMacros.h'},
    'AE': {'AEDataModel.h', 'AEHelpers.h', 'AEObjects.h', 'AEPackObject.h', 'AERegistry.h',
           'AEUserTermTypes.h', 'AppleEvents.h'},
    'CoreFoundation': {
        'CFArray.h', 'CFAttributedString.h', 'CFBag.h', 'CFBase.h', 'CFBinaryHeap.h', 'CFBitVector.h',
        'CFBundle.h', 'CFByteOrder.h', 'CFCalendar.h', 'CFCharacterSet.h', 'CFData.h', 'CFDate.h',
        'CFDateFormatter.h', 'CFDictionary.h', 'CFError.h', 'CFLocale.h', 'CFMessagePort.h',
        'CFNotificationCenter.h', 'CFNumber.h', 'CFNumberFormatter.h', 'CFPlugIn.h', 'CFPreferences.h',
        'CFPropertyList.h', 'CFRunLoop.h', 'CFSet.h', 'CFSocket.h', 'CFStream.h', 'CFString.h',
        'CFStringEncodingExt.h', 'CFTimeZone.h', 'CFTree.h', 'CFURL.h', 'CFURLAccess.h', 'CFUUID.h',
        'CFUserNotification.h', 'CFXMLNode.h', 'CFXMLParser.h'},
    'CoreServices': {
        'Aliases.h', 'CodeFragments.h', 'Collections.h', 'Components.h', 'DateTimeUtils.h', 'Debugging.h',
        'DriverServices.h', 'Endian.h', 'Files.h', 'Finder.h', 'FixMath.h', 'Folders.h', 'Gestalt.h',
        'IntlResources.h', 'LaunchServices.h', 'LSInfo.h', 'LSOpen.h', 'MacErrors.h', 'MacLocales.h',
        'MacMemory.h', 'Math64.h', 'MixedMode.h', 'Multiprocessing.h', 'NumberFormatting.h', 'OSUtils.h',
        'Resources.h', 'Script.h', 'StringCompare.h', 'TextCommon.h', 'TextEncodingConverter.h',
        'TextUtils.h', 'Threads.h', 'Timer.h', 'ToolUtils.h', 'UnicodeConverter.h', 'UnicodeUtilities.h',
        'UTCUtils.h', 'UTType.h',
        # The File Manager helpers of the platform's sample code, which the system calls by
        # these names.
        'MoreFilesX.h'},
    'Foundation': {
        'NSArray.h', 'NSAutoreleasePool.h', 'NSBundle.h', 'NSCharacterSet.h', 'NSData.h', 'NSDate.h',
        'NSDictionary.h', 'NSEnumerator.h', 'NSError.h', 'NSException.h', 'NSFileManager.h', 'NSLock.h',
        'NSNotification.h', 'NSNumberFormatter.h', 'NSObject.h', 'NSPathUtilities.h', 'NSProcessInfo.h',
        'NSRunLoop.h', 'NSScanner.h', 'NSSet.h', 'NSString.h', 'NSTask.h', 'NSThread.h', 'NSTimer.h',
        'NSURL.h', 'NSUserDefaults.h', 'NSValue.h', 'NSXMLDocument.h', 'NSXMLElement.h', 'NSXMLNode.h',
        'NSXMLNodeOptions.h'},
    'HIToolbox': {
        'Appearance.h', 'CarbonEvents.h', 'HIDataBrowser.h', 'CarbonEventsCore.h', 'ControlDefinitions.h', 'Controls.h',
        'Dialogs.h', 'Drag.h', 'Events.h', 'HIGeometry.h', 'HIObject.h', 'HITextUtils.h', 'HITheme.h',
        'HIToolbar.h', 'HIView.h', 'IBCarbonRuntime.h', 'Keyboards.h', 'Lists.h', 'MacApplication.h',
        'MacHelp.h', 'MacTextEditor.h', 'MacWindows.h', 'Menus.h', 'HITextViews.h', 'Navigation.h', 'Notification.h', 'Scrap.h', 'TextEdit.h',
        'TextServices.h', 'TranslationServices.h'},
    'HIServices': {'Icons.h', 'InternetConfig.h', 'Processes.h', 'Pasteboard.h', 'AXUIElement.h'},
    'QD': {'Fonts.h', 'Quickdraw.h', 'QuickdrawText.h', 'QuickdrawTypes.h', 'QDOffscreen.h', 'Palettes.h'},
    'OSA': {'OSA.h', 'OSAComp.h', 'OSAGeneric.h'},
    'QuickTime': {'Movies.h', 'HIMovieView.h', 'QuickTimeComponents.h'},
    'WebKit': {'WebView.h', 'HIWebView.h', 'WebFrame.h', 'WebDataSource.h', 'WebPreferences.h'},
    'AppKit': {'NSApplication.h', 'NSImage.h', 'NSWindow.h', 'NSView.h', 'NSWorkspace.h', 'NSAlert.h',
               'NSPanel.h', 'NSOpenPanel.h', 'NSSavePanel.h', 'NSPasteboard.h', 'NSColor.h', 'NSFont.h'},
    'CoreGraphics': {'CGContext.h', 'CGGeometry.h', 'CGImage.h', 'CGColorSpace.h', 'CGDataProvider.h'},
    'ImageIO': {'CGImageSource.h', 'CGImageDestination.h', 'CGImageProperties.h'},
    'Security': {'SecKeychain.h', 'SecKeychainItem.h', 'Authorization.h'},
    'SystemConfiguration': {'SCDynamicStoreCopySpecific.h', 'SCNetworkReachability.h'},
}

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(rel):
    """The layer of a repository-relative path, or None when it is in no layer."""
    best = None
    for prefix, layer in LAYERS:
        if rel == prefix or rel.startswith(prefix + '/'):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, layer)
    return best


def allowed_layers(layer):
    """The layer itself, what it may include and, through those, what they may include."""
    seen = {layer}
    todo = list(MAY_INCLUDE.get(layer, []))
    while todo:
        item = todo.pop()
        if item in seen:
            continue
        seen.add(item)
        todo.extend(MAY_INCLUDE.get(item, []))
    if 'standin' in seen:
        seen.add('standin-face')
    return seen


def is_platform_face(standin_rel):
    """True for a stand-in header the core may include: a platform header name or the
    extension header. standin_rel is relative to standins/macos."""
    if standin_rel == EXTENSION_HEADER:
        return True
    parts = standin_rel.split('/')
    if len(parts) == 1:
        return parts[0] in PLATFORM_HEADERS['']
    if len(parts) != 2:
        return False
    framework, name = parts
    if name == framework + '.h':
        return True
    return name in PLATFORM_HEADERS.get(framework, set())


def resolve(root, including_rel, quote, name):
    """The repository-relative path an include names, or None for a system header.
    Quoted names are looked up beside the including file first; then the include roots the
    build uses (core/, interfaces/, the stand-ins), then the repository itself."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.join(os.path.dirname(including_rel), name))
    for base in ('core', 'interfaces', 'standins/macos', 'standins/layouthost', 'plugin', 'installer', ''):
        candidates.append(os.path.join(base, name) if base else name)
    for cand in candidates:
        cand = os.path.normpath(cand)
        if cand.startswith('..'):
            continue
        if os.path.isfile(os.path.join(root, cand)):
            return cand
    return None


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == '.':
            dirnames[:] = sorted(d for d in dirnames if d not in UNCHECKED and not d.startswith('build'))
        else:
            dirnames.sort()
        for f in sorted(filenames):
            if f.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel_dir, f))


def check(root):
    breaches = []
    for rel in source_files(root):
        owner = layer_of(rel)
        if owner is None:
            if rel.startswith(('core/', 'plugin/', 'installer/', 'standins/')):
                breaches.append(f'{rel}: folder is in no layer of the layer table')
            continue
        owner_prefix, owner_layer = owner
        allowed = allowed_layers(owner_layer)
        try:
            with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
                lines = f.readlines()
        except OSError as e:
            breaches.append(f'{rel}: cannot read ({e})')
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE_RE.match(line)
            if not m:
                continue
            quote, name = m.group(1), m.group(2)
            where = f'{rel}:{number}: #include {quote}{name}{">" if quote == "<" else chr(34)}'
            target = resolve(root, rel, quote, name)
            if target is None:
                continue   # a system or third-party header
            found = layer_of(target)
            if found is None:
                breaches.append(f'{where}: includes {target}, which is in no library layer')
                continue
            target_prefix, target_layer = found
            if target_layer == 'standin':
                standin_rel = os.path.relpath(target, 'standins/macos')
                face = is_platform_face(standin_rel)
                if owner_layer != 'standin' and 'standin' not in allowed:
                    if 'standin-face' not in allowed:
                        breaches.append(f'{where}: {owner_layer} may not include the stand-in')
                    elif not face:
                        breaches.append(f'{where}: stand-in internal; the core includes the stand-in only '
                                        f'under the platform\'s own header names and {EXTENSION_HEADER}')
                    elif name != standin_rel:
                        breaches.append(f'{where}: name stand-in headers as the platform does: <{standin_rel}>')
                continue
            if target_layer not in allowed:
                breaches.append(f'{where}: {owner_layer} may not include {target_layer} ({target})')
                continue
            if target_layer in CORE_LAYERS:
                sub = target_prefix.split('/', 1)[1]
                if not name.startswith(sub + '/'):
                    breaches.append(f'{where}: name the subsystem: "{os.path.relpath(target, "core")}"')
                inner = target[len(target_prefix) + 1:]
                if inner.startswith('internal/') and owner_prefix != target_prefix:
                    breaches.append(f'{where}: {target} is internal to {target_prefix}')
    return breaches


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..')))
    args = parser.parse_args()
    breaches = check(args.root)
    for b in breaches:
        print(b, file=sys.stderr)
    if breaches:
        print(f'layering check: {len(breaches)} breach(es)', file=sys.stderr)
        return 1
    print('layering check: clean')
    return 0


if __name__ == '__main__':
    sys.exit(main())
