# Sourced: starts a throw-away PostgreSQL server on loopback for the tests and stops it when the
# calling shell exits, also on failure. Sets ORLENTA_TEST_PG.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pg_bin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
pg_root=$(mktemp -d /tmp/orlenta-pg.XXXXXX)
chmod 755 "$pg_root"
pg_port=${ORLENTA_PG_PORT:-$(( 20000 + RANDOM % 20000 ))}
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
[ "$(id -u)" -eq 0 ] && chown postgres "$pg_root"
as_pg "$pg_bin/initdb" -D "$pg_root/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$pg_root/initdb.log" 2>&1 \
  || { cat "$pg_root/initdb.log" >&2; exit 1; }
as_pg "$pg_bin/pg_ctl" -D "$pg_root/data" -l "$pg_root/server.log" -w \
  -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $pg_root -c fsync=off -c full_page_writes=off -c synchronous_commit=off" \
  start >/dev/null || { cat "$pg_root/server.log" >&2; exit 1; }
stop_pg() {
  as_pg "$pg_bin/pg_ctl" -D "$pg_root/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pg_root"
}
trap stop_pg EXIT
export ORLENTA_TEST_PG="host=127.0.0.1;port=$pg_port;user=postgres"
echo "PostgreSQL test server on 127.0.0.1:$pg_port"
