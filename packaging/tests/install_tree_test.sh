#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: exactly the expected files, the help
# page where the installed program looks for it, the installed program runs a
# batch and keeps its settings in the user's folder although its bin/ is
# writable, and `make uninstall` removes it all again.
#   install_tree_test.sh BUILD_DIR DATA_FROM_BIN WINDOW_DIR
set -euo pipefail
build=$1 data_from_bin=$2 window_dir=$3
here=$(dirname "$0")
. "$here/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
cp "$build/install_manifest.txt" "$work/manifest"

expected="bin/linkprobe
bin/quotio
$window_dir/quotio-window.so
share/applications/org.quotio.quotio.desktop
share/icons/hicolor/16x16/apps/quotio.svg
share/icons/hicolor/24x24/apps/quotio.svg
share/icons/hicolor/32x32/apps/quotio.svg
share/icons/hicolor/48x48/apps/quotio.svg
share/icons/hicolor/scalable/apps/quotio.svg
share/metainfo/org.quotio.quotio.metainfo.xml
share/man/man1/linkprobe.1.gz
share/man/man1/quotio.1.gz
share/man/ja/man1/linkprobe.1.gz
share/man/ja/man1/quotio.1.gz
share/locale/en/LC_MESSAGES/quotio.mo
share/locale/ja/LC_MESSAGES/quotio.mo
share/quotio/quotio.css
share/quotio/quotio.en.html
share/quotio/quotio.html"
installed() { (cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }
same_files "installed files" "$(LC_ALL=C sort <<<"$expected")" "$(installed)"

for program in quotio linkprobe; do
  [[ -x $prefix/bin/$program ]] || { echo "bin/$program is not executable"; exit 1; }
done
# The program finds its help page through this relative path.
[[ -f $prefix/bin/$data_from_bin/quotio.html ]] || { echo "no help page at bin/$data_from_bin"; exit 1; }

# The batch runs with the window, so the program has found its part too.
check_batch_run "$prefix/bin/quotio" "$work"
[[ -w $prefix/bin ]]
[[ -f $work/config/quotio/quotio.ini ]] || { echo "no settings in the user's folder"; ls -la "$prefix/bin" "$work/config"; exit 1; }
[[ ! -e $prefix/bin/quotio.ini ]] || { echo "the installed program wrote its settings into bin/"; exit 1; }

make -s -C "$here/../.." uninstall INSTALL_MANIFEST="$work/manifest" >/dev/null
same_files "files left after make uninstall" "" "$(installed)"
[[ ! -e $prefix/share/quotio ]] || { echo "make uninstall left share/quotio"; exit 1; }
echo "ok: installed tree"
