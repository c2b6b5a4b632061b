#!/usr/bin/env bash
# Installs the Debian packages quotio needs, in two lists:
#   install-deps.sh build   what building, running and packaging need
#                           (`make run`, `make package`)
#   install-deps.sh [all]   that and what the tests, benchmarks and fuzzers
#                           need (`make test`)
# Runs apt-get update only when something is missing; uses sudo when not root.
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  libgmp-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libfontconfig-dev  # the font configuration is loaded ahead of the first window
  libdbus-1-dev  # the service reaches the bus library under QtDBus (its watch functions, limits)
  qt6-wayland  # the window runs natively on Wayland (`make run` in a Wayland session)
  help2man  # the man pages, made from the programs' --help and --version
  file dpkg-dev  # `make package`: CPack's Debian generator and dpkg-shlibdeps
  fonts-ipafont-gothic fonts-ipafont-mincho  # the window's fonts (`make run`)
  xdg-utils  # opens the help page
)

test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  dbus-daemon dbus-bin libglib2.0-bin  # the service's tests: a private session bus, gdbus
  xvfb  # an X server for the tests of the X11 clipboard
  at-spi2-core python3-pyatspi  # the windows read through the real accessibility bus
  # The desktops the window is tested on: real window managers on Xvfb (the
  # tests read the X server through libxcb), and a headless Wayland
  # compositor.
  openbox twm libxcb1-dev
  weston
  locales  # locale sources: a test compiles a locale with a decimal comma
  desktop-file-utils  # desktop-file-validate checks the desktop entry
  lintian  # checks the Debian packages as a maintainer would
  appstream  # appstreamcli validates the AppStream metadata
  qt6-svg-dev  # renders the icons at each of their sizes
  debootstrap  # `make package-clean-root`: a clean Debian root for the package
  bc  # the yardstick of the command line's benchmark
)

case ${1:-all} in
  build) packages=("${build_packages[@]}") ;;
  all) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
