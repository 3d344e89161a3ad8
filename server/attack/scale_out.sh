#!/usr/bin/env bash
# Three numfall-leaderboard processes on one Redis (AOF, a password) behind HAProxy
# with TLS ended at the proxy (a self-signed certificate made here), all on
# loopback. The load test runs through the proxy; one server is SIGKILLed
# mid-load. Passes when no acknowledged best is lost, every second of the run got
# submissions through, and the two left answer through the proxy afterwards.
# Bounded: each wait has a fixed number of tries; the load runs a fixed time.
#
#   server/attack/scale_out.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
deploy=$(cd "$(dirname "$0")/../../deploy" && pwd)
server_bin="$build/server/numfall-leaderboard"
load_bin="$build/server/numfall_lb_load"
for tool in haproxy redis-server openssl curl; do
  command -v "$tool" >/dev/null || { echo "scale_out: SKIP ($tool is not installed; scripts/install-deps.sh installs it)"; exit 0; }
done
[ -x "$load_bin" ] || { echo "scale_out: SKIP ($load_bin was not built: NUMFALL_BENCH=ON builds it)"; exit 0; }

dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${SCALE_OUT_KEEP:-}" ] && echo "scale_out: kept $dir" || rm -rf "$dir"
}
trap cleanup EXIT

failures=0
check() {
  if [ "$1" = ok ]; then echo "  ok    $2"; else echo "  FAIL  $2"; failures=$((failures + 1)); fi
}

# A loopback port nothing listens on (tried a bounded number of times).
free_port() {
  for _ in $(seq 50); do
    local port=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
  echo "scale_out: no free port found" >&2
  exit 1
}

# Waits (at most 10 s) for a line matching $2 in file $1.
wait_for_line() {
  for _ in $(seq 100); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

echo "scale_out: a self-signed certificate for 127.0.0.1"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1" -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>/dev/null
cat "$dir/cert.pem" "$dir/key.pem" >"$dir/proxy.pem"

echo "scale_out: Redis with AOF everysec and a password"
redis_port=$(free_port)
password=$(openssl rand -hex 16)
redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$dir" --save "" --appendonly yes \
  --appendfsync everysec --requirepass "$password" --daemonize no --loglevel warning \
  >"$dir/redis.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  redis-cli -p "$redis_port" --no-auth-warning -a "$password" ping 2>/dev/null | grep -q PONG && break
  sleep 0.1
done

echo "scale_out: three servers on it"
server_pids=()
server_ports=()
for i in 1 2 3; do
  NUMFALL_LB_REDIS_PASSWORD=$password "$server_bin" --store "redis://127.0.0.1:$redis_port" \
    --port 0 --rate-limit 0 >"$dir/server$i.out" 2>"$dir/server$i.log" &
  pids+=($!)
  server_pids+=($!)
  wait_for_line "$dir/server$i.out" "listening on" || { echo "scale_out: server $i did not start: $(cat "$dir/server$i.log")"; exit 1; }
  server_ports+=("$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$dir/server$i.out")")
done

echo "scale_out: HAProxy with TLS in front (deploy/haproxy.cfg)"
proxy_port=$(free_port)
NUMFALL_PROXY_BIND="127.0.0.1:$proxy_port" NUMFALL_PROXY_CERT="$dir/proxy.pem" \
  NUMFALL_LB_SERVER1="127.0.0.1:${server_ports[0]}" NUMFALL_LB_SERVER2="127.0.0.1:${server_ports[1]}" \
  NUMFALL_LB_SERVER3="127.0.0.1:${server_ports[2]}" haproxy -db -f "$deploy/haproxy.cfg" >"$dir/haproxy.log" 2>&1 &
pids+=($!)
url="https://127.0.0.1:$proxy_port"
health() { curl -s --max-time 2 --cacert "$dir/cert.pem" -o /dev/null -w '%{http_code}' "$url/v1/health"; }
for _ in $(seq 100); do [ "$(health)" = 200 ] && break; sleep 0.1; done
[ "$(health)" = 200 ] && check ok "health answers 200 through the proxy over TLS, the certificate checked" ||
  { check fail "no health through the proxy: $(tail -5 "$dir/haproxy.log")"; exit 1; }
plain=$(curl -s --max-time 2 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$proxy_port/v1/health" || true)
[ "$plain" != 200 ] && check ok "plain HTTP to the proxy gets no answer ($plain)" || check fail "the proxy answered plain HTTP"

for mode in keep-alive close; do
  echo "scale_out: 64 clients ($mode) through the proxy for 10 s; server 2 is SIGKILLed after 4 s"
  "$load_bin" --url "$url" --ca "$dir/cert.pem" --clients 64 --modes "$mode" --seconds 10 \
    --prefix "${mode:0:2}" >"$dir/load-$mode.out" 2>&1 &
  load_pid=$!
  pids+=($load_pid)
  sleep 4.5
  if [ "$mode" = keep-alive ]; then
    kill -9 "${server_pids[1]}"
  fi
  status=0
  wait "$load_pid" || status=$?
  sed 's/^/        /' "$dir/load-$mode.out"
  [ "$status" -eq 0 ] && grep -q "lost 0" "$dir/load-$mode.out" &&
    check ok "every acknowledged best is stored ($mode)" || check fail "acknowledged bests were lost ($mode)"
  grep -q "silent s 0 " "$dir/load-$mode.out" &&
    check ok "submissions went through in every second of the run ($mode)" ||
    check fail "some second of the run got no submission through ($mode)"
done

answered=0
for _ in $(seq 20); do [ "$(health)" = 200 ] && answered=$((answered + 1)); done
[ "$answered" -eq 20 ] && check ok "with one server gone, 20 of 20 health checks through the proxy answered" ||
  check fail "with one server gone, $answered of 20 health checks through the proxy answered"
grep -q "password\|$password" "$dir"/server*.log "$dir"/server*.out && check fail "a server printed the Redis password" ||
  check ok "no server printed the Redis password"

[ "$failures" -eq 0 ] && echo "scale_out: all passed" || { echo "scale_out: $failures failed"; exit 1; }
