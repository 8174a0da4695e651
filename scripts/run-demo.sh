#!/usr/bin/env bash
# Installs what is missing, builds, and starts KORVEL on the demo survey in
# run/demo, so that playing never changes the repository.
#
# The folder is the user's: lines saved there, KORVEL.INI, listings and
# contour files stay from one run to the next. Only the demo's own files are
# copied in, and only where the folder lacks them (delete one to get the
# original back).
#
# Extra arguments go to korvel (for example --frontend headless --keys FILE);
# file names in them are taken from where the script was started.
#
#   KORVEL_DEMO_DIR=DIR   run the demo in DIR instead of run/demo
#   KORVEL_BUILD=DIR      use the programs already built in DIR: nothing is
#                         installed or built
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo_dir=${KORVEL_DEMO_DIR:-$root/run/demo}
if [ -n "${KORVEL_BUILD:-}" ]; then
  build=$KORVEL_BUILD
else
  build=$root/build
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target korvel
fi
mkdir -p "$demo_dir"
for f in "$root"/demo/*.R17 "$root"/demo/README.txt; do
  [ -e "$demo_dir/$(basename "$f")" ] || cp "$f" "$demo_dir/"
done
exec "$build/apps/korvel" "$@" "$demo_dir"
