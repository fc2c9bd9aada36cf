# Sourced by test.sh: pg_start runs a throwaway PostgreSQL 15 cluster on a free loopback port,
# with TLS on (a self-signed certificate, as a shop's server has) and fsync off unless
# QUILLMART_PG_FSYNC=on (the benchmarks turn it on), and exports
# QUILLMART_TEST_PG_URI for a user that may create databases and logs in without a password,
# QUILLMART_TEST_PG_CERT for the server's certificate, QUILLMART_TEST_PG_SOCKET for the same user
# through the server's socket on this computer, and QUILLMART_TEST_PG_SCRAM_URI for a user
# who must give the password "counter-s3cret" by SCRAM over TLS, as a shop's server asks.
# pg_stop stops it and removes it.
# As root the server runs as the postgres user, since PostgreSQL refuses to run as root.
pg_start() {
  local bin=/usr/lib/postgresql/15/bin
  pg_dir=$(mktemp -d /tmp/quillmart-pg.XXXXXX)
  pg_as=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$pg_dir"
    pg_as=(runuser -u postgres --)
  fi
  if ! "${pg_as[@]}" "$bin/initdb" -D "$pg_dir/data" -U quillmart --auth=trust -E UTF8 --locale=C.UTF-8 \
    >"$pg_dir/initdb.log" 2>&1; then
    cat "$pg_dir/initdb.log" >&2
    echo "initdb failed; the shop-server tests will be skipped" >&2
    [ -z "${CI:-}" ] || return 1
    return 0
  fi
  "${pg_as[@]}" openssl req -new -x509 -days 2 -nodes -subj /CN=localhost \
    -keyout "$pg_dir/data/server.key" -out "$pg_dir/data/server.crt" >/dev/null 2>&1
  chmod 600 "$pg_dir/data/server.key"
  { echo "hostssl all shopclerk 127.0.0.1/32 scram-sha-256"; cat "$pg_dir/data/pg_hba.conf"; } >"$pg_dir/hba"
  "${pg_as[@]}" cp "$pg_dir/hba" "$pg_dir/data/pg_hba.conf"
  local port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  if ! "${pg_as[@]}" "$bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 30 \
    -o "-p $port -k $pg_dir -c listen_addresses=127.0.0.1 -c ssl=on -c fsync=${QUILLMART_PG_FSYNC:-off}" start >/dev/null; then
    cat "$pg_dir/server.log" >&2
    echo "the PostgreSQL server did not start; the shop-server tests will be skipped" >&2
    [ -z "${CI:-}" ] || return 1
    return 0
  fi
  export QUILLMART_TEST_PG_URI="postgresql://quillmart@127.0.0.1:$port/postgres"
  export QUILLMART_TEST_PG_CERT="$pg_dir/data/server.crt"
  export QUILLMART_TEST_PG_SOCKET="postgresql:///postgres?host=$pg_dir&port=$port&user=quillmart"
  "$bin/psql" -q -X -d "$QUILLMART_TEST_PG_URI" \
    -c "CREATE ROLE shopclerk LOGIN CREATEDB PASSWORD 'counter-s3cret'" >/dev/null
  export QUILLMART_TEST_PG_SCRAM_URI="postgresql://shopclerk@127.0.0.1:$port/postgres"
}

pg_stop() {
  [ -n "${pg_dir:-}" ] || return 0
  "${pg_as[@]}" /usr/lib/postgresql/15/bin/pg_ctl -D "$pg_dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$pg_dir"
}
