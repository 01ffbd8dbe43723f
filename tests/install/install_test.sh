#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, as a user does it:
#
#   install_test.sh prefix BUILD_DIR OUT   the programs, manual pages, workflow, examples and
#                                          documents land where they belong, and the installed
#                                          ploxen packs the installed example
#   install_test.sh man BUILD_DIR OUT      `man -l` renders each installed page without a warning,
#                                          with every option of the program's --help
#
# Exit status 77 (a skip) with the reason when man is missing.
set -euo pipefail
mode=$1 build=$2 out=$3
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

prefix=$out/$mode/prefix
rm -rf "$out/$mode"
mkdir -p "$out/$mode"
cmake --install "$build" --prefix "$prefix" >"$out/$mode/install.log" || {
  cat "$out/$mode/install.log"
  fail "cmake --install"
}

programs=(ploxen ploxen-prep ploxen-check)
case $mode in
  prefix)
    for program in "${programs[@]}"; do
      [ -x "$prefix/bin/$program" ] || fail "no $prefix/bin/$program"
      [ "$("$prefix/bin/$program" --version)" = "$program 4.40" ] || fail "$program --version"
      page=$prefix/share/man/man1/$program.1
      [ -f "$page" ] || fail "no $page"
      cmp -s "$page" "$build/man/$program.1" || fail "$page is not the page the build made"
    done
    for file in share/ploxen/explore/workflow/Snakefile share/ploxen/explore/config/config.yaml \
        share/ploxen/explore/workflow/scripts/run_point.py share/ploxen/examples/counter3.blif \
        share/ploxen/examples/counter3.act share/doc/ploxen/README.md \
        share/doc/ploxen/docs/ploxen.md; do
      [ -f "$prefix/$file" ] || fail "no $prefix/$file"
    done
    # The installed program on the installed example, in a directory of its own.
    run=$out/$mode/run
    mkdir -p "$run"
    examples=$prefix/share/ploxen/examples
    (cd "$run" && "$prefix/bin/ploxen" "$examples/counter3.blif" counter3.net -cluster_size 4 \
      -inputs_per_cluster 10 >ploxen.out) || fail "the installed ploxen on the installed example"
    (cd "$run" && "$prefix/bin/ploxen-check" "$examples/counter3.blif" counter3.net \
      -cluster_size 4 -inputs_per_cluster 10 >check.out) || fail "the installed ploxen-check"
    tail -n 1 "$run/check.out" | grep -qx OK || fail "the check did not say OK"
    ;;
  man)
    command -v man >/dev/null || skip "man is not installed (apt-get install man-db)"
    for program in "${programs[@]}"; do
      page=$prefix/share/man/man1/$program.1
      rendered=$out/$mode/$program.txt
      LC_ALL=C MANWIDTH=200 man --warnings -l "$page" >"$rendered" 2>"$out/$mode/$program.err" \
        || fail "man -l $page"
      [ ! -s "$out/$mode/$program.err" ] || { cat "$out/$mode/$program.err"; fail "warnings for $page"; }
      for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
        grep -qx "$section" "$rendered" || fail "$program: no $section section"
      done
      grep -q "^ *$program - " "$rendered" || fail "$program: no NAME line"
      "$prefix/bin/$program" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | while read -r option; do
        option=${option%,}
        grep -q -- "^ *${option}\b" "$rendered" || fail "$program: $option is not in the page"
      done
    done
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "PASSED: $mode"
