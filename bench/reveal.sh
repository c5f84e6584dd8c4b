#!/usr/bin/env bash
# Link mode with the real gdbus against a recording file manager on a private
# session bus, next to that same gdbus call made directly: the difference is
# FolderBeacon's own share of a reveal. Usage: bench/reveal.sh [BUILT_EXE]
set -u
here=$(cd "$(dirname "$0")" && pwd)
exe=$(readlink -f "${1:-$here/../build/folderbeacon}")
source "$here/../tests/integration/lib.sh"
fb_setup "$exe"
fb_link_tools gdbus
fb_start_bus
fb_start_file_manager
uri="\"['file:///tmp/My%20Files/a.txt']\""
env PATH="$FB_BIN" "$(command -v hyperfine)" -N --warmup 20 --runs 300 \
  -n "folderbeacon link mode" "$FB_EXE folderbeacon:///tmp/My%2520Files/a.txt" \
  -n "gdbus directly" "gdbus call --session --dest org.freedesktop.FileManager1 --object-path /org/freedesktop/FileManager1 --method org.freedesktop.FileManager1.ShowItems $uri ''"
fb_finish
