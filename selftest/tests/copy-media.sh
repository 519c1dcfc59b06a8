# Sourced by the suite tests: copy_media TREE TARGET copies the media folder
# tst/ of TREE to TARGET. In a git checkout only the committed files are
# copied: other suites that run at the same time write their outputs into
# the tree's own tst/ for a moment, and a copy must not take those along.
copy_media() {
    local tree=$1 target=$2
    if git -C "$tree" rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
       [ -n "$(git -C "$tree" ls-files tst | head -1)" ]; then
        mkdir -p "$target"
        (cd "$tree/tst" && git ls-files -z . | xargs -0 cp --parents -t "$target") || return 1
    else
        cp -r "$tree/tst" "$target"
    fi
}
