#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing quotio need.
# Runs apt-get update only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  xdg-utils
  dbus-daemon dbus-bin libglib2.0-bin  # the service's tests: a private session bus, gdbus
  libdbus-1-dev  # the service reaches the bus library under QtDBus (its watch functions, limits)
  xvfb  # an X server for the tests of the X11 clipboard
  help2man  # the man pages, made from the programs' --help and --version
  # The desktops the window is tested on: real window managers on Xvfb (the
  # tests read the X server through libxcb), and a headless Wayland
  # compositor. qt6-wayland: the window runs natively on Wayland.
  openbox twm libxcb1-dev
  qt6-wayland weston
  locales  # locale sources: a test compiles a locale with a decimal comma
  desktop-file-utils  # desktop-file-validate checks the desktop entry
  file dpkg-dev  # `make package`: CPack's Debian generator and dpkg-shlibdeps
  debootstrap  # `make package-clean-root`: a clean Debian root for the package
)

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
