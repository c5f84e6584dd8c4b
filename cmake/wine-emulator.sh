#!/bin/sh
# ctest's emulator for the Windows tests: wine64 (the first argument), but
# only in a prefix that the caller made for the tests (scripts/windows.sh
# test makes a throwaway one). Without WINEPREFIX wine would create ~/.wine
# and menu folders in the real home.
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-emulator.sh: set WINEPREFIX to a throwaway prefix (scripts/windows.sh test makes one)" >&2
  exit 1
fi
wine=$1
shift
exec "$wine" "$@"
