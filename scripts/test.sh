#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: an
# optimised build, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer. GUI tests run on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export LANG=C.UTF-8
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
      ctest --output-on-failure -j"$jobs" --timeout 900)
}

echo "== optimised build"
run_suite build -DCMAKE_BUILD_TYPE=Release
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQK_SANITIZE=ON -DQK_BENCH=OFF
