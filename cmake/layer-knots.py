#!/usr/bin/env python3
"""Prints the knots of the program's areas and what a layer includes from above.

An area is a folder: authortool/X, ui/X, platform/X, shared_code/X, or a top
folder of the tree (shell, kestopro, ...). A source that stands in a layer of
cmake/layers.txt counts as a node of that layer (a layer may hold several
folders, or part of one); every other source counts as a node of its area.
The walk reads the `#include "..."` lines of the non-test sources (no tests/,
bench/ or fuzz/ folders), resolved as the build resolves them, and prints

  - each knot: a set of two or more nodes of which each reaches every other
    through includes (a strongly connected component), with its size;
  - the headers that the sources of one layer (by default the document's,
    authortool/AppFramework) include from nodes above it -- a later layer or
    an area in no layer -- counted by area (headers, and the include lines
    that name them), and with --list each header with the sources that
    include it.

With --folders every source counts as a node of its area, layers or not.
This is a report, not a check: it always exits 0.

usage: layer-knots.py [root] [--folders] [--layer FOLDER] [--list]
"""
import os
import signal
import sys

import importlib.util

_spec = importlib.util.spec_from_file_location(
    'check_layers', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check-layers.py'))
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

# Top folders that hold no program source: tests, their harness and data.
NOT_PROGRAM = {'build', 'cmake', 'examples', 'resources', 'scripts', 'testing', 'tst'}
NESTED_TOPS = {'authortool', 'ui', 'platform', 'shared_code'}


def area_of(path):
    parts = path.split('/')
    if parts[0] in NESTED_TOPS and len(parts) > 2:
        return '/'.join(parts[:2])
    return parts[0]


def program_sources(root):
    paths = []
    for top in sorted(os.listdir(root)):
        if top.startswith('.') or top in NOT_PROGRAM or not os.path.isdir(os.path.join(root, top)):
            continue
        if top.startswith('build'):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in check_layers.SKIPPED_DIRS and not d.startswith('.'))
            paths.extend(os.path.relpath(os.path.join(folder, name), root)
                         for name in sorted(files) if check_layers.SOURCE.search(name))
    return paths


def strongly_connected(nodes, edges):
    # Tarjan's algorithm, iteratively (the graph is small, but the recursion
    # limit is not worth the worry).
    index = {}
    low = {}
    on_stack = set()
    stack = []
    found = []
    counter = [0]
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(edges.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    component.append(top)
                    if top == node:
                        break
                found.append(sorted(component))
    return found


def main(argv):
    args = [a for a in argv[1:]]
    folders_only = '--folders' in args
    listing = '--list' in args
    layer_folder = 'authortool/AppFramework'
    if '--layer' in args[:-1]:
        layer_folder = args[args.index('--layer') + 1]
    positional = [a for i, a in enumerate(args) if not a.startswith('--') and (i == 0 or args[i - 1] != '--layer')]
    root = os.path.abspath(positional[0] if positional else os.path.join(os.path.dirname(__file__), '..'))
    layers = check_layers.read_layers(root, os.path.join(root, 'cmake', 'layers.txt'))

    def node_of(path):
        if not folders_only:
            i = check_layers.layer_of(path, layers)
            if i is not None:
                return f'layer {i + 1} ({layers[i][0]})' if len(layers[i]) == 1 else \
                    f'layer {i + 1} ({layers[i][0]} ...)'
        return area_of(path)

    cache = {}
    sources = program_sources(root)
    edges = {}
    nodes = set()
    for path in sources:
        own = node_of(path)
        nodes.add(own)
        for target in check_layers.includes_of(root, path, cache):
            other = node_of(target)
            nodes.add(other)
            if other != own:
                edges.setdefault(own, set()).add(other)

    knots = [c for c in strongly_connected(nodes, edges) if len(c) > 1]
    print(f'{len(sources)} non-test sources, {len(nodes)} nodes '
          f'({"areas" if folders_only else "layers of cmake/layers.txt, and areas in no layer"})')
    if not knots:
        print('no knot: no two nodes reach each other through includes')
    for c in sorted(knots, key=len, reverse=True):
        print(f'knot of {len(c)} nodes:')
        for n in c:
            print(f'  {n}')

    own = check_layers.layer_of(layer_folder, layers)
    if own is None:
        print(f'{layer_folder} stands in no layer')
        return 0
    by_area = {}
    for path in sources:
        if check_layers.layer_of(path, layers) != own:
            continue
        for target in check_layers.includes_of(root, path, cache):
            other = check_layers.layer_of(target, layers)
            if other is None or other > own:
                by_area.setdefault(area_of(target), {}).setdefault(target, set()).add(path)
    total = sum(len(h) for h in by_area.values())
    lines = sum(len(s) for h in by_area.values() for s in h.values())
    print(f'the layer of {layer_folder} includes {total} header(s) of nodes above it, '
          f'in {lines} include line(s)' + (' (headers, lines, area):' if total else ''))
    for area in sorted(by_area, key=lambda a: (-len(by_area[a]), a)):
        print(f'  {len(by_area[area]):4d} {sum(len(s) for s in by_area[area].values()):4d} {area}')
        if listing:
            for header in sorted(by_area[area]):
                print(f'         {header} <- {", ".join(sorted(by_area[area][header]))}')
    return 0


if __name__ == '__main__':
    # A reader that stops early (head) ends the report quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main(sys.argv))
