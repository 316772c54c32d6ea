#!/usr/bin/env bash
# Times what a newcomer's first build costs: a fresh clone's dev configure, build and test, each
# step by itself, in wall-clock seconds and in the processor time of all that it ran (which a
# loaded machine disturbs less), with the given number of build jobs (6 unless told). Clones the
# committed HEAD of this repository into a temporary directory and removes it afterwards.
#   bench/fresh_clone.sh [JOBS]
set -euo pipefail
jobs=${1:-6}
source=$(cd "$(dirname "$0")/.." && pwd)
clone=$(mktemp -d)
trap 'rm -rf "$clone"' EXIT
git clone -q "$source" "$clone"
cd "$clone"
TIMEFORMAT='%R s (processor time %U s user, %S s system)'
echo -n 'configure: ' && { time cmake --preset dev >/dev/null; } 2>&1
echo -n 'build:     ' && { time cmake --build --preset dev -j "$jobs" >/dev/null; } 2>&1
echo -n 'test:      ' && { time ctest --preset dev >/dev/null; } 2>&1
