#!/usr/bin/env bash
# Starts or stops the Firebird server on 127.0.0.1:3050 that the tests of several
# program copies in step use.
#   scripts/fbserver.sh start <state-folder>   prints nothing; writes <state-folder>/fbserver.env
#   scripts/fbserver.sh stop <state-folder>
# Only the server this script started (its pid file) is ever stopped.
set -euo pipefail
cmd=${1:?start or stop}
state=$(mkdir -p "${2:?state folder}" && cd "$2" && pwd)
pidfile="$state/fbguard.pid"
envfile="$state/fbserver.env"
scratch=/tmp/kolvex-fbtest

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

case "$cmd" in
start)
  if port_open; then
    if [ -f "$envfile" ]; then exit 0; fi
    echo "fbserver.sh: something else already listens on 127.0.0.1:3050 and its SYSDBA password is unknown" >&2
    exit 1
  fi
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  # Set SYSDBA's password in the security database while no server runs.
  env -u FIREBIRD -u FIREBIRD_LOCK isql-fb -q -user SYSDBA /var/lib/firebird/3.0/system/security3.fdb >/dev/null <<SQL
CREATE OR ALTER USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;
COMMIT;
SQL
  chown -R firebird:firebird /var/lib/firebird/3.0/system
  mkdir -p /run/firebird3.0 && chown firebird /run/firebird3.0
  mkdir -p "$scratch" && chown firebird:firebird "$scratch" && chmod 1777 "$scratch"
  touch "$pidfile" && chown firebird "$pidfile"
  su -s /bin/sh firebird -c "env -u FIREBIRD -u FIREBIRD_LOCK /usr/sbin/fbguard -daemon -forever -pidfile '$pidfile'"
  for _ in $(seq 1 100); do
    port_open && break
    sleep 0.2
  done
  port_open || { echo "fbserver.sh: the Firebird server did not start" >&2; exit 1; }
  cat > "$envfile" <<ENV
KOLVEX_TEST_FBSERVER=127.0.0.1/3050
KOLVEX_TEST_FBPASSWORD=$password
KOLVEX_TEST_FBSCRATCH=$scratch
ENV
  ;;
stop)
  if [ -s "$pidfile" ]; then
    # The pid file names the server; its guard (which would restart it) goes first.
    pid=$(cat "$pidfile")
    guard=$(ps -o ppid= -p "$pid" 2>/dev/null | tr -d ' ' || true)
    if [ -n "$guard" ] && [ "$(ps -o comm= -p "$guard" 2>/dev/null)" = "fbguard" ]; then
      kill "$guard" 2>/dev/null || true
    fi
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -f "$pidfile" "$envfile"
  ;;
*)
  echo "usage: $0 start|stop <state-folder>" >&2
  exit 2
  ;;
esac
