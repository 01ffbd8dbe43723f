#!/usr/bin/env bash
# Writes the candidate expected/ folder of one golden case by running the program on it.
# The candidate must be checked by hand against the rules before it is committed. A case with a
# check_cmd also runs ploxen-check (found beside ploxen) after it.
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
if [ -f "$case_dir/check_cmd" ]; then
  # shellcheck disable=SC2046
  "$(dirname "$program")/ploxen-check" $(cat "$case_dir/check_cmd") > "$work.check_stdout"
  echo $? > "$work.check_status"
fi
set -e
rm -rf "$case_dir/expected"
mkdir -p "$case_dir/expected/files"
mv "$work.stdout" "$case_dir/expected/stdout"
echo "$status" > "$case_dir/expected/status"
if [ -f "$work.check_stdout" ]; then
  mv "$work.check_stdout" "$case_dir/expected/check_stdout"
  mv "$work.check_status" "$case_dir/expected/check_status"
fi
find . -type f | sort | comm -13 "$work.inputs" - | while read -r f; do
  mkdir -p "$case_dir/expected/files/$(dirname "$f")"
  cp "$f" "$case_dir/expected/files/$f"
done
rm -f "$work.inputs"
echo "status $status; files:"; (cd "$case_dir/expected/files" && find . -type f | sort)
