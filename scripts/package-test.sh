#!/usr/bin/env bash
# Tries the Debian package as a shop would get it: builds it from the tested
# build, installs it with apt-get, runs it as a user with a fresh home (version,
# a new database, the first-start window, the main window under a virtual
# display, the single-instance socket) and removes it again, checking that
# nothing of it stays under /usr. Installs and removes a system package, so it
# runs as root (sudo otherwise).
#   scripts/package-test.sh [build-folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$build"
fi
fail() { echo "package test: $*" >&2; exit 1; }
step() { echo "== package test: $*"; }

step "desktop entry and AppStream data"
desktop-file-validate "$root/package/kolvex07.desktop"
appstreamcli validate --no-net "$root/package/cz.kolvex.kolvex07.metainfo.xml"

step "building the package"
deb=$(bash "$root/scripts/package.sh" "$build" | tail -1)
[ -f "$deb" ] || fail "no package was built"
dpkg-deb --field "$deb" Package Version Depends

work=$(mktemp -d)
chmod 755 "$work" # the user's homes lie inside
xvfb=""
app=""
user=nobody
uid=$(id -u "$user")
installed=0
cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  if [ "$installed" = 1 ]; then
    apt-get remove -y kolvex07 >/dev/null 2>&1 || true
  fi
  rm -rf "$work" "/tmp/kolvex07-firebird-lock-$uid" "/tmp/runtime-$user"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

step "installing $(basename "$deb")"
installed=1 # a half-done installation is removed as well
(cd "$(dirname "$deb")" && DEBIAN_FRONTEND=noninteractive apt-get install -y "./$(basename "$deb")")
# What the package put down (folders are shared with other packages).
dpkg -L kolvex07 >"$work/paths"
while read -r path; do
  [ -d "$path" ] && [ ! -L "$path" ] || echo "$path"
done <"$work/paths" >"$work/files"
echo "$(wc -l <"$work/files") files"
for f in /usr/bin/kolvex07 /usr/lib/kolvex07/kolvex07 /usr/lib/kolvex07/updater /usr/lib/kolvex07/kolvex-sign \
         /usr/lib/kolvex07/lng/czech.ini /usr/lib/kolvex07/firebird/firebird.conf \
         /usr/lib/kolvex07/firebird/intl/libfbintl.so /usr/share/applications/kolvex07.desktop \
         /usr/share/metainfo/cz.kolvex.kolvex07.metainfo.xml /usr/share/icons/hicolor/48x48/apps/kolvex07.png \
         /usr/share/icons/hicolor/scalable/apps/kolvex07.svg /usr/share/man/man1/kolvex07.1.gz; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
desktop-file-validate /usr/share/applications/kolvex07.desktop
appstreamcli validate --no-net /usr/share/metainfo/cz.kolvex.kolvex07.metainfo.xml

# Runs the installed command as the user with the given fresh home and a
# clean environment (no KOLVEX_HOME, no XDG folders of root's).
home_a="$work/home-a"
home_b="$work/home-b"
mkdir -p "$home_a" "$home_b"
chown "$user" "$home_a" "$home_b"
as_user() {
  local home=$1
  shift
  # setpriv runs the command in its own process (no child to forward signals to).
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- \
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 USER="$user" ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}
# The same in the background, as the process itself: its pid goes into $app.
start_as_user() {
  local log=$1
  shift
  (exec > "$log" 2>&1; exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- \
    env -i HOME="$1" PATH=/usr/bin:/bin LANG=C.UTF-8 USER="$user" DISPLAY="$DISPLAY" "${@:2}") &
  app=$!
}

step "kolvex07 --version"
version=$(as_user "$home_a" kolvex07 --version)
echo "$version"
[ "$version" = "kolvex07 $(dpkg-deb --field "$deb" Version)" ] || fail "--version printed: $version"

step "kolvex07 --create-database"
as_user "$home_a" env KOLVEX_CHIEF_PASSWORD=pkg-test-chief kolvex07 --create-database
[ -f "$home_a/.local/share/kolvex07/db/ZELM07.GDB" ] || fail "no database in ~/.local/share/kolvex07/db/"
[ ! -e /usr/lib/kolvex07/db ] || fail "the program wrote into /usr/lib/kolvex07"

step "the program under a virtual display"
Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 1280x860x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# Waits until a top-level window whose line in `xwininfo -root -tree` matches
# the pattern shows up; prints the line.
wait_window() {
  local pattern=$1 seconds=$2 line
  for _ in $(seq $((seconds * 2))); do
    line=$(xwininfo -root -tree 2>/dev/null | grep -E "$pattern" | head -1) && [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}
# Ends the program as the desktop's log-out does (SIGTERM), and waits for it.
end_program() {
  kill -TERM "$app" 2>/dev/null || true
  for _ in $(seq 60); do kill -0 "$app" 2>/dev/null || break; sleep 0.5; done
  if kill -0 "$app" 2>/dev/null; then
    kill -KILL "$app"
    fail "the program did not end on SIGTERM"
  fi
  wait "$app" 2>/dev/null || true
  app=""
}

start_as_user "$work/run-a.log" "$home_a" kolvex07
wait_window '"Kolvex [0-9.]+"' 90 || { cat "$work/run-a.log"; fail "no main window appeared"; }
# The single-instance socket answers a second start.
as_user "$home_a" kolvex07 --show || fail "the running program did not answer --show"
end_program
[ -f "$home_a/.config/kolvex07/settings.ini" ] || fail "no settings in ~/.config/kolvex07/settings.ini"
[ ! -e "$home_a/.local/share/kolvex07/settings.ini" ] || fail "settings.ini written into the data folder"

step "the first start asks for the administrator's password in a window"
start_as_user "$work/run-b.log" "$home_b" kolvex07
wait_window '"(Nová databáze|New database)"' 60 || { cat "$work/run-b.log"; fail "no window asked for the password"; }
end_program
kill "$xvfb" 2>/dev/null || true
xvfb=""

step "removing the package"
apt-get remove -y kolvex07
installed=0
left=()
while read -r f; do
  if ls -d "$f" >/dev/null 2>&1; then left+=("$f"); fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "files left under /usr: ${left[*]}"
[ ! -e /usr/lib/kolvex07 ] || fail "/usr/lib/kolvex07 is left"
step "passed"
