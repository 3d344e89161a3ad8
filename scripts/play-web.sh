#!/usr/bin/env bash
# `make play-web`: serves the built page and, beside it, the local leaderboard
# server (as `make play` does), allowing the page's origins to call it.
# play-web.sh WEB_BUILD LEADERBOARD_BIN [--port N] [--bind ADDR]
set -euo pipefail
web_build=$1
lb_bin=$2
shift 2
port=8080
bind=127.0.0.1
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=$2; shift 2 ;;
    --bind) bind=$2; shift 2 ;;
    *) shift ;;
  esac
done

# The addresses a browser may open the page at: this machine's own ones too
# when the page is served beyond loopback, so a phone on the network can play.
hosts=(127.0.0.1 localhost)
if [ "$bind" != 127.0.0.1 ]; then
  read -r -a own <<<"$(hostname -I 2>/dev/null || true)"
  hosts+=("${own[@]}" "$(hostname)")
fi
origins=()
for host in "${hosts[@]}"; do origins+=(--cors-origin "http://$host:$port"); done

# shellcheck source=local-leaderboard.sh
. "$(dirname "$0")/local-leaderboard.sh"
if lb_answers; then
  echo "A leaderboard already answers on 127.0.0.1:$lb_port: the page uses it if it allows this page's origin (--cors-origin)."
fi
start_lb "$lb_bin" --bind "$bind" "${origins[@]}"
node "$(dirname "$0")/../web/serve.js" "$web_build" "${args[@]}"
