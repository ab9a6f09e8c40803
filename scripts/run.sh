#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/app/quilmk ]; then
  cd app/resources 2>/dev/null || true
  exec "$OLDPWD/build/app/quilmk"
fi
echo "The main window is not built yet. Built libraries:"
find build -name 'libqk_*.a' -printf '  %f\n' | sort
