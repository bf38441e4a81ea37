#!/usr/bin/env bash
# Starts or stops the Firebird server that the tests of several program copies in
# step use. Each state folder gets a server of its own:
#   - on a loopback port that was free when it started (never a server already
#     running on this computer, whatever port that one uses),
#   - with its own configuration, lock folder and security database under
#     <state-folder>, so it neither reads nor changes the system's Firebird setup,
#   - run as the calling user, without the guardian (nothing restarts it behind
#     our back), so its pid is the one process there is to stop.
#
#   scripts/fbserver.sh start <state-folder>   writes <state-folder>/fbserver.env
#   scripts/fbserver.sh stop <state-folder>    ends exactly the server that start made
#   scripts/fbserver.sh status <state-folder>  exit 0 while that server runs
#   scripts/fbserver.sh kill <state-folder>    SIGKILL to that server (a server
#                                               lost under running copies); its
#                                               setup and databases stay
#   scripts/fbserver.sh resume <state-folder>  runs the killed server again on
#                                               the same port, password and files
#
# fbserver.env holds KOLVEX_TEST_FBSERVER (host/port), KOLVEX_TEST_FBPASSWORD and
# KOLVEX_TEST_FBSCRATCH (a folder the server may create databases in). The tests
# read it themselves (tests/testdb.cpp) from $KOLVEX_TEST_FBENV or
# <build>/fbserver/fbserver.env.
set -euo pipefail
umask 077
cmd=${1:?start, stop or status}
state=$(mkdir -p "${2:?state folder}" && cd "$2" && pwd)
pidfile="$state/server.pid"
envfile="$state/fbserver.env"
root="$state/root"
lock="$state/lock"
scratch="$state/scratch"
log="$state/server.log"

say() { echo "fbserver.sh: $*" >&2; }

firebird_home() {
  local d
  for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 /opt/firebird; do
    [ -f "$d/intl/libfbintl.so" ] && { echo "$d"; return 0; }
  done
  return 1
}

server_binary() {
  local b
  for b in /usr/sbin/firebird /opt/firebird/bin/firebird; do
    [ -x "$b" ] && { echo "$b"; return 0; }
  done
  return 1
}

# The start time of a process in clock ticks since boot: with the pid it names
# one process, so a pid reused by the system is never taken for our server.
start_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }          # the fields after the command name
  set -- $stat
  echo "${20}"
}

# Waits until the process has ended or the seconds have passed.
wait_gone() {
  local pid=$1 deadline=$(( ${EPOCHREALTIME/./} + $2 * 1000000 ))
  while alive "$pid" && [ "${EPOCHREALTIME/./}" -lt "$deadline" ]; do
    sleep 0.1
  done
  ! alive "$pid"
}

# Alive means running: a zombie has ended already, whoever reaps it.
alive() {
  local s
  s=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  s=${s##*) }
  [ "${s%% *}" != Z ]
}

# Is the process recorded in the pid file still the one that start made?
ours() {
  local pid=$1 ticks=$2
  [ -n "$pid" ] && [ "$(start_ticks "$pid" || true)" = "$ticks" ]
}

port_listening() {
  if command -v ss >/dev/null 2>&1; then
    [ -n "$(ss -Hltn "sport = :$1" 2>/dev/null)" ]
  else
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
  fi
}

# Our server listens on its port (checked without connecting to it).
server_listening() {
  local port=$1 pid=$2
  if command -v ss >/dev/null 2>&1; then
    ss -Hltnp "sport = :$port" 2>/dev/null | grep -q "pid=$pid,"
  else
    port_listening "$port"
  fi
}

stop_server() {
  [ -s "$pidfile" ] || { rm -f "$envfile"; return 0; }
  local pid ticks
  read -r pid ticks < "$pidfile" || true
  if ours "$pid" "$ticks" && alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    if ! wait_gone "$pid" 5; then     # 5 s for an orderly shutdown
      # A Firebird 3 server that got SIGTERM right after start, or after a bare TCP
      # connection, may never act on it: it is a test server, end it.
      say "server $pid did not end on SIGTERM within 5 s; sending SIGKILL"
      kill -KILL "$pid" 2>/dev/null || true
      wait_gone "$pid" 10 || true
    fi
    if alive "$pid"; then
      say "server $pid is still running"
      return 1
    fi
  fi
  rm -f "$pidfile" "$envfile"
  rm -rf "$scratch" "$lock"
}

# Runs the server binary on the setup in $root and waits until it listens.
run_server() {
  local binary port=$1
  binary=$(server_binary) || { say "the Firebird server binary is not installed"; return 1; }
  # stdin is /dev/null: a server whose stdin is a socket takes itself for a
  # child of inetd.
  FIREBIRD="$root" FIREBIRD_LOCK="$lock" "$binary" </dev/null >>"$log" 2>&1 &
  local pid=$!
  local ticks
  ticks=$(start_ticks "$pid") || { say "the Firebird server ended at once (see $log)"; return 1; }
  echo "$pid $ticks" > "$pidfile"

  local i
  for i in $(seq 1 300); do            # up to 30 s
    server_listening "$port" "$pid" && break
    alive "$pid" || break
    sleep 0.1
  done
  if ! server_listening "$port" "$pid"; then
    say "the Firebird server did not listen on 127.0.0.1:$port (see $log)"
    return 1
  fi
}

kill_server() {
  [ -s "$pidfile" ] || { say "no server recorded in $state"; return 1; }
  local pid ticks
  read -r pid ticks < "$pidfile" || true
  if ours "$pid" "$ticks" && alive "$pid"; then
    kill -KILL "$pid" 2>/dev/null || true
    wait_gone "$pid" 10 || { say "server $pid is still running"; return 1; }
  fi
}

resume_server() {
  [ -s "$envfile" ] && [ -f "$root/firebird.conf" ] || { say "no server set up in $state"; return 1; }
  if [ -s "$pidfile" ]; then
    local pid ticks
    read -r pid ticks < "$pidfile" || true
    if ours "$pid" "$ticks" && alive "$pid"; then return 0; fi
  fi
  local port
  port=$(sed -n 's/^RemoteServicePort = //p' "$root/firebird.conf")
  # The killed server's port may linger a moment in the kernel.
  local i
  for i in $(seq 1 50); do
    run_server "$port" && return 0
    sleep 0.2
  done
  return 1
}

start_server() {
  # Whatever an earlier start in this folder left running (a run killed with
  # SIGKILL cannot clean up after itself) ends first.
  stop_server
  local fbhome binary
  fbhome=$(firebird_home) || { say "Firebird 3 is not installed (no intl/libfbintl.so)"; return 1; }
  binary=$(server_binary) || { say "the Firebird server binary is not installed"; return 1; }
  rm -rf "$root" "$lock" "$scratch"
  mkdir -p "$root/intl" "$lock" "$scratch"
  cp "$fbhome/firebird.msg" "$root/"
  cp "$fbhome/intl/libfbintl.so" "$fbhome/intl/fbintl.conf" "$root/intl/"

  local port=""
  local tries
  for tries in $(seq 1 50); do
    local p=$((20000 + RANDOM % 20000))
    if ! port_listening "$p"; then port=$p; break; fi
  done
  [ -n "$port" ] || { say "no free loopback port found"; return 1; }

  cat > "$root/firebird.conf" <<CONF
# Test server of kolvex07: loopback only, its own security database.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
ServerMode = Super
CONF
  local password
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  # A security database of our own with SYSDBA's password, made through the
  # embedded engine before the server runs.
  FIREBIRD="$root" FIREBIRD_LOCK="$lock" isql-fb -q >/dev/null <<SQL
CREATE DATABASE '$root/security3.fdb' USER 'SYSDBA';
CREATE USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;
COMMIT;
SQL

  : > "$log"
  run_server "$port" || return 1
  # A real login through the server: the password and the scratch folder work.
  local check="$scratch/ready-check.fdb"
  if ! FIREBIRD="$root" FIREBIRD_LOCK="$lock" isql-fb -q >/dev/null 2>>"$log" <<SQL
CREATE DATABASE '127.0.0.1/$port:$check' USER 'SYSDBA' PASSWORD '$password';
DROP DATABASE;
SQL
  then
    say "cannot create a database through the test server (see $log)"
    return 1
  fi
  cat > "$envfile" <<ENV
KOLVEX_TEST_FBSERVER=127.0.0.1/$port
KOLVEX_TEST_FBPASSWORD=$password
KOLVEX_TEST_FBSCRATCH=$scratch
ENV
}

case "$cmd" in
start)
  # A start that fails half-way, or is interrupted, leaves nothing running.
  trap 'rc=$?; trap - EXIT INT TERM HUP; if [ $rc -ne 0 ]; then stop_server || true; fi; exit $rc' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  start_server
  ;;
stop)
  stop_server
  ;;
kill)
  kill_server
  ;;
resume)
  resume_server
  ;;
status)
  [ -s "$pidfile" ] || exit 1
  read -r pid ticks < "$pidfile"
  ours "$pid" "$ticks" && alive "$pid"
  ;;
*)
  echo "usage: $0 start|stop|status|kill|resume <state-folder>" >&2
  exit 2
  ;;
esac
