#!/usr/bin/env bash
# Installs what is missing, builds kolvex07, creates the local database with its
# starter rows when there is none, and starts the program.
#   KOLVEX_HOME            program folder (default: the build folder)
#   KOLVEX_CHIEF_PASSWORD  password of the user "chief" for a new database
#                          (asked on the terminal when unset)
#   KOLVEX_DEMO=1          fill a new database with a small demo shop
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target kolvex07
home="${KOLVEX_HOME:-$build}"
if [ ! -f "$home/db/ZELM07.GDB" ]; then
  if [ "${KOLVEX_DEMO:-0}" = "1" ]; then
    "$build/kolvex07" --create-database --demo
  else
    "$build/kolvex07" --create-database
  fi
fi
exec "$build/kolvex07" "$@"
