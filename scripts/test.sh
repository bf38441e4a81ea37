#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest;
# after a whole run, scripts/package-test.sh tries the Debian package.
# A Firebird server of its own on a free loopback port runs for the duration
# (tests of copies in step); it is stopped however the run ends: success, a
# failing test, Ctrl+C, SIGTERM or SIGHUP.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

state="$build/fbserver"
ctest_pid=""
cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -n "$ctest_pid" ] && kill -0 "$ctest_pid" 2>/dev/null; then
    # CTest does not end the tests it runs, and puts each in a process group of
    # its own: end every process of the session CTest was started in.
    local p
    for p in $(ps -o pid= -s "$ctest_pid" 2>/dev/null); do
      kill -TERM "$p" 2>/dev/null || true
    done
    wait "$ctest_pid" 2>/dev/null || true
  fi
  bash "$root/scripts/fbserver.sh" stop "$state" || rc=1
  exit "$rc"
}
# The traps are set before the server starts, so an interruption during the
# start stops it as well.
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
bash "$root/scripts/fbserver.sh" start "$state"
# The tests read $state/fbserver.env themselves (tests/testdb.cpp).
cd "$build"
# CTest runs in the background, in a session of its own with its tests,
# so that a signal reaches this script at once (bash runs a trap only after the
# foreground command ends) and the cleanup can end CTest and its tests together.
QT_QPA_PLATFORM=offscreen KOLVEX_TEST_FBENV="$state/fbserver.env" \
  setsid -w ctest --output-on-failure -j"$(nproc)" "$@" &
ctest_pid=$!
wait "$ctest_pid"
ctest_pid=""
# The whole suite passed: the Debian package of this very build is installed,
# tried and removed again (KOLVEX_PACKAGE_TEST=0 leaves it out).
if [ $# -eq 0 ] && [ "${KOLVEX_PACKAGE_TEST:-1}" != 0 ]; then
  bash "$root/scripts/package-test.sh" "$build"
fi
