#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: exactly the expected files, the help
# page where the installed program looks for it, and the installed program
# runs a batch.
#   install_tree_test.sh BUILD_DIR DATA_FROM_BIN
set -euo pipefail
build=$1 data_from_bin=$2
. "$(dirname "$0")/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/linkprobe
bin/quotio
share/applications/quotio.desktop
share/icons/hicolor/scalable/apps/quotio.svg
share/man/man1/linkprobe.1.gz
share/man/man1/quotio.1.gz
share/quotio/quotio.html"
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
same_files "installed files" "$(LC_ALL=C sort <<<"$expected")" "$actual"

for program in quotio linkprobe; do
  [[ -x $prefix/bin/$program ]] || { echo "bin/$program is not executable"; exit 1; }
done
# The program finds its help page through this relative path.
[[ -f $prefix/bin/$data_from_bin/quotio.html ]] || { echo "no help page at bin/$data_from_bin"; exit 1; }

check_batch_run "$prefix/bin/quotio" "$work"
echo "ok: installed tree"
