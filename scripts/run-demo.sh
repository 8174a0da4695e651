#!/usr/bin/env bash
# Installs what is missing, builds, and starts KORVEL in a fresh copy of the
# demo survey (run/demo), so that playing never changes the repository.
# Extra arguments go to korvel (for example --frontend headless --keys FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target korvel
rm -rf run/demo
mkdir -p run/demo
cp demo/*.R17 demo/README.txt run/demo/
cd run/demo
exec ../../build/apps/korvel "$@"
