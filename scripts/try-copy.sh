#!/usr/bin/env bash
# Tries the whole copy from the logger without a logger: builds, starts the
# logger simulator's copy program on the demo logger files (demo/logger) on
# a pseudo-terminal, and starts KORVEL against it in a fresh folder
# (run/copy).  Choose "Copy Files from Polycorder 720": PIKOLAN takes over;
# press a key twice, Enter on "Polycorder file names" (Enter again for ALL)
# and Enter on "C O P Y   F I L E S ".  The simulator's log of every byte is
# run/copy-logger.log.
# Extra arguments go to korvel (for example --frontend headless --keys FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target korvel pikolan loggersim
rm -rf run/copy
mkdir -p run/copy
link=$PWD/run/copy-logger.pty
build/apps/loggersim --mode copy --dir demo/logger --link "$link" --log run/copy-logger.log >/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done
cd run/copy
KORVEL_COM1=$link ../../build/apps/korvel "$@"
