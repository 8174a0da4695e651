#!/usr/bin/env bash
# The boundary check must fail on a copy of src/ with one planted fault:
#   loop       a store header includes the main menu (store <- shell)
#   host-call  a plot file reads the environment
#   host-header the toolkit includes <fstream>
#   clock      the number text reads the host clock
#   programs   the transfer program includes KORVEL's state
# and pass on the untouched copy.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
plant() {
  rm -rf "$work/src" && cp -r "$here/src" "$work/src"
  case $1 in
    none) ;;
    loop) echo '#include "shell/main_menu.h"' >> "$work/src/store/survey_store.h" ;;
    host-call) echo 'inline const char* Home() { return std::getenv("HOME"); }' >> "$work/src/plot/plot_render.h" ;;
    host-header) echo "#include <fstream>" >> "$work/src/ui/toolkit.cpp" ;;
    clock) echo "inline auto Now() { return std::chrono::steady_clock::now(); }" >> "$work/src/ui/numtext.h" ;;
    programs) echo '#include "korvel/korvel_state.h"' >> "$work/src/transfer/pikolan.h" ;;
  esac
}
plant none
"$here/scripts/check-boundaries.sh" "$work/src" || { echo "the untouched tree fails the check" >&2; exit 1; }
for fault in loop host-call host-header clock programs; do
  plant "$fault"
  if "$here/scripts/check-boundaries.sh" "$work/src" 2>/dev/null; then
    echo "the check missed a planted $fault" >&2
    exit 1
  fi
done
echo "every planted fault was caught"
