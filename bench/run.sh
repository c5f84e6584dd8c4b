#!/usr/bin/env bash
# FolderBeacon's benchmarks, side by side in one run. They measure, they never
# judge: nothing here fails because something is slow.
#
#   1. Start-up in link mode (what the desktop runs for every followed link)
#      as a desktop user runs it, with the limit on links shown in a short
#      time: its state in a runtime folder in memory (/dev/shm, as
#      /run/user/UID is), a full bucket again before every run, so that every
#      run is a link that is shown (a run that was held back stops the
#      bench). With the runtime linked dynamically and statically, against
#      a bare exec of /bin/true and sh -c true. PATH holds only a gdbus that
#      exits at once (a link to /bin/true), so the run is: start, parse the
#      link, take a link from the limit, look up gdbus, start it, wait for it.
#      With --compare (any number of times), other executables (older
#      builds, say) as well.
#   1b. The same link without a runtime folder, so without the limit.
#   With --rounds N, 1 and 1b are measured N times over, one after the other,
#   and each figure is the median of the rounds' medians, each ratio the
#   median of the rounds' ratios: on a machine shared with other work, a busy
#   moment then spoils one round, not one command.
#   2. --check with all five desktop tools present as instant fakes, in a
#      scratch HOME where the handler is installed, against a shell script
#      that does the same look-ups, file tests and xdg-mime query.
#   3. The link parser's micro-benchmark (bench_url_parser), in ns per link.
#   4. Peak resident memory (/usr/bin/time) and the stripped executable's size.
#
# Usage: bench/run.sh [--exe FOLDERBEACON] [--parser-bench BENCH_URL_PARSER]
#                     [--compare FOLDERBEACON]... [--runs N] [--warmup N] [--rounds N]
# Without --exe it builds Release trees of its own (build-bench-dynamic with
# the parser benchmark, build-bench-static) under the source tree. With --exe
# it measures that executable and builds only the other runtime variant.
# Needs hyperfine and GNU time (Debian packages hyperfine and time).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
exe=""
parser_bench=""
compare=()
runs=500
warmup=50
rounds=1

while [ $# -gt 0 ]; do
  case $1 in
    --exe) exe=$2; shift 2 ;;
    --parser-bench) parser_bench=$2; shift 2 ;;
    --compare) compare+=("$(readlink -f "$2")"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
done

for tool in hyperfine /usr/bin/time cmake strip readelf awk; do
  command -v "$tool" > /dev/null || { echo "run.sh: $tool is missing (apt-get install hyperfine time cmake binutils)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- Executables ------------------------------------------------------------

runtime_of() { # EXE: "dynamic" when it loads libstdc++, else "static"
  if readelf -d "$1" | grep -q 'NEEDED.*libstdc++'; then echo dynamic; else echo static; fi
}

build_variant() { # VARIANT (dynamic|static) WITH_PARSER_BENCH (ON|OFF)
  local dir=$src/build-bench-$1 static=OFF bench=$2
  [ "$1" = static ] && static=ON
  echo "building $1 runtime variant in ${dir#"$src"/}" >&2
  if ! cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLDERBEACON_TESTS=OFF \
    -DFOLDERBEACON_STATIC_RUNTIME="$static" -DFOLDERBEACON_BENCH="$bench" > "$work/configure.log" 2>&1; then
    [ "$bench" = ON ] || { cat "$work/configure.log" >&2; exit 1; }
    echo "  (the parser benchmark does not configure here; going on without it)" >&2
    bench=OFF
    cmake -S "$src" -B "$dir" -DFOLDERBEACON_BENCH=OFF > "$work/configure.log" 2>&1 ||
      { cat "$work/configure.log" >&2; exit 1; }
  fi
  local targets=(folderbeacon)
  [ "$bench" = ON ] && targets+=(bench_url_parser)
  cmake --build "$dir" --target "${targets[@]}" > "$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
  # This runs in a command substitution: hand the parser benchmark over in a file.
  [ "$bench" = ON ] && echo "$dir/internal/url_parser/bench_url_parser" > "$work/parser-bench-path"
  echo "$dir/folderbeacon"
}

# The variant a plain build makes, from the option's default.
default_variant=dynamic
grep -q '^option(FOLDERBEACON_STATIC_RUNTIME .* ON)$' "$src/packaging/packaging.cmake" && default_variant=static

declare -A exe_of
if [ -n "$exe" ]; then
  exe=$(readlink -f "$exe")
  main_variant=$(runtime_of "$exe")
  exe_of[$main_variant]=$exe
else
  main_variant=$default_variant
  exe_of[$main_variant]=$(build_variant "$main_variant" ON)
fi
other_variant=static
[ "$main_variant" = static ] && other_variant=dynamic
exe_of[$other_variant]=$(build_variant "$other_variant" OFF)
if [ -z "$parser_bench" ] && [ -s "$work/parser-bench-path" ]; then parser_bench=$(cat "$work/parser-bench-path"); fi
main_exe=${exe_of[$main_variant]}
label() { # VARIANT: how the tables name it
  if [ "$1" = "$default_variant" ]; then echo "$1 runtime: the default"; else echo "$1 runtime"; fi
}

# --- Scratch homes and fake tools -------------------------------------------

# Link mode: only gdbus, and it exits 0 at once.
mkdir -p "$work/link-bin" "$work/link-home"
ln -s /bin/true "$work/link-bin/gdbus"
# The runtime folder of 1, mode 0700 as mktemp makes it, and the limit's
# folder in it, as the first link of a session leaves it.
runtime=$(mktemp -d /dev/shm/folderbeacon-bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$runtime"' EXIT
mkdir -m 700 "$runtime/folderbeacon"
state=$runtime/folderbeacon/links
printf 'v1 0 -\n' >"$work/full-bucket"
# Before every run (hyperfine's --prepare): the run before was not held back
# (its state names no held-back link), then a full bucket again, the state
# of a user whose last link is five seconds or more ago. The bucket holds
# five links and gets one back a second, so without it all but a handful of
# the runs would be held back: shorter runs that start no gdbus.
# It runs with the bench's PATH, which holds only gdbus.
cat >"$work/refill" <<EOF
#!/bin/sh
if [ -e '$state' ]; then
  read -r last < '$state'
  case \$last in
    *' -') ;;
    *) echo "run.sh: a link was held back (state: \$last)" >&2; exit 1 ;;
  esac
fi
exec /bin/cp '$work/full-bucket' '$state'
EOF
chmod +x "$work/refill"

# Check mode: all five tools. xdg-mime answers "query default" like a desktop
# where the handler is registered; the others are never run by --check.
mkdir -p "$work/check-bin" "$work/check-home"
cat > "$work/check-bin/xdg-mime" << 'EOF'
#!/bin/sh
[ "$1" = query ] && [ "$2" = default ] && echo folderbeacon.desktop
exit 0
EOF
chmod +x "$work/check-bin/xdg-mime"
for tool in gio xdg-open gdbus dbus-send; do ln -s /bin/true "$work/check-bin/$tool"; done
env -i HOME="$work/check-home" PATH="$work/check-bin" "$main_exe" --install > /dev/null

# The shell script that does what --check does, in the same order: the three
# probes (xdg-mime, xdg-open, gdbus; gio and dbus-send only when those are
# missing), the two file tests, the launcher's marker line, the look-up of
# xdg-mime and its "query default" call (whose start looks it up once more),
# then a summary.
cat > "$work/check.sh" << 'EOF'
hash -r; command -v xdg-mime > /dev/null || { hash -r; command -v gio > /dev/null; }
hash -r; command -v xdg-open > /dev/null || { hash -r; command -v gio > /dev/null; }
hash -r; command -v gdbus > /dev/null || { hash -r; command -v dbus-send > /dev/null; }
desktop=$HOME/.local/share/applications/folderbeacon.desktop
launcher=$HOME/.local/bin/folderbeacon-handler
installed=no
[ -e "$desktop" ] && [ -e "$launcher" ] && installed=yes
target=
while IFS= read -r line; do
  case $line in "# folderbeacon-target="*) target=${line#"# folderbeacon-target="}; break ;; esac
done < "$launcher"
hash -r; command -v xdg-mime > /dev/null && hash -r && default=$(xdg-mime query default x-scheme-handler/folderbeacon)
printf '\nStatus\n  OS: linux\n  Support: supported\n  Installed: %s\n  Handler target: %s\n  Notes:\n    - Desktop MIME default: %s\n' \
  "$installed" "$target" "$default"
EOF

# --- 1 and 2: start-up times ------------------------------------------------

hf_env=()  # further VAR=VALUE for hf's environment
hf() { # CSV_OUT HOME PATH -- hyperfine arguments...
  local csv=$1 home=$2 path=$3; shift 4
  env -i HOME="$home" PATH="$path" LANG=C.UTF-8 "${hf_env[@]}" \
    "$(command -v hyperfine)" -N --style basic --warmup "$warmup" --runs "$runs" --export-csv "$csv" "$@" >&2
}

link=folderbeacon:///tmp/x
main_name="folderbeacon $link ($(label "$main_variant"))"
other_name="folderbeacon $link ($(label "$other_variant"))"
compare_name() { echo "folderbeacon $link (--compare $1)"; }
nolimit_name="folderbeacon $link ($(label "$main_variant")) without a runtime folder"

# The limit is on where section 1 runs: from a full bucket, the sixth of
# seven links at once is held back.
cp "$work/full-bucket" "$state"
for _ in 1 2 3 4 5 6 7; do
  env -i HOME="$work/link-home" PATH="$work/link-bin" XDG_RUNTIME_DIR="$runtime" "$main_exe" "$link" 2>&1 || true
done > "$work/limit-check.out"
grep -q '^link held back' "$work/limit-check.out" || { echo "run.sh: the limit on links is not on for the bench" >&2; exit 1; }
rm -f "$state"

echo "== 1. link mode start-up, the limit on ($rounds x $runs runs each)" >&2
# The --help runs start the executable and print, without starting a child:
# they show what the runtime variant alone costs at start-up.
link_commands=(
  -n "$main_name" "$main_exe $link"
  -n "/bin/true" "/bin/true"
  -n "sh -c true" "/bin/sh -c true"
  -n "$other_name" "${exe_of[$other_variant]} $link"
  -n "folderbeacon --help ($(label "$main_variant"))" "$main_exe --help"
  -n "folderbeacon --help ($(label "$other_variant"))" "${exe_of[$other_variant]} --help"
)
for other in "${compare[@]}"; do link_commands+=(-n "$(compare_name "$other")" "$other $link"); done
hf_env=("XDG_RUNTIME_DIR=$runtime")
for ((round = 1; round <= rounds; round++)); do
  [ "$rounds" = 1 ] || echo "-- round $round of $rounds" >&2
  hf "$work/link-$round.csv" "$work/link-home" "$work/link-bin" -- --prepare "$work/refill" "${link_commands[@]}"
  echo "== 1b. link mode without the limit ($runs runs)" >&2
  hf_env=()
  # The same preparation as in section 1, so that only the limit differs.
  hf "$work/link-$round-nolimit.csv" "$work/link-home" "$work/link-bin" -- --prepare "$work/refill" \
    -n "$nolimit_name" "$main_exe $link"
  hf_env=("XDG_RUNTIME_DIR=$runtime")
done
hf_env=()

echo "== 2. --check start-up ($runs runs each)" >&2
hf "$work/check.csv" "$work/check-home" "$work/check-bin" -- \
  -n "folderbeacon --check" "$main_exe --check" \
  -n "the same work in sh" "/bin/sh $work/check.sh"

# --- 3: the parser micro-benchmark -------------------------------------------

if [ -n "$parser_bench" ] && [ -x "$parser_bench" ]; then
  echo "== 3. link parser micro-benchmark" >&2
  "$parser_bench" --benchmark_format=csv > "$work/parser.csv" 2> "$work/parser.err" ||
    { cat "$work/parser.err" >&2; : > "$work/parser.csv"; }
else
  : > "$work/parser.csv"
fi

# --- 4: memory and size ------------------------------------------------------

peak_kib() { # HOME PATH COMMAND...: the median of 11 runs' maximum resident set size, in KiB
  local home=$1 path=$2; shift 2
  for _ in 1 2 3 4 5 6 7 8 9 10 11; do
    env -i HOME="$home" PATH="$path" /usr/bin/time -f '%M' -o "$work/time.out" "$@" > /dev/null 2>&1 || true
    tail -n 1 "$work/time.out"
  done | sort -n | sed -n 6p
}
stripped_bytes() { strip -o "$work/stripped" "$1" && stat -c %s "$work/stripped"; }

# --- The report ---------------------------------------------------------------

row() { # CSV NAME: the CSV row of that command
  awk -F, -v name="$2" 'NR > 1 && $1 == name' "$1"
}
median() { cut -d, -f4 <<< "$1"; }
print_times() { # CSV: one table line per command (mean, stddev, median, min, user, system)
  awk -F, 'NR > 1 { printf "| %s | %.0f ± %.0f | %.0f | %.0f | %.0f | %.0f |\n", $1, $2*1e6, $3*1e6, $4*1e6, $7*1e6, $5*1e6, $6*1e6 }' "$1"
}

# Section 1 over its rounds: per command the median of the rounds' medians
# and their range, the smallest minimum, and the median user and system time.
cat "$work"/link-[0-9]*.csv | awk -F, '$1 != "command"' > "$work/link-rounds.csv"
median_of() { # the median of the numbers on standard input, one a line
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
column_of() { # NAME COLUMN: that column of the command's rows, one a round
  awk -F, -v name="$1" -v col="$2" '$1 == name { print $col }' "$work/link-rounds.csv"
}
round_median() { column_of "$1" 4 | median_of; }
print_rounds() { # the commands named on standard input, one a line
  local name
  while IFS= read -r name; do
    printf '| %s | %.0f | %.0f–%.0f | %.0f | %.0f | %.0f |\n' "$name" \
      "$(round_median "$name" | awk '{ print $1 * 1e6 }')" \
      "$(column_of "$name" 4 | sort -g | head -n 1 | awk '{ print $1 * 1e6 }')" \
      "$(column_of "$name" 4 | sort -g | tail -n 1 | awk '{ print $1 * 1e6 }')" \
      "$(column_of "$name" 7 | sort -g | head -n 1 | awk '{ print $1 * 1e6 }')" \
      "$(column_of "$name" 5 | median_of | awk '{ print $1 * 1e6 }')" \
      "$(column_of "$name" 6 | median_of | awk '{ print $1 * 1e6 }')"
  done
}
ratio_range() { # A B: the median and range over the rounds of A's median over B's
  paste -d, <(column_of "$1" 4) <(column_of "$2" 4) | awk -F, '{ print $1 / $2 }' | sort -g |
    awk '{ v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      if (NR == 1) printf "%.2fx", m; else printf "%.2fx (%.2f–%.2f over %d rounds)", m, v[1], v[NR], NR
    }'
}

main_link=$(round_median "$main_name")
other_link=$(round_median "$other_name")
true_time=$(round_median /bin/true)
main_help=$(round_median "folderbeacon --help ($(label "$main_variant"))")
other_help=$(round_median "folderbeacon --help ($(label "$other_variant"))")

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
command_line="bench/run.sh --runs $runs --warmup $warmup"
[ "$rounds" = 1 ] || command_line+=" --rounds $rounds"
for other in "${compare[@]}"; do command_line+=" --compare $other"; done
cat << EOF

## Machine

- CPU: ${cpu:-unknown}, $(nproc) CPUs (nproc)
- Kernel: $(uname -sr)
- Tools: $(hyperfine --version), $("${CXX:-c++}" --version 2> /dev/null | head -n 1)
- Command: $command_line

## 1. Link mode start-up, the limit on (µs, hyperfine -N, $rounds x $runs runs)

PATH holds only a gdbus that exits 0 (a link to /bin/true); the link is $link.
XDG_RUNTIME_DIR is a folder in memory; before every run of every command its state holds a
full bucket, and no run was held back. Median: of the rounds' medians; Range: of the rounds'
medians; User and System: medians of the rounds' means, the child gdbus included.

| Command | Median | Range | Min | User | System |
|---|---|---|---|---|---|
$(awk -F, -v skip="$nolimit_name" '$1 != skip && !seen[$1]++ { print $1 }' "$work/link-rounds.csv" | print_rounds)

Link mode against a bare exec of /bin/true (median over median): $(ratio_range "$main_name" /bin/true)
with the $main_variant runtime, $(ratio_range "$other_name" /bin/true) with the $other_variant runtime.
EOF
for other in "${compare[@]}"; do
  echo "Against --compare $other: $(ratio_range "$main_name" "$(compare_name "$other")"); that one takes"
  echo "$(ratio_range "$(compare_name "$other")" /bin/true) of /bin/true."
done
echo
awk -v m="$main_link" -v o="$other_link" -v t="$true_time" -v mh="$main_help" -v oh="$other_help" \
  -v mv="$main_variant" -v ov="$other_variant" 'BEGIN {
  printf "Own overhead of link mode, that is its median less the median of /bin/true (which\n"
  printf "stands for the gdbus it starts): %.0f µs with the %s runtime, %.2fx the whole\n", (m - t) * 1e6, mv, (m - t) / t
  printf "/bin/true process (%.0f µs); %.0f µs with the %s runtime, %.2fx.\n", t * 1e6, (o - t) * 1e6, ov, (o - t) / t
  printf "The %s runtime changes a link by %+.0f µs (%+.0f%%) and a start without a child\n", ov, (o - m) * 1e6, (o - m) / m * 100
  printf "(--help) by %+.0f µs (%+.0f%%).\n\n", (oh - mh) * 1e6, (oh - mh) / mh * 100
}'

cat << EOF
## 1b. Link mode without the limit (µs, hyperfine -N, $rounds x $runs runs)

No XDG_RUNTIME_DIR, so no limit on links; each round right after that of section 1, with the
same preparation before every run.

| Command | Median | Range | Min | User | System |
|---|---|---|---|---|---|
$(echo "$nolimit_name" | print_rounds)

The limit changes a link by $(ratio_range "$main_name" "$nolimit_name"): section 1 against this.

EOF
cat << EOF
## 2. --check start-up (µs, hyperfine -N, $runs runs)

All five tools present as instant fakes; scratch HOME with the handler installed.

| Command | Mean ± σ | Median | Min | User | System |
|---|---|---|---|---|---|
$(print_times "$work/check.csv")

## 3. Link parser (bench_url_parser, ns per link)

EOF
if [ -s "$work/parser.csv" ]; then
  echo "| Benchmark | Link bytes | CPU ns per link | MB/s |"
  echo "|---|---|---|---|"
  # Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...,"bytes"
  awk -F, '
    /^name,/ { for (i = 1; i <= NF; i++) col[$i] = i; next }
    col["name"] && NF > 4 {
      name = $col["name"]; gsub(/"/, "", name); sub(/^parse\//, "", name)
      t = $col["cpu_time"]; u = $col["time_unit"]
      if (u == "us") t *= 1e3; else if (u == "ms") t *= 1e6; else if (u == "s") t *= 1e9
      printf "| %s | %s | %.0f | %.0f |\n", name, $col["\"bytes\""] ? $col["\"bytes\""] : $col["bytes"], t, $col["bytes_per_second"] / 1e6
    }' "$work/parser.csv"
else
  echo "(not run: the parser benchmark was not built; pass --parser-bench or install libbenchmark-dev)"
fi

cat << EOF

## 4. Memory and size

| What | Peak RSS (KiB, median of 11) | Executable, stripped (bytes) | As built (bytes) |
|---|---|---|---|
| folderbeacon $link, $(label dynamic) | $(peak_kib "$work/link-home" "$work/link-bin" "${exe_of[dynamic]}" "$link") | $(stripped_bytes "${exe_of[dynamic]}") | $(stat -c %s "${exe_of[dynamic]}") |
| folderbeacon $link, $(label static) | $(peak_kib "$work/link-home" "$work/link-bin" "${exe_of[static]}" "$link") | $(stripped_bytes "${exe_of[static]}") | $(stat -c %s "${exe_of[static]}") |
| folderbeacon --check, $(label "$main_variant") | $(peak_kib "$work/check-home" "$work/check-bin" "$main_exe" --check) | | |
| /bin/true | $(peak_kib "$work/link-home" "$work/link-bin" /bin/true) | $(stat -c %s "$(readlink -f /bin/true)") | |
EOF
