#!/usr/bin/env bash
# Runs a command beside a private PostgreSQL cluster: initdb in a temporary
# folder (locale C, UTF-8), a server listening only on a Unix socket in that
# folder, stopped and removed when the command ends however it ends. The
# command finds the server through PGHOST, PGPORT, PGUSER and PGDATABASE. No
# system service is touched. initdb refuses to run as root, so under root
# (as in CI) the cluster belongs to the postgres user.
# Usage: with_postgres.sh COMMAND [ARGUMENT...]
# Exits with 77 (skipped) when PostgreSQL's server programs are not installed.
set -euo pipefail

bin=""
for candidate in "${RELQUERY_POSTGRES_BIN:-}" /usr/lib/postgresql/*/bin; do
  if [ -n "$candidate" ] && [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then bin="$candidate"; fi
done
if [ -z "$bin" ]; then
  echo "PostgreSQL's server programs (initdb, pg_ctl) are not installed: the PostgreSQL check is left out." \
       "Debian: apt-get install postgresql"
  exit 77
fi

as_owner=()
if [ "$(id -u)" = 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "running as root, but there is no postgres user to own the cluster" >&2
    exit 1
  fi
  as_owner=(runuser -u postgres --)
fi

# The socket's path must stay short (about 100 bytes), so the folder is made
# under /tmp rather than under the build tree.
folder="$(mktemp -d /tmp/relquery-postgres.XXXXXX)"
stop() {
  # Durability is of no use to a throwaway cluster; nor is JIT compilation,
# which costs seconds on the large plans of some generated queries.
"${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 1' INT TERM HUP
[ "${#as_owner[@]}" -eq 0 ] || chown postgres "$folder"

"${as_owner[@]}" "$bin/initdb" -D "$folder/data" --locale=C --encoding=UTF8 -U relquery --auth=trust \
  >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
"${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $folder -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c jit=off" \
  start >/dev/null || { cat "$folder/server.log" >&2; exit 1; }

export PGHOST="$folder" PGPORT=5432 PGUSER=relquery PGDATABASE=postgres
"$@"
