#!/usr/bin/env bash
# Builds the Debian package of kolvex07 with CPack into build-package/:
#   scripts/package.sh [build-folder]
# It packages what the build folder holds (build/ by default, configured and
# built when missing); an up-to-date build is packaged as it is.
# Install it with:  sudo apt-get install ./build-package/kolvex07_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
out="$root/build-package"
bash "$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# What goes into the package: nothing more is built (the tests need not be).
cmake --build "$build" -j"$(nproc)" --target kolvex07 updater kolvex-sign program_folder man_page
mkdir -p "$out"
rm -f "$out"/kolvex07_*.deb
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
ls "$out"/kolvex07_*.deb
