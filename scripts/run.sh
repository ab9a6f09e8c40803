#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/app/quilmk ]; then
  # The program reads its pictures from the working folder.
  bin="$PWD/build/app/quilmk"
  cd app/resources
  exec "$bin"
fi
echo "The main window is not built yet. Built libraries:"
find build -name 'libqk_*.a' -printf '  %f\n' | sort
