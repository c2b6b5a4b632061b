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
  libedit-dev  # line editing and history of the interactive mode (quotio -i)
  libdbus-1-dev  # the service reaches the bus library under QtDBus (its watch functions, limits)
  qt6-wayland  # the window runs natively on Wayland (`make run` in a Wayland session)
  help2man  # the man pages, made from the programs' --help and --version
  gettext  # msgfmt compiles the message catalogs (po/)
  locales  # ja_JP.UTF-8, in which help2man makes the Japanese man pages
  file dpkg-dev  # `make package`: CPack's Debian generator and dpkg-shlibdeps
  fonts-ipafont-gothic fonts-ipafont-mincho  # the window's fonts (`make run`)
  xdg-utils  # opens the help page
  qt6-svg-dev  # the windows' icon, rendered from the pictures the icon theme installs
)

test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  clang-tidy clang-format  # `make tidy` and the style check (.clang-tidy, .clang-format)
  dbus-daemon dbus-bin libglib2.0-bin  # the service's tests: a private session bus, gdbus
  xvfb  # an X server for the tests of the X11 clipboard
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0  # the windows read through the real accessibility bus
  orca xdotool  # the screen reader itself, and keys typed as a user types them
  # The desktops the window is tested on: real window managers on Xvfb (the
  # tests read the X server through libxcb), and a headless Wayland
  # compositor.
  openbox twm icewm libxcb1-dev
  weston
  locales  # locale sources: a test compiles a locale with a decimal comma; the
           # locales the tests run their programs in (test_locales below)
  desktop-file-utils  # desktop-file-validate checks the desktop entry
  lintian  # checks the Debian packages as a maintainer would
  appstream  # appstreamcli validates the AppStream metadata
  debootstrap  # `make package-clean-root`: a clean Debian root for the package
  bc  # the yardstick of the command line's benchmark
  libxcb-damage0-dev  # the start-up benchmark watches the screen's changes (X DAMAGE)
)

# The locales the tests set for the programs they run: Japanese where they
# compare the programs' Japanese texts, English beside it. A fresh Debian root
# has none of them compiled.
test_locales=(ja_JP.UTF-8 en_US.UTF-8)

case ${1:-all} in
  build) packages=("${build_packages[@]}"); locales=(ja_JP.UTF-8) ;;  # the Japanese man pages
  all) packages=("${build_packages[@]}" "${test_packages[@]}"); locales=("${test_locales[@]}") ;;
  *) echo "usage: $0 [build|all]" >&2; exit 2 ;;
esac

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

# Compiles the locales missing from `locale -a` (which spells UTF-8 "utf8").
generate_locales() {
  local missing_locales=() l
  for l in "${locales[@]}"; do
    locale -a 2>/dev/null | grep -qix "${l%%.*}.utf8" || missing_locales+=("$l")
  done
  [ ${#missing_locales[@]} -eq 0 ] && return 0
  echo "Generating locales: ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo[@]}" locale-gen
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
generate_locales
