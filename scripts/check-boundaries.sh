#!/usr/bin/env bash
# Keeps the layers honest:
#  1. only src/platform and src/frontend reach the host (screen, terminal,
#     serial ports, files, processes, the environment, the clock);
#  2. folders include only downwards: no folder under src/ includes a folder
#     that includes it back, however long the way round.
# Run by CTest (test "boundaries") and by scripts/test.sh.  With a folder as
# its argument it checks that tree instead of this repository's src/.
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src"
status=0

header='#include *<(SDL|curses|ncurses|termios|cstdio|stdio\.h|fstream|iostream|unistd\.h|fcntl\.h|dirent\.h|poll\.h|signal\.h|csignal|pthread\.h|filesystem|thread|png\.h|zlib\.h|sys/)'
call='(^|[^A-Za-z0-9_.>:])(std::)?(getenv|setenv|system|popen|fopen|open|printf|puts|exec[lv]p?e?|fork|kill|sleep|usleep)[[:space:]]*\(|std::(cout|cerr|clog)\b|_clock::now[[:space:]]*\('
above=$(find . -name '*.cpp' -o -name '*.h' | grep -vE '^\./(platform|frontend)/' | sort || true)
if [ -n "$above" ]; then
  # shellcheck disable=SC2086
  hits=$( { grep -nHE "$header" $above || true; } )
  # shellcheck disable=SC2086
  calls=$( { grep -nHE "$call" $above | grep -vE ':[0-9]+: *//' || true; } )
  if [ -n "$hits$calls" ]; then
    echo "Host APIs used outside src/platform and src/frontend:" >&2
    [ -z "$hits" ] || echo "$hits" >&2
    [ -z "$calls" ] || echo "$calls" >&2
    status=1
  fi
fi

# Folder graph: one edge "from to" for every include of another folder's
# header; tsort names the folders of any loop.
edges=$(find . -name '*.cpp' -o -name '*.h' | while read -r f; do
  from=$(dirname "${f#./}")
  grep -hoE '^#include *"[^"]+"' "$f" | sed -E 's/^#include *"([^"]+)"/\1/' | while read -r inc; do
    to=$(dirname "$inc")
    [ -d "$to" ] || continue
    if [ "$to" != "$from" ]; then echo "$from $to"; fi
  done
done | sort -u)
if [ -n "$edges" ]; then
  if ! loops=$(echo "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
    echo "Folders that include each other (every folder must include only downwards):" >&2
    echo "$loops" | grep -v 'input contains a loop' | sed 's/^tsort: /  /' | sort -u >&2
    status=1
  fi
fi
# The two programs share only what lies below both: nothing of the transfer
# program includes KORVEL's own folders, and none of those includes it.
korvel_only='(shell|korvel|plot|lineops|output)'
if [ -d transfer ]; then
  cross=$( { grep -rnHE "^#include *\"$korvel_only/" transfer || true;
             grep -rnHE '^#include *"transfer/' $(ls -d shell korvel plot lineops output 2>/dev/null) || true; } )
  if [ -n "$cross" ]; then
    echo "PIKOLAN and KORVEL's own folders include each other:" >&2
    echo "$cross" >&2
    status=1
  fi
fi
exit $status
