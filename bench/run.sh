#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/, makes the large shop once
# (build-bench/shop, reused when present) and runs both benchmarks.
#   bench/run.sh [--rounds N] [--isql-rounds N]   (the arguments go to both benchmarks)
# KOLVEX_BENCH_BUILD names another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOLVEX_BENCH_BUILD:-$root/build-bench}
shop=$build/shop

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
make -C "$build" -j2 gen_shop bench_refresh bench_customers program_folder >/dev/null

if [ ! -f "$shop/ZELM07.GDB" ]; then
  # Made beside and moved in whole, so a broken run leaves no half-made shop.
  rm -rf "$shop.new"
  "$build/gen_shop" "$shop.new"
  rm -rf "$shop"
  mv "$shop.new" "$shop"
fi

echo "== bench_refresh"
"$build/bench_refresh" "$shop" "$@"
echo
echo "== bench_customers"
"$build/bench_customers" "$shop" "$@"
