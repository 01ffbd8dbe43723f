#!/bin/sh
# Runs the product and the reference on the same netlist and options in two
# scratch directories and compares stdout, exit status and every written file.
# Usage: compare.sh CASE BLIF ACT|- [options...]
#   With an activity file, -activity_in/-activity_out/-function_out are added.
#   PLOXEN (default build/ploxen of this checkout) and SCRATCH (default
#   /tmp/ploxen_crosscheck) may be set in the environment. PLOXEN_REF_HYP and
#   PLOXEN_REF_HYP2 switch the reference to other readings of a few precision rules
#   (see reference.py), to find out which reading a difference comes from.
here=$(cd "$(dirname "$0")" && pwd)
PLOXEN=${PLOXEN:-$here/../../build/ploxen}
SCRATCH=${SCRATCH:-/tmp/ploxen_crosscheck}
case_name=$1; blif=$2; act=$3; shift 3
dir=$SCRATCH/$case_name
rm -rf "$dir"; mkdir -p "$dir/cpp/outp" "$dir/ref/outp"
bname=$(basename "$blif")
extra=""
for side in cpp ref; do
  ln -s "$(readlink -f "$blif")" "$dir/$side/$bname"
  if [ "$act" != "-" ]; then ln -s "$(readlink -f "$act")" "$dir/$side/in.act"; fi
done
if [ "$act" != "-" ]; then extra="-activity_in in.act -activity_out out.ac2 -function_out out.fun"; fi
(cd "$dir/cpp" && "$PLOXEN" "$bname" out.net $extra "$@" >../cpp.stdout 2>../cpp.stderr; echo $? >../cpp.status)
(cd "$dir/ref" && python3 "$here/reference.py" "$bname" out.net $extra "$@" >../ref.stdout 2>../ref.stderr; echo $? >../ref.status)
verdict=""
cmp -s "$dir/cpp.status" "$dir/ref.status" || verdict="$verdict status($(cat "$dir/cpp.status")/$(cat "$dir/ref.status"))"
cmp -s "$dir/cpp.stdout" "$dir/ref.stdout" || verdict="$verdict stdout"
cmp -s "$dir/cpp.stderr" "$dir/ref.stderr" || verdict="$verdict stderr"
files=$( (cd "$dir/cpp" && find . -type f; cd "$dir/ref" && find . -type f) | sort -u)
for f in $files; do
  if [ ! -f "$dir/cpp/$f" ] || [ ! -f "$dir/ref/$f" ]; then verdict="$verdict missing:$f"; continue; fi
  cmp -s "$dir/cpp/$f" "$dir/ref/$f" || verdict="$verdict ${f#./}"
done
if [ -z "$verdict" ]; then echo "SAME   $case_name"; else echo "DIFFER $case_name:$verdict"; fi
