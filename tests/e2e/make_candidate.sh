#!/usr/bin/env bash
# Writes the candidate expected/ folder of one golden case by running the program on it.
# The candidate must be checked by hand against the rules before it is committed.
#   usage: tests/e2e/make_candidate.sh build/ploxen tests/fixtures/e2e/<case>
set -euo pipefail
program=$(realpath "$1")
case_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
[ -f "$case_dir/dirs" ] && xargs mkdir -p < "$case_dir/dirs"
[ -d "$case_dir/input" ] && cp -r "$case_dir/input/." .
find . -type f | sort > "$work.inputs"
set +e
# shellcheck disable=SC2046
"$program" $(cat "$case_dir/cmd") > "$work.stdout"
status=$?
set -e
rm -rf "$case_dir/expected"
mkdir -p "$case_dir/expected/files"
mv "$work.stdout" "$case_dir/expected/stdout"
echo "$status" > "$case_dir/expected/status"
find . -type f | sort | comm -13 "$work.inputs" - | while read -r f; do
  mkdir -p "$case_dir/expected/files/$(dirname "$f")"
  cp "$f" "$case_dir/expected/files/$f"
done
rm -f "$work.inputs"
echo "status $status; files:"; (cd "$case_dir/expected/files" && find . -type f | sort)
