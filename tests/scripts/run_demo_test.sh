#!/usr/bin/env bash
# scripts/run-demo.sh run twice keeps what the user made in the demo folder
# (a file of saved lines, KORVEL.INI) and brings back a demo file that was
# deleted.  Usage: run_demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KORVEL_BUILD=$build KORVEL_DEMO_DIR=$tmp/demo
fail() { echo "FAIL: $*" >&2; exit 1; }

# First run: load SITE1, plot it, save every line as MINE.R17 with F9.
printf '%s' '<Enter>SITE1<Enter><Enter>V1<Esc><Esc><Down><Enter><Enter><F9>MINE<Enter>A' >"$tmp/save.keys"
"$src/scripts/run-demo.sh" --frontend headless --keys "$tmp/save.keys" --mute
[ -s "$tmp/demo/MINE.R17" ] || fail "the first run did not save MINE.R17"
printf ' 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n' >"$tmp/demo/KORVEL.INI"
cp "$tmp/demo/MINE.R17" "$tmp/mine.copy"
cp "$tmp/demo/KORVEL.INI" "$tmp/ini.copy"
rm "$tmp/demo/SITE2.R17"

# Second run: End Program (item 7) writes the settings it read.
printf '%s' '<Down><Down><Down><Down><Down><Down><Enter>' >"$tmp/end.keys"
"$src/scripts/run-demo.sh" --frontend headless --keys "$tmp/end.keys" --mute
cmp -s "$tmp/demo/MINE.R17" "$tmp/mine.copy" || fail "the saved lines were not kept"
cmp -s "$tmp/demo/KORVEL.INI" "$tmp/ini.copy" || fail "the settings were not kept"
cmp -s "$tmp/demo/SITE2.R17" "$src/demo/SITE2.R17" || fail "a deleted demo file did not come back"
echo "run-demo keeps the user's folder"
