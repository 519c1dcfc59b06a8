#!/usr/bin/env python3
"""The rules of cmake/check-layers.py on a small tree of its own: a library
of a low layer that links a library in no layer or one of a higher layer
fails, a library of the view's layer may still link one in no layer, and
the test harness and modules built of test sources are left out."""
import importlib.util
import os
import sys
import tempfile

_spec = importlib.util.spec_from_file_location(
    'check_layers', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check-layers.py'))
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

LAYERS = 'low\n' + check_layers.OPEN_FROM + '\n'

# name, folder, links, sources
ROWS = [
    ('kesto_low', 'low', ['kesto_none', 'kesto_base'], ['low/Low.cpp']),
    ('kesto_base', 'low', [], ['low/Base.cpp']),
    ('kesto_up', 'low', ['kesto_view'], ['low/Up.cpp']),
    ('kesto_view', check_layers.OPEN_FROM, ['kesto_none', 'kesto_low'], [check_layers.OPEN_FROM + '/View.cpp']),
    ('kesto_none', 'none', ['kesto_view'], ['none/None.cpp']),
    ('kesto_module', 'low', ['kesto_none'], ['low/tests/Module.cpp']),
    ('kesto_main', 'testing', ['kesto_none'], ['testing/Main.cpp']),
]

EXPECTED_FAULTS = [
    'link to a library in no layer: kesto_low -> kesto_none',
    'upward link: kesto_up -> kesto_view',
]


def main():
    with tempfile.TemporaryDirectory() as root:
        for folder in ('cmake', 'low', check_layers.OPEN_FROM, 'none', 'testing'):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        with open(os.path.join(root, 'cmake', 'layers.txt'), 'w', encoding='utf-8') as f:
            f.write(LAYERS)
        path = os.path.join(root, 'libraries.tsv')
        with open(path, 'w', encoding='utf-8') as f:
            for name, folder, links, sources in ROWS:
                f.write(f'{name}\t{folder}\t{" ".join(links)}\t{" ".join(sources)}\n')
        entries = check_layers.read_layer_entries(root, os.path.join(root, 'cmake', 'layers.txt'))
        count, faults, unplaced = check_layers.library_faults(root, path, entries)
    failures = []
    if count != 5:
        failures.append(f'{count} libraries read, 5 expected (the harness and the test module left out)')
    if faults != EXPECTED_FAULTS:
        failures.append(f'faults {faults}, expected {EXPECTED_FAULTS}')
    if unplaced != ['kesto_none']:
        failures.append(f'libraries in no layer {unplaced}, expected [\'kesto_none\']')
    for line in failures:
        print(line)
    print('the layer rules hold on the sample tree' if not failures else f'{len(failures)} rule(s) broken')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
