#!/usr/bin/env bash
# Installs, when missing, what building and testing need (Debian 12).
set -euo pipefail
pkgs=(build-essential cmake pkg-config libwxgtk3.2-dev libmbedtls-dev
      libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev libssl-dev
      libx11-dev xvfb xauth gnupg openssl python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
