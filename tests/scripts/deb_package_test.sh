#!/usr/bin/env bash
# The install rules and the Debian package: cmake --install puts every
# program, the man pages, the desktop entry and the icon in place; cpack
# builds a .deb whose dependencies are Debian runtime packages; the package
# unpacked into a temporary root runs.
# Arguments: the source tree and the build tree.
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d /tmp/korvel_deb_XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected=(bin/korvel bin/pikolan bin/loggersim bin/korvel-batch
          share/man/man1/korvel.1 share/man/man1/pikolan.1 share/man/man1/loggersim.1
          share/man/man1/korvel-batch.1 share/applications/korvel.desktop
          share/icons/hicolor/scalable/apps/korvel.svg)

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in "${expected[@]}"; do
  [ -e "$tmp/prefix/$f" ] || fail "cmake --install did not put $f in place"
done

(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$tmp"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"

# Dependencies: Debian package names (with versions), among them the
# libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libncursesw6 libpng16 zlib1g libstdc++6 libc6; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done

dpkg -x "$deb" "$tmp/root"
for f in "${expected[@]}"; do
  [ -e "$tmp/root/usr/$f" ] || fail "the package lacks /usr/$f"
done
out=$("$tmp/root/usr/bin/korvel" --help 2>&1) || fail "korvel --help from the package failed: $out"
echo "$out" | grep -q -- "--frontend" || fail "korvel --help from the package says: $out"
out=$("$tmp/root/usr/bin/korvel-batch" --help 2>&1) || fail "korvel-batch --help failed: $out"
echo "$out" | grep -q "contour" || fail "korvel-batch --help says: $out"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$tmp/root/usr/share/applications/korvel.desktop"
fi
echo "ok: $(basename "$deb")"
