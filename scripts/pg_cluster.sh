#!/bin/bash
# A throwaway PostgreSQL cluster for the receipts' tests and benchmark:
# initdb in a folder of its own, the server on its own port and socket
# folder, run as an unprivileged user (nobody when started as root, as CI
# is). Its superuser kst90 logs in without a password on the socket and
# with the password kst90-test over TCP on 127.0.0.1.
#
#   scripts/pg_cluster.sh start DIR PORT   # new cluster, databases receipts and bare
#   scripts/pg_cluster.sh stop DIR         # stop the server, keep the files
#   scripts/pg_cluster.sh restart DIR      # start a stopped server again
#   scripts/pg_cluster.sh remove DIR       # stop it and delete DIR
#
# The socket folder is DIR/socket's target, a short path under /tmp.
set -euo pipefail

command=${1:?start, stop, restart or remove} dir=${2:?the cluster folder}
bin=$(pg_config --bindir 2>/dev/null || true)
[[ -x $bin/initdb ]] || bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[[ -x $bin/initdb ]] || { echo "pg_cluster.sh: PostgreSQL's server is not installed (scripts/setup.sh --for test)" >&2; exit 1; }

as_owner() {
  if ((EUID == 0)); then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

case $command in
start)
  port=${3:?the port}
  rm -rf "$dir"
  mkdir -p "$dir"
  socket=$(mktemp -d /tmp/kst90-pg.XXXXXX)
  ln -s "$socket" "$dir/socket"
  echo kst90-test >"$dir/password"
  echo "$port" >"$dir/port"
  ((EUID != 0)) || chown -R nobody "$dir" "$socket"
  as_owner "$bin/initdb" -D "$dir/data" -U kst90 --pwfile="$dir/password" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C >"$dir/initdb.log"
  # Throwaway data: no fsync, so the tests do not wait on the disk.
  cat >>"$dir/data/postgresql.conf" <<CONF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$socket'
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start >/dev/null
  for db in receipts bare; do
    as_owner "$bin/createdb" -h "$socket" -p "$port" -U kst90 "$db"
  done
  ;;
stop) as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null ;;
restart) as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start >/dev/null ;;
remove)
  if [[ -d $dir/data ]]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [[ -L $dir/socket ]] && rm -rf "$(readlink "$dir/socket")"
  rm -rf "$dir"
  ;;
*) echo "pg_cluster.sh: unknown command $command" >&2 && exit 2 ;;
esac
