#!/usr/bin/env bash
# README command (2): installs the packages the tests need (through sudo
# unless root), configures and builds build/ with the tests and runs every
# test. Stops at the first step that fails. CMAKE_BUILD_PARALLEL_LEVEL limits
# the build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
trap stage_end EXIT

stage "packages: ./scripts/install-deps.sh test"
./scripts/install-deps.sh test
stage "configure build/"
cmake -S . -B build -G Ninja -DFOLDERBEACON_WERROR=ON -DFOLDERBEACON_TESTS=ON
stage "build"
cmake --build build
stage "every test: ctest"
ctest --test-dir build --output-on-failure
