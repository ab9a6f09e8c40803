#!/usr/bin/env bash
# Installs what is missing, checks that every include points down the layer
# order (scripts/check_floors.py), then builds and runs the tests three times: an
# optimised build, a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (which also replays every fuzz target over its
# committed corpus), and a ThreadSanitizer build of the headless test
# programs whose code starts threads (ctest label "threads"). GUI tests run
# on a virtual X display. Each step prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
export LANG=C.UTF-8
jobs=$(nproc)

timed() {
  local what=$1; shift
  local start=$SECONDS
  "$@"
  echo "== $what took $((SECONDS - start)) s"
}

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
      ctest --output-on-failure -j"$jobs" --timeout 900)
}

# The thread programs only, without a display: none of them opens a window.
run_threads() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" --target thread_tests
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900 -L threads)
}

timed "setup" scripts/setup.sh
echo "== include floors"
python3 scripts/check_floors.py
echo "== optimised build"
timed "optimised build" run_suite build -DCMAKE_BUILD_TYPE=Release
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  timed "sanitizer build" run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQK_SANITIZE=ON \
      -DQK_BENCH=OFF
echo "== thread sanitizer build"
TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp \
  timed "thread sanitizer build" run_threads build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQK_TSAN=ON -DQK_BENCH=OFF
