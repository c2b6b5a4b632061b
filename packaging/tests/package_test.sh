#!/usr/bin/env bash
# The Debian packages, quotio and quotio-linkprobe: their files, their control
# fields, a declared dependency for every shared library the programs load,
# hardened programs, the AppStream metadata, and lintian --pedantic as a
# maintainer runs it (no error, no warning).
#   package_test.sh BUILD_DIR WINDOW_DIR
set -euo pipefail
build=$1 window_dir=$2
here=$(dirname "$0")
. "$here/common.sh"
for tool in lintian appstreamcli; do
  command -v $tool >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
main=$(echo "$work"/out/quotio_*_"$arch".deb)
probe=$(echo "$work"/out/quotio-linkprobe_*_"$arch".deb)
[[ -f $main && -f $probe && $(ls "$work"/out/*.deb | wc -l) -eq 2 ]] ||
  { echo "expected the packages quotio and quotio-linkprobe"; ls -l "$work/out"; exit 1; }

files() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort; }
expected="usr/bin/quotio
usr/$window_dir/quotio-window.so
usr/share/applications/org.quotio.quotio.desktop
usr/share/doc/quotio/changelog.Debian.gz
usr/share/doc/quotio/copyright
usr/share/icons/hicolor/16x16/apps/quotio.svg
usr/share/icons/hicolor/24x24/apps/quotio.svg
usr/share/icons/hicolor/32x32/apps/quotio.svg
usr/share/icons/hicolor/48x48/apps/quotio.svg
usr/share/icons/hicolor/scalable/apps/quotio.svg
usr/share/lintian/overrides/quotio
usr/share/locale/en/LC_MESSAGES/quotio.mo
usr/share/locale/ja/LC_MESSAGES/quotio.mo
usr/share/man/ja/man1/quotio.1.gz
usr/share/man/man1/quotio.1.gz
usr/share/metainfo/org.quotio.quotio.metainfo.xml
usr/share/quotio/quotio.css
usr/share/quotio/quotio.en.html
usr/share/quotio/quotio.html"
same_files "files of quotio" "$(LC_ALL=C sort <<<"$expected")" "$(files "$main")"
expected="usr/bin/linkprobe
usr/share/doc/quotio-linkprobe/changelog.Debian.gz
usr/share/doc/quotio-linkprobe/copyright
usr/share/lintian/overrides/quotio-linkprobe
usr/share/man/ja/man1/linkprobe.1.gz
usr/share/man/man1/linkprobe.1.gz"
same_files "files of quotio-linkprobe" "$(LC_ALL=C sort <<<"$expected")" "$(files "$probe")"

missing=0
for deb in "$main" "$probe"; do
  field() { dpkg-deb -f "$deb" "$1"; }
  [[ $(field Architecture) == "$arch" ]]
  [[ -n $(field Version) && -n $(field Maintainer) && -n $(field Description) ]]
  # Owned by root in the archive, whoever built it.
  if dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then
    echo "files not owned by root/root:"; dpkg-deb -c "$deb"; exit 1
  fi
  # The changelog is of the package's own version.
  dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards './usr/share/doc/*/changelog.Debian.gz' | gzip -dc |
    head -1 | grep -q "^quotio ($(field Version)) " || { echo "$(basename "$deb"): changelog of another version"; exit 1; }

  # Package names in Depends, without versions or alternatives.
  depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep . | LC_ALL=C sort -u)
  echo "$(field Package) Depends: $(field Depends)"
  need() {
    grep -qx "$1" <<<"$depends" || { echo "$(field Package): missing dependency: $1 ($2)"; missing=1; }
  }
  # Every shared library a packaged program needs directly comes from a
  # package that Depends names.
  root=$work/root-$(field Package)
  dpkg-deb -x "$deb" "$root"
  for program in "$root"/usr/bin/* "$root"/usr/$window_dir/*.so; do
    [[ -e $program ]] || continue
    while read -r soname; do
      # The dynamic loader (a program's TLS or unwinder may name it) shows
      # by its path alone.
      path=$(ldd "$program" | awk -v s="$soname" '($1 == s && $2 == "=>") {print $3} $1 ~ "/" s "$" {print $1}')
      [[ -n $path ]] || { echo "$soname of $program not found"; missing=1; continue; }
      owner=""
      for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [[ -n $owner ]] && break
      done
      [[ -n $owner ]] || { echo "no package owns $path"; missing=1; continue; }
      need "$owner" "$soname"
    done < <(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
  done
  case $(field Package) in
    quotio)
      need fonts-ipafont-gothic "the window's fonts"
      need fonts-ipafont-mincho "the labels' font" ;;
    quotio-linkprobe)
      # The quotio it starts, of the same build.
      grep -q "quotio (= $(field Version))" <<<"$(field Depends)" ||
        { echo "quotio-linkprobe does not depend on its own quotio"; missing=1; } ;;
  esac
done
[[ $missing -eq 0 ]]

bash "$here/../hardening_check.sh" "$main" "$probe"

# The software centre's view: the metadata is valid, and the desktop entry it
# launches is in the package under that id.
appstreamcli validate --pedantic --no-net --explain "$work/root-quotio/usr/share/metainfo/org.quotio.quotio.metainfo.xml"
appstreamcli validate-tree --pedantic --no-net "$work/root-quotio" || { echo "appstreamcli validate-tree failed"; exit 1; }

# lintian as a maintainer runs it: errors and warnings fail; information and
# pedantic notes are shown.
# lintian leaves a file of its own (mldbm-elf-*) in the temporary folder:
# it gets the test's, which goes at the end.
TMPDIR="$work" lintian --pedantic --display-info --no-cfg "$main" "$probe" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -E '^[EW]: ' "$work/lintian.log"; then
  echo "lintian reports errors or warnings"; exit 1
fi
echo "ok: $(basename "$main") $(basename "$probe")"
