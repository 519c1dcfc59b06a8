#!/usr/bin/env python3
"""The rules of cmake/check-layers.py on a small tree of its own: a library
in no layer fails, and so does a library that links one in no layer or one
of a higher layer, or that compiles a non-test source of another layer or of
none (its test sources and the sources generated under the build folder
pass); the test harness and modules built of test sources are left out. A
source of a layer that includes a header of a higher layer or one in no
layer fails too. A library stands in the layer that names it before the
layer of its folder, and a path in the layer of the innermost listed folder
that holds it, above or below the folder around it. In the object tree's
link closure a library in no layer, an upward link, and an include, however
deep, of a header above the library's layer or in no layer fail."""
import importlib.util
import os
import sys
import tempfile

_spec = importlib.util.spec_from_file_location(
    'check_layers', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check-layers.py'))
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

# An inner folder in each direction: high/core below the folder that holds
# it, low/inner above it; and a library placed by its name (its folder is
# in the layer above).
LAYERS = 'low high/core kesto_named\nhigh low/inner\n'

# name, folder, links, sources
ROWS = [
    ('kesto_low', 'low', ['kesto_none', 'kesto_base'], ['low/Low.cpp']),
    ('kesto_base', 'low', ['kesto_named', 'kesto_core'], ['low/Base.cpp']),
    ('kesto_named', 'high', [], ['low/Named.cpp']),
    ('kesto_core', 'high/core', [], ['high/core/Core.cpp']),
    ('kesto_inner', 'low/inner', ['kesto_view'], ['low/inner/Inner.cpp']),
    ('kesto_up', 'low', ['kesto_view'], ['low/Up.cpp']),
    ('kesto_view', 'high', ['kesto_none', 'kesto_low'], ['high/View.cpp']),
    ('kesto_none', 'none', ['kesto_view'], ['none/None.cpp']),
    ('kesto_module', 'low', ['kesto_none'], ['low/tests/Module.cpp']),
    ('kesto_main', 'testing', ['kesto_none'], ['testing/Main.cpp']),
    # Sources of its own layer, of the layer above and of none; a test source
    # of the layer above, a generated one, a header and a resource pass.
    ('kesto_borrows', 'low', [],
     ['low/Own.cpp', 'high/Borrowed.cpp', 'none/Stray.cpp', 'high/tests/Fixture.cpp', 'build/low/Generated.cpp',
      'low/Own.h', 'high/Borrowed.ui']),
    ('kesto_lends', 'high', [], ['high/View.cpp', 'low/Lent.cpp']),
]

EXPECTED_FAULTS = [
    'library in no layer: kesto_none (none)',
    'link to a library in no layer: kesto_low -> kesto_none',
    'link to a library in no layer: kesto_view -> kesto_none',
    'source in no layer: kesto_borrows compiles none/Stray.cpp',
    'source of another layer: kesto_borrows compiles high/Borrowed.cpp',
    'source of another layer: kesto_lends compiles low/Lent.cpp',
    'upward link: kesto_up -> kesto_view',
]

# file, includes
SOURCES = [
    ('low/Low.cpp', ['low/Base.h']),
    ('low/Up.cpp', ['high/View.h']),
    ('low/Loose.cpp', ['none/None.h']),
    ('high/View.cpp', ['low/Base.h', 'none/None.h']),
    ('low/tests/Module.cpp', ['high/View.h']),
    ('low/Reach.cpp', ['low/inner/Inner.h', 'high/core/Core.h']),
    ('low/Tree.cpp', ['low/Base.h', 'low/Tree.h']),
    ('low/Tree.h', ['high/View.h', 'none/None.h']),
]
HEADERS = ['low/Base.h', 'high/View.h', 'none/None.h', 'low/inner/Inner.h', 'high/core/Core.h']

EXPECTED_INCLUDES = [
    'high/View.cpp -> none/None.h (in no layer)',
    'low/Loose.cpp -> none/None.h (in no layer)',
    'low/Reach.cpp -> low/inner/Inner.h',
    'low/Tree.h -> high/View.h',
    'low/Tree.h -> none/None.h (in no layer)',
    'low/Up.cpp -> high/View.h',
]

# The object tree's link closure, in the same format: a library whose
# header, one include down from its source, reaches above and into no
# layer, and that links a library of the layer above.
CLOSURE = [
    ('kesto_tree', 'low', ['kesto_top', 'kesto_base'], ['low/Tree.cpp']),
    ('kesto_base', 'low', [], ['low/Base.h']),
    ('kesto_top', 'high', [], ['high/View.h']),
    ('kesto_stray', 'none', [], []),
]

EXPECTED_CLOSURE = [
    'include of a header in no layer: kesto_tree: low/Tree.h -> none/None.h',
    'library in no layer: kesto_stray (none)',
    'upward include: kesto_tree: low/Tree.h -> high/View.h',
    'upward link: kesto_tree -> kesto_top',
]


def write_rows(path, rows):
    with open(path, 'w', encoding='utf-8') as f:
        for name, folder, links, sources in rows:
            f.write(f'{name}\t{folder}\t{" ".join(links)}\t{" ".join(sources)}\n')


def main():
    with tempfile.TemporaryDirectory() as root:
        for folder in ('cmake', 'low', 'low/tests', 'low/inner', 'high', 'high/core', 'none', 'testing'):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        with open(os.path.join(root, 'cmake', 'layers.txt'), 'w', encoding='utf-8') as f:
            f.write(LAYERS)
        # The list lies in the build folder, as the configure step writes it.
        os.makedirs(os.path.join(root, 'build'), exist_ok=True)
        path = os.path.join(root, 'build', 'libraries.tsv')
        write_rows(path, ROWS)
        closure = os.path.join(root, 'build', 'closure.tsv')
        write_rows(closure, CLOSURE)
        for header in HEADERS:
            open(os.path.join(root, header), 'w', encoding='utf-8').close()
        for source, includes in SOURCES:
            with open(os.path.join(root, source), 'w', encoding='utf-8') as f:
                f.writelines(f'#include "{name}"\n' for name in includes)
        entries = check_layers.read_layer_entries(root, os.path.join(root, 'cmake', 'layers.txt'))
        count, faults, unplaced = check_layers.library_faults(root, path, entries)
        layers = check_layers.read_layers(root, os.path.join(root, 'cmake', 'layers.txt'))
        includes = check_layers.upward_includes(root, layers)
        closure_count, closure_faults = check_layers.closure_faults(root, closure, layers, entries)
    failures = []
    if count != 10:
        failures.append(f'{count} libraries read, 10 expected (the harness and the test module left out)')
    if faults != EXPECTED_FAULTS:
        failures.append(f'faults {faults}, expected {EXPECTED_FAULTS}')
    if unplaced != ['kesto_none']:
        failures.append(f'libraries in no layer {unplaced}, expected [\'kesto_none\']')
    if includes != EXPECTED_INCLUDES:
        failures.append(f'includes {includes}, expected {EXPECTED_INCLUDES}')
    if closure_count != len(CLOSURE):
        failures.append(f'{closure_count} libraries of the closure read, {len(CLOSURE)} expected')
    if closure_faults != EXPECTED_CLOSURE:
        failures.append(f'closure faults {closure_faults}, expected {EXPECTED_CLOSURE}')
    for line in failures:
        print(line)
    print('the layer rules hold on the sample tree' if not failures else f'{len(failures)} rule(s) broken')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
