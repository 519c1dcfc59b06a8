#!/usr/bin/env python3
"""Fails when a non-test source of a layer includes a header of a layer above it
or a header that stands in no layer.

The layer order is cmake/layers.txt. Upward includes that the tree still
holds are listed in cmake/layer-exceptions.txt ("file -> header" a line);
a new one fails the check, and an entry the tree no longer needs is
reported so that the list only ever shrinks. With --write the list is
written afresh from the tree.

With --closure <file> (written at configure time: the libraries that
kesto_ObjectStore links, directly or through others, with their folders,
links and sources) it also fails when a library of the object tree's link
closure stands in no layer, links a library of a layer above its own, or
compiles a source that reaches, through its includes, a header of a layer
above the library's or a header that no layer holds. The closure has no
exception list.

With --libraries <file> (written at configure time too: every library of
the program, test libraries aside) it fails when a library stands in no
layer, or links a library of a layer above its own or one in no layer (the
configure-time check of cmake/Layers.cmake holds the same), or compiles a
non-test source that stands in another layer than the library's or in none
(sources the build generates under the build folder, where the list lies,
aside).
"""
import fnmatch
import glob
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE = re.compile(r'\.(h|hh|hpp|c|cc|cpp|cxx)$')
SKIPPED_DIRS = {'tests', 'bench', 'fuzz'}


def read_list(path):
    with open(path, encoding='utf-8') as f:
        return [l.strip() for l in f if l.strip() and not l.lstrip().startswith('#')]


def is_path(root, entry):
    # A folder or file (a top folder such as "platform" has no "/"), or a
    # file pattern; anything else names a library.
    return '/' in entry or '*' in entry or os.path.exists(os.path.join(root, entry))


def read_layers(root, path):
    # A layer is a line of entries: folders (or files), file patterns with
    # "*", and library names, which only the link check reads.
    return [[entry for entry in line.split() if is_path(root, entry)] for line in read_list(path)]


def read_layer_entries(root, path):
    return [[(entry, is_path(root, entry)) for entry in line.split()] for line in read_list(path)]


def library_layer(name, folder, entries):
    # As cmake/Layers.cmake places a library: the layer that names it, else
    # the layer of the innermost listed folder that holds its folder (the
    # later one of two alike); file patterns place files, not libraries.
    named = None
    found = None
    for i, layer in enumerate(entries):
        for entry, path in layer:
            if '*' in entry:
                continue
            if not path and entry == name:
                named = i
            elif path and holds(entry, folder):
                depth = entry.count('/')
                if found is None or depth >= found[0]:
                    found = (depth, i)
    if named is not None:
        return named
    return found[1] if found else None


def holds(entry, path):
    if '*' in entry:
        return fnmatch.fnmatchcase(path, entry)
    return path == entry or path.startswith(entry + '/')


def specificity(entry):
    # A file or a file pattern before any folder, an inner folder before
    # the folder that holds it.
    return (1 if '*' in entry or SOURCE.search(entry) else 0, entry.count('/'))


def layer_of(path, layers):
    # The layer of the most specific entry that holds the path (the later
    # layer of two alike), so that a folder may stand above the files and
    # inner folders of it that lower layers list.
    found = None
    for i, layer in enumerate(layers):
        for entry in layer:
            if holds(entry, path):
                rank = specificity(entry)
                if found is None or rank >= found[0]:
                    found = (rank, i)
    return found[1] if found else None


def resolve(root, including, name):
    # The include directories of the build: the file's own folder, the root,
    # authortool/, platform/ and shared_code/.
    for base in (os.path.dirname(including), '', 'authortool', 'platform', 'shared_code'):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def layer_sources(root, layers):
    # The sources of every listed folder, and the files that a pattern lists
    # outside them (a piece of a layer kept in a folder that is not listed).
    folders = [e for layer in layers for e in layer if '*' not in e]
    tops = [f for f in folders if not any(f.startswith(o + '/') for o in folders)]
    paths = set()
    for layer in tops:
        top = os.path.join(root, layer)
        for folder, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS)
            paths.update(os.path.relpath(os.path.join(folder, name), root)
                         for name in files if SOURCE.search(name))
    for entry in (e for layer in layers for e in layer if '*' in e):
        paths.update(os.path.relpath(p, root) for p in glob.glob(os.path.join(root, entry))
                     if SOURCE.search(p) and os.path.isfile(p))
    return sorted(paths)


def upward_includes(root, layers):
    found = []
    for path in layer_sources(root, layers):
        own = layer_of(path, layers)
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            target = resolve(root, path, m.group(1))
            if target is None:
                continue
            other = layer_of(target, layers)
            if other is not None and other > own:
                found.append(f'{path} -> {target}')
            elif other is None:
                found.append(f'{path} -> {target} (in no layer)')
    return sorted(set(found))


def includes_of(root, path, cache):
    if path not in cache:
        try:
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                text = f.read()
        except OSError:
            text = ''
        cache[path] = [t for t in (resolve(root, path, m.group(1)) for m in INCLUDE.finditer(text)) if t]
    return cache[path]


def read_rows(path):
    # A library a line: its name, folder, the libraries of ours it links and
    # its sources, tab-separated (written by cmake/Layers.cmake).
    rows = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if len(fields) == 4:
                rows.append((fields[0], fields[1], fields[2].split(), fields[3].split()))
    return rows


# The test harness: the test programs' main functions, which stand beside
# the tests.
HARNESS = ('testing',)


def is_test_library(row):
    # A library of the harness, or one built of test sources alone (a plug-in
    # or extension module the tests load).
    name, folder, _, sources = row
    if folder.split('/')[0] in HARNESS:
        return True
    built = [s for s in sources if SOURCE.search(s)]
    return bool(built) and all(is_test_source(s) for s in built)


def is_test_source(path):
    return bool(set(path.split('/')[:-1]) & SKIPPED_DIRS)


def library_faults(root, libraries_path, entries):
    # Every library of the program: one in no layer, a link to a library of a
    # layer above its own or to one in no layer, a non-test source of another
    # layer than the library's (or of none) that it compiles. The sources the
    # build generates, under the build folder (the folder of the list), are
    # left out. Returns the libraries in no layer too.
    rows = [row for row in read_rows(libraries_path) if not is_test_library(row)]
    placed = {name: library_layer(name, folder, entries) for name, folder, _, _ in rows}
    layers = [[entry for entry, path in layer if path] for layer in entries]
    build = os.path.relpath(os.path.dirname(os.path.abspath(libraries_path)), root)
    faults = []
    for name, folder, links, sources in rows:
        own = placed[name]
        if own is None:
            faults.append(f'library in no layer: {name} ({folder})')
            continue
        for source in sources:
            if not SOURCE.search(source) or is_test_source(source) or holds(build, source):
                continue
            other = layer_of(source, layers)
            if other is None:
                faults.append(f'source in no layer: {name} compiles {source}')
            elif other != own:
                faults.append(f'source of another layer: {name} compiles {source}')
        for dep in links:
            if dep not in placed:
                continue
            if placed[dep] is None:
                faults.append(f'link to a library in no layer: {name} -> {dep}')
            elif placed[dep] > own:
                faults.append(f'upward link: {name} -> {dep}')
    unplaced = sorted(name for name, layer in placed.items() if layer is None)
    return len(rows), sorted(set(faults)), unplaced


def closure_faults(root, closure_path, layers, entries):
    rows = read_rows(closure_path)
    placed = {name: library_layer(name, folder, entries) for name, folder, _, _ in rows}
    faults = []
    for name, folder, links, sources in rows:
        own = placed[name]
        if own is None:
            faults.append(f'library in no layer: {name} ({folder})')
            continue
        for dep in links:
            if placed.get(dep) is not None and placed[dep] > own:
                faults.append(f'upward link: {name} -> {dep}')
        cache = {}
        seen = set()
        todo = [s for s in sources if SOURCE.search(s)]
        while todo:
            path = todo.pop()
            if path in seen:
                continue
            seen.add(path)
            for target in includes_of(root, path, cache):
                other = layer_of(target, layers)
                if other is None:
                    faults.append(f'include of a header in no layer: {name}: {path} -> {target}')
                elif other > own:
                    faults.append(f'upward include: {name}: {path} -> {target}')
                else:
                    todo.append(target)
    return len(rows), sorted(set(faults))


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 and not argv[1].startswith('--') else
                           os.path.join(os.path.dirname(__file__), '..'))
    layers = read_layers(root, os.path.join(root, 'cmake', 'layers.txt'))
    entries = read_layer_entries(root, os.path.join(root, 'cmake', 'layers.txt'))
    closure = argv[argv.index('--closure') + 1] if '--closure' in argv[:-1] else None
    libraries = argv[argv.index('--libraries') + 1] if '--libraries' in argv[:-1] else None
    exceptions_path = os.path.join(root, 'cmake', 'layer-exceptions.txt')
    found = upward_includes(root, layers)
    if '--write' in argv:
        with open(exceptions_path, 'w', encoding='utf-8') as f:
            f.write('# Upward includes the tree still holds (cmake/check-layers.py --write);\n'
                    '# remove a line when its include goes, never add one by hand.\n')
            f.writelines(line + '\n' for line in found)
        return 0
    known = set(read_list(exceptions_path)) if os.path.exists(exceptions_path) else set()
    new = [line for line in found if line not in known]
    gone = sorted(known - set(found))
    for line in gone:
        print(f'no longer needed (remove it from cmake/layer-exceptions.txt): {line}')
    for line in new:
        print(f'upward include: {line}')
    failed = False
    if new:
        print(f'{len(new)} include(s) reach a layer above their own; the order is cmake/layers.txt')
        failed = True
    else:
        print(f'layers hold: {len(found)} listed upward include(s) remain')
    if closure and not os.path.isfile(closure):
        print(f'no link closure at {closure} (it is written when the build is configured)')
        return 1
    if closure:
        count, faults = closure_faults(root, closure, layers, entries)
        for line in faults:
            print(line)
        if faults:
            print(f'{len(faults)} fault(s) in the link closure of kesto_ObjectStore ({count} libraries)')
            failed = True
        else:
            print(f'the link closure of kesto_ObjectStore holds: {count} libraries, each in a layer, '
                  'no upward link or include')
    if libraries and not os.path.isfile(libraries):
        print(f'no library list at {libraries} (it is written when the build is configured)')
        return 1
    if libraries:
        count, faults, _ = library_faults(root, libraries, entries)
        for line in faults:
            print(line)
        if faults:
            print(f'{len(faults)} fault(s) in the layers and links of the program\'s {count} libraries')
            failed = True
        else:
            print(f'the program\'s {count} libraries hold: each stands in a layer, none links upward '
                  'or to a library in no layer, each compiles only sources of its own layer')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
