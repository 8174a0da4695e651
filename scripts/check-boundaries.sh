#!/usr/bin/env bash
# Keeps the platform boundary honest: only src/platform and src/frontend may
# reach the host's screen, terminal, serial and file APIs.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='#include *<(SDL|curses|ncurses|termios|cstdio|stdio\.h|fstream|unistd\.h|fcntl\.h|dirent\.h|sys/)'
hits=$(grep -rnE "$pattern" src --include='*.cpp' --include='*.h' \
        | grep -vE '^src/(platform|frontend)/' || true)
if [ -n "$hits" ]; then
  echo "Host APIs used outside src/platform and src/frontend:" >&2
  echo "$hits" >&2
  exit 1
fi
