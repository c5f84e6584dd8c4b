#!/usr/bin/env bash
# Static checks on the sources: formatting (.clang-format), clang-tidy
# (.clang-tidy) and cppcheck. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cc' '*.h')
mapfile -t units < <(git ls-files '*.cc' | grep -v -e '_test\.cc$' -e '_fuzz\.cc$' -e '_bench\.cc$')

echo "clang-format"
clang-format --dry-run -Werror "${sources[@]}"

echo "clang-tidy"
cmake -S . -B build-tidy -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DFOLDERBEACON_TESTS=OFF > /dev/null
run-clang-tidy -p build-tidy -quiet "${units[@]}" > build-tidy/clang-tidy.log 2>&1 || {
  grep -E 'warning:|error:' build-tidy/clang-tidy.log
  exit 1
}

echo "cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --library=googletest \
  --error-exitcode=1 --inline-suppr --quiet -I . $(git ls-files '*.cc' | grep -v '_fuzz\.cc$')
echo "static checks passed"
