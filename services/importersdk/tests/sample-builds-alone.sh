#!/usr/bin/env bash
# usage: sample-builds-alone.sh COMPILER SDK
# Builds the sample importer as a plug-in author would: the compiler, the
# SDK's include folder and the sample's sources only, in a folder outside
# the tree; the plug-in exports its three entries and needs no library of
# the application.
set -u
compiler=$1 sdk=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kesto-sdk.XXXXXX") || exit 2
trap 'rm -rf -- "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cp -R "$sdk/include" "$work/include"
mkdir "$work/sample"
cp "$sdk"/sample/*.cpp "$sdk"/sample/*.h "$work/sample/"
(cd "$work" && "$compiler" -std=c++17 -Wall -Wextra -Werror -fPIC -shared -I include \
    sample/*.cpp -o Box-Importer.so) || fail "the sample does not build from the SDK alone"
for entry in ZNXGetFileTypeSupported ZNXv6GetImporterInterface ZNXShutdownLibrary; do
    nm -D --defined-only "$work/Box-Importer.so" | grep -qw "$entry" || fail "$entry is not exported"
done
# Nothing of the application: only the system's own libraries.
needed=$(objdump -p "$work/Box-Importer.so" | awk '/NEEDED/ {print $2}' | grep -v -E '^(libstdc\+\+|libm|libgcc_s|libc)\.so')
[ -z "$needed" ] || fail "the sample needs $needed"
echo "sample-builds-alone: passed"
