#!/usr/bin/env bash
# Takes a screenshot of the running program as a person would see it: a virtual
# X display with a window manager (for the title bars), the program on a demo
# database, and a picture of the whole screen.
#   scripts/screenshot.sh OUT.png [seconds-to-wait] [program arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?output png}")
wait=${2:-7}
shift $(( $# >= 2 ? 2 : $# ))
missing=()
for p in xvfb openbox imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
home=$(mktemp -d)
display=:$(( 50 + RANDOM % 50 ))
Xvfb "$display" -screen 0 1280x860x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
KOLVEX_HOME="$home" KOLVEX_CHIEF_PASSWORD=demo "$root/build/kolvex07" --create-database --demo >/dev/null
cp -r "$root/build/lng" "$home/"
DISPLAY=$display KOLVEX_HOME="$home" "$root/build/kolvex07" "$@" >/dev/null 2>&1 &
app=$!
sleep "$wait"
DISPLAY=$display import -window root "$out"
kill "$app" "$wm" "$xvfb" 2>/dev/null || true
rm -rf "$home"
echo "$out"
