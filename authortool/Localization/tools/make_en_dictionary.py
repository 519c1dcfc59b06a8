#!/usr/bin/env python3
"""Builds the English string dictionary from the "$$$/" literals of the code.

Scans the C++ sources (string literals outside comments, adjacent literals
joined) and the XML resources ("($$$/...)" in attribute values and text) of
the repository, tests and fuzz folders excluded, and writes one line per key,
"$$$/path/KEY=Default text", in key order, to
resources/locale/en_US/ks_dictionary.dat (8-bit text, UTF-8). A text that
holds a quotation mark is written as a quoted entry with the marks escaped.

usage: make_en_dictionary.py [repository root]   (default: three folders up)
"""
import html
import os
import re
import subprocess
import sys

ESCAPES = {'n': '^n', 't': '\t', '"': '"', "'": "'", '\\': '\\', 'r': '^r', '?': '?'}


def string_literals(source):
    """Yields the joined contents of adjacent C++ string literals."""
    i, n = 0, len(source)
    pending = None
    while i < n:
        c = source[i]
        if source.startswith('//', i):
            i = source.find('\n', i)
            i = n if i < 0 else i
            continue
        if source.startswith('/*', i):
            i = source.find('*/', i + 2)
            i = n if i < 0 else i + 2
            continue
        if c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == '\\' else 1
            i = j + 1
            continue
        if c == '"' and not (i > 0 and source[i - 1] == 'R'):
            j = i + 1
            text = []
            while j < n and source[j] != '"':
                if source[j] == '\\' and j + 1 < n:
                    text.append(ESCAPES.get(source[j + 1], source[j:j + 2]))
                    j += 2
                else:
                    text.append(source[j])
                    j += 1
            pending = (pending or '') + ''.join(text)
            i = j + 1
            continue
        if not c.isspace() and pending is not None:
            yield pending
            pending = None
        i += 1
    if pending is not None:
        yield pending


def xml_literals(text):
    for match in re.finditer(r'\(\$\$\$/[^)<>"]*\)', text):
        yield html.unescape(match.group(0)[1:-1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(here, '..', '..', '..'))
    files = subprocess.run(['git', '-C', root, 'ls-files', '--cached', '--others', '--exclude-standard'],
                           capture_output=True, text=True, check=True).stdout.split()
    entries = {}
    conflicts = []
    for name in sorted(files):
        parts = name.split('/')
        if 'tests' in parts or 'fuzz' in parts or parts[0].startswith('build'):
            continue
        path = os.path.join(root, name)
        if name.endswith(('.cpp', '.h')):
            with open(path, encoding='utf-8', errors='replace') as f:
                found = [s for s in string_literals(f.read()) if s.startswith('$$$/')]
        elif name.endswith('.xml'):
            with open(path, encoding='utf-8', errors='replace') as f:
                found = list(xml_literals(f.read()))
        else:
            continue
        for literal in found:
            if '=' not in literal:
                continue
            key, text = literal[3:].split('=', 1)
            if not re.fullmatch(r'/[A-Za-z0-9_./-]+', key):
                continue
            if key in entries and entries[key] != text:
                conflicts.append('%s: "%s" and "%s"' % (key, entries[key], text))
            entries.setdefault(key, text)
    out = os.path.join(root, 'resources', 'locale', 'en_US', 'ks_dictionary.dat')
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, 'w', encoding='utf-8', newline='\n') as f:
        for key in sorted(entries):
            text = entries[key]
            line = '$$$%s=%s' % (key, text)
            if '"' in line:
                line = '"%s"' % line.replace('"', '\\"')
            f.write(line + '\n')
    for c in conflicts:
        print('different default texts for ' + c, file=sys.stderr)
    print('%d keys written to %s' % (len(entries), out))


if __name__ == '__main__':
    main()
