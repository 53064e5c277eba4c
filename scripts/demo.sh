#!/usr/bin/env bash
# Installs what is missing, builds the client and the demo server (not the
# tests and benchmarks), starts the server with sample data and opens the
# marking client. Stopping the client stops the server. The demo's data
# (database and sample sheets) stays in the user's data folder,
# ~/.local/share/marking-client/demo-data, unless DEMO_DATA names another;
# DEMO_PORT chooses the port (default 18080).
#   scripts/demo.sh           over HTTP
#   scripts/demo.sh --https   over HTTPS: a throw-away CA and a certificate
#                             for 127.0.0.1 made with openssl in the data
#                             folder, the client trusting that CA alone
set -euo pipefail
cd "$(dirname "$0")/.."
scheme=http
case "${1:-}" in
  "") ;;
  --https) scheme=https ;;
  *) echo "usage: scripts/demo.sh [--https]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
MARKING_TARGETS="marking-client demo-server" scripts/build.sh build

port="${DEMO_PORT:-18080}"
data="${DEMO_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/marking-client/demo-data}"
mkdir -p "$data"
tls_options=()
client_env=()
if [ "$scheme" = https ]; then
  # Made anew on every start: the keys never leave the data folder.
  tls="$data/tls"
  rm -rf "$tls"
  (umask 077 && mkdir -p "$tls")
  ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
  openssl req -x509 "${ec[@]}" -keyout "$tls/ca.key" -out "$tls/ca.pem" -days 30 \
    -subj "/CN=Marking demo CA" 2>/dev/null
  openssl req "${ec[@]}" -keyout "$tls/server.key" -out "$tls/server.csr" \
    -subj "/CN=127.0.0.1" 2>/dev/null
  echo "subjectAltName=IP:127.0.0.1,DNS:localhost" >"$tls/server.ext"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
    -CAcreateserial -days 30 -extfile "$tls/server.ext" -out "$tls/server.pem" 2>/dev/null
  tls_options=(--tls-cert "$tls/server.pem" --tls-key "$tls/server.key")
  # OpenSSL's default paths honour this: the client trusts the demo CA.
  client_env=(SSL_CERT_FILE="$tls/ca.pem")
fi
build/demo-server --port "$port" --data "$data" "${tls_options[@]}" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 $server 2>/dev/null; then echo "The demo server did not start." >&2; exit 1; fi
  sleep 0.2
done
address="127.0.0.1:$port"
[ "$scheme" = https ] && address="https://$address"
echo "Demo server on $scheme://127.0.0.1:$port (data in $data). Sign in with server $address, user t01, password 1."

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  env "${client_env[@]}" build/marking-client
else
  echo "No display found: running the client under xvfb-run (a virtual screen you cannot see)."
  env "${client_env[@]}" xvfb-run -a -s "-screen 0 1600x1000x24" build/marking-client
fi
