#!/usr/bin/env bash
# Debian's chromium with every --disable-features switch joined into one: chromium honours only the
# last such switch, so the browser tests' own list would otherwise replace playwright's.
set -euo pipefail
features=()
args=()
for arg in "$@"; do
  case "$arg" in
    --disable-features=*) features+=("${arg#--disable-features=}") ;;
    *) args+=("$arg") ;;
  esac
done
if ((${#features[@]} > 0)); then
  args+=("--disable-features=$(IFS=,; echo "${features[*]}")")
fi
exec /usr/bin/chromium "${args[@]}"
