#!/usr/bin/env bash
# The Debian package: its files, its control fields, and a declared
# dependency for every shared library the programs load.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "expected one .deb"; ls -l "$work/out"; exit 1; }
deb=${debs[0]}

expected="usr/bin/linkprobe
usr/bin/quotio
usr/share/applications/quotio.desktop
usr/share/icons/hicolor/scalable/apps/quotio.svg
usr/share/man/man1/linkprobe.1.gz
usr/share/man/man1/quotio.1.gz
usr/share/quotio/quotio.html"
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)
same_files "packaged files" "$(LC_ALL=C sort <<<"$expected")" "$actual"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quotio ]]
[[ $(field Architecture) == $(dpkg --print-architecture) ]]
[[ -n $(field Version) && -n $(field Maintainer) && -n $(field Description) ]]
# Owned by root in the archive, whoever built it.
if dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then
  echo "files not owned by root/root:"; dpkg-deb -c "$deb"; exit 1
fi

# Package names in Depends, without versions or alternatives.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep . | LC_ALL=C sort -u)
echo "Depends: $(field Depends)"
missing=0
need() {
  grep -qx "$1" <<<"$depends" || { echo "missing dependency: $1 ($2)"; missing=1; }
}
need fonts-ipafont-gothic "the window's fonts"
need fonts-ipafont-mincho "the labels' font"

# Every shared library a packaged program needs directly comes from a
# package that Depends names.
dpkg-deb -x "$deb" "$work/root"
for program in "$work"/root/usr/bin/*; do
  while read -r soname; do
    path=$(ldd "$program" | awk -v s="$soname" '$1 == s && $2 == "=>" {print $3}')
    [[ -n $path ]] || { echo "$soname of $program not found"; missing=1; continue; }
    owner=""
    for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [[ -n $owner ]] && break
    done
    [[ -n $owner ]] || { echo "no package owns $path"; missing=1; continue; }
    need "$owner" "$soname"
  done < <(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
done
[[ $missing -eq 0 ]]
echo "ok: $(basename "$deb")"
