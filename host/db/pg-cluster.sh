#!/bin/sh
# A throwaway PostgreSQL cluster on 127.0.0.1 for tests and the demo.
#
#   pg-cluster.sh start <folder> <port> [<database> [<owner-pid>]]
#       initdb into <folder>/data (trust logins, superuser "postgres"), start the
#       server on 127.0.0.1:<port> with fsync off and its socket in <folder>, and
#       create <database> (default "vorta"). With <owner-pid>, a watchdog stops
#       the cluster once that process has gone, should it die without "stop".
#   pg-cluster.sh stop <folder>
#       stop the server at once and remove <folder>.
#
# initdb refuses to run as root, so as root the cluster belongs to the
# "postgres" user (runuser); <folder> must then be reachable by that user.
# PG_BIN overrides the folder of the server programs.
set -eu

PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)}

as_cluster_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start() {
  folder=$1 port=$2 database=${3:-vorta} owner=${4:-}
  mkdir -p "$folder"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$folder"; fi

  if ! as_cluster_owner "$PG_BIN/initdb" -D "$folder/data" -A trust -U postgres -E UTF8 --no-sync \
      >"$folder/initdb.log" 2>&1; then
    cat "$folder/initdb.log" >&2
    exit 1
  fi
  if ! as_cluster_owner "$PG_BIN/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -c fsync=off -c unix_socket_directories=$folder" \
      start >/dev/null; then
    cat "$folder/server.log" >&2
    exit 1
  fi
  as_cluster_owner "$PG_BIN/createdb" -h 127.0.0.1 -p "$port" -U postgres "$database"

  if [ -n "$owner" ]; then
    script=$(readlink -f "$0")
    nohup sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; exec sh "$2" stop "$3"' \
      watchdog "$owner" "$script" "$folder" </dev/null >/dev/null 2>&1 &
  fi
}

stop() {
  folder=$1
  if [ -f "$folder/data/postmaster.pid" ]; then
    as_cluster_owner "$PG_BIN/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}

case ${1:-} in
  start) [ $# -ge 3 ] || { echo "usage: $0 start <folder> <port> [<database> [<owner-pid>]]" >&2; exit 2; }
         shift; start "$@" ;;
  stop)  [ $# -eq 2 ] || { echo "usage: $0 stop <folder>" >&2; exit 2; }
         shift; stop "$@" ;;
  *)     echo "usage: $0 start|stop ..." >&2; exit 2 ;;
esac
