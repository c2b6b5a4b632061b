#!/usr/bin/env bash
# Checks that every program in the given .deb packages is built with Debian's
# hardening: a position-independent executable, full RELRO (read-only after
# the relocations, all bound at start), the stack protector and
# _FORTIFY_SOURCE's checked libc calls (as lintian judges it: a program that
# calls a libc function with a checked variant calls at least one checked
# variant; memcpy, memmove and memset stay unchecked wherever the compiler
# cannot know the size, so they prove nothing).
#   hardening_check.sh PACKAGE.deb...
set -euo pipefail  # no pipe into grep -q below: pipefail would take its early exit for a failure
fortifiable='asprintf|confstr|dprintf|fgets|fprintf|fread|getcwd|getgroups|gethostname|getlogin_r|mbstowcs|mbsrtowcs|pread|pread64|printf|read|readlink|readlinkat|realpath|recv|recvfrom|snprintf|sprintf|stpcpy|stpncpy|strcat|strcpy|strncat|strncpy|swprintf|ttyname_r|vasprintf|vdprintf|vfprintf|vprintf|vsnprintf|vsprintf|wcrtomb|wcscat|wcscpy|wcsncpy|wcstombs|wctomb|wprintf'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for deb in "$@"; do
  root=$work/$(basename "$deb")
  dpkg-deb -x "$deb" "$root"
  for program in "$root"/usr/bin/*; do
    name="$(basename "$deb"): usr/bin/$(basename "$program")"
    dynamic=$(readelf -dW "$program")
    symbols=$(readelf --dyn-syms -W "$program" | awk '{print $8}')
    missing=()
    [[ $(readelf -hW "$program") =~ Type:[[:space:]]+DYN ]] && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || missing+=(PIE)
    grep -q GNU_RELRO <<<"$(readelf -lW "$program")" || missing+=(RELRO)
    grep -Eq '\(BIND_NOW\)|FLAGS\).*BIND_NOW|FLAGS_1\).*NOW' <<<"$dynamic" || missing+=(BIND_NOW)
    grep -q '^__stack_chk_fail' <<<"$symbols" || missing+=(stack-protector)
    checked=$(grep -v '^__stack_chk_fail' <<<"$symbols" || true)
    if grep -Eq "^($fortifiable)(@|\$)" <<<"$symbols" && ! grep -Eq '^__[a-z0-9_]+_chk(@|$)' <<<"$checked"; then
      missing+=(fortify)
    fi
    if [[ ${#missing[@]} -gt 0 ]]; then
      echo "$name: not hardened: ${missing[*]}"
      failed=1
    else
      echo "$name: hardened (PIE, full RELRO, stack protector, fortify)"
    fi
  done
done
exit $failed
