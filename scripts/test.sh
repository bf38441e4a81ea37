#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# A Firebird server on 127.0.0.1 runs for the duration (tests of copies in step).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
bash "$root/scripts/fbserver.sh" start "$build/fbserver"
trap 'bash "$root/scripts/fbserver.sh" stop "$build/fbserver"' EXIT
set -a
# shellcheck disable=SC1091
source "$build/fbserver/fbserver.env"
set +a
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
