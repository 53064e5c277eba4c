#!/usr/bin/env bash
# Builds and runs the benchmarks: demo servers on sample sheets drawn
# beforehand at 200 dpi (one answering at once, one 50 ms late, one over
# HTTPS), the paper path beside its floors (the tight one: libjpeg-turbo
# decoding only what the cuts need, in parallel, plus the two views' first
# paint), paper open over HTTP and HTTPS with 25 ms added each way, resident
# memory, start-up under a virtual X server, the image view's figures and a
# paper of 100,000 marks. Prints figures and ratios; never fails on time.
# Figures from a shared machine are noisy: compare the ratios of one run, and
# run it more than once.
#   scripts/bench.sh [rounds]     (rounds per case, at least 10; default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-15}"
scripts/install-deps.sh
scripts/build.sh build >/dev/null

data="$PWD/build/bench-data"
mkdir -p "$data"
work="$(mktemp -d)"
# Qt wants a private runtime folder; without one it says so on every start.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
ns=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "$ns" ]; then ip netns del "$ns" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Commands run inside the delayed network namespace, when there is one.
inside=()

# Starts a demo server in this shell (so the clean-up knows it) and sets
# $port to the port it prints first.
start_server() { # name, extra options...
  local name="$1"; shift
  "${inside[@]}" build/demo-server --port 0 --data "$data" --db "$data/$name.sqlite" --dpi 200 \
    --students 6 "$@" >"$work/$name.log" 2>"$work/$name.err" &
  pids+=($!)
  for _ in $(seq 1 600); do
    port="$(head -1 "$work/$name.log" 2>/dev/null || true)"
    if [[ "$port" =~ ^[0-9]+$ ]]; then return 0; fi
    sleep 0.1
  done
  echo "demo server $name did not start" >&2; cat "$work/$name.log" "$work/$name.err" >&2; exit 1
}

echo "Drawing the sample sheets at 200 dpi (once; kept in $data)..."
start_server plain --pregenerate
plain="$port"
until grep -q '^drew ' "$work/plain.log"; do sleep 0.2; done
start_server delayed --delay-ms 50
delayed="$port"

# HTTPS: a throw-away CA and a certificate for 127.0.0.1 signed by it. The
# client trusts the CA through SSL_CERT_FILE, the floors through --ca.
tls="$work/tls"
mkdir -p "$tls"
ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
openssl req -x509 "${ec[@]}" -keyout "$tls/ca.key" -out "$tls/ca.pem" -days 2 \
  -subj "/CN=Benchmark CA" 2>/dev/null
openssl req "${ec[@]}" -keyout "$tls/server.key" -out "$tls/server.csr" -subj "/CN=127.0.0.1" \
  2>/dev/null
echo "subjectAltName=IP:127.0.0.1" >"$tls/server.ext"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
  -days 2 -extfile "$tls/server.ext" -out "$tls/server.pem" 2>/dev/null
tls_options=(--tls-cert "$tls/server.pem" --tls-key "$tls/server.key")
start_server secure "${tls_options[@]}"
secure="$port"

echo
SSL_CERT_FILE="$tls/ca.pem" build/bench/bench_paper --server "127.0.0.1:$plain" \
  --delayed-server "127.0.0.1:$delayed" --https-server "127.0.0.1:$secure" --ca "$tls/ca.pem" \
  --rounds "$rounds"

# 25 ms added each way: a network namespace whose loopback delays every
# packet (tc netem) where one can be made (root, iproute2 and the kernel's
# netem), with its own two servers; otherwise a relay of our own in front
# of each server, which holds every byte 25 ms.
echo
if ip netns add "marking-bench-$$" 2>/dev/null; then
  ns="marking-bench-$$"
  if ip netns exec "$ns" ip link set lo up &&
    ip netns exec "$ns" tc qdisc add dev lo root netem delay 25ms 2>/dev/null; then
    inside=(ip netns exec "$ns")
  else
    ip netns del "$ns"
    ns=""
  fi
fi
if [ -n "$ns" ]; then
  echo "25 ms each way: network namespace $ns, tc netem on its loopback"
  start_server far-plain
  far_plain="$port"
  start_server far-secure "${tls_options[@]}"
  far_secure="$port"
else
  echo "25 ms each way: a relay in front of each server (no network namespace with netem here)"
  for target in "$plain" "$secure"; do
    build/bench/bench_relay --to "127.0.0.1:$target" --delay-ms 25 >"$work/relay-$target.log" &
    pids+=($!)
    for _ in $(seq 1 100); do [ -s "$work/relay-$target.log" ] && break; sleep 0.1; done
  done
  far_plain="$(head -1 "$work/relay-$plain.log")"
  far_secure="$(head -1 "$work/relay-$secure.log")"
fi
SSL_CERT_FILE="$tls/ca.pem" "${inside[@]}" build/bench/bench_paper \
  --far-server "127.0.0.1:$far_plain" --far-https-server "127.0.0.1:$far_secure" \
  --ca "$tls/ca.pem" --rounds "$rounds" --cases jk
inside=()
build/bench/bench_paper --server "127.0.0.1:$plain" --memory --opens 100

if [ -x build/bench/bench_startup ] && command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  until [ -s "$work/display" ]; do sleep 0.1; done
  DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb \
    build/bench/bench_startup --client build/marking-client --rounds "$rounds"
fi

echo
QT_QPA_PLATFORM=offscreen build/bench/bench_imaging --benchmark_min_time=0.2 2>/dev/null
# A paper of 100,000 marks: its tag read (up to the reader's 10,000 records),
# the marks counted and written again.
QT_QPA_PLATFORM=offscreen build/bench/bench_marks --benchmark_min_time=0.2 2>/dev/null
# The journal of the open paper: one change at the tag limit, on the window
# and until it is on the disk.
QT_QPA_PLATFORM=offscreen build/bench/bench_journal --benchmark_min_time=0.2 2>/dev/null
