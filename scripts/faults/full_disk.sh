#!/usr/bin/env bash
# A full disk, for real: the game on a 256 KiB tmpfs in a mount namespace of
# its own. Checks that a start on a full disk says so, and that a game whose
# disk fills up mid-play stores everything it showed once space comes back.
# Needs root (mount); prints SKIP otherwise. Bounded: each run is a fixed
# number of frames.
#
#   scripts/faults/full_disk.sh BUILD_DIR
set -euo pipefail
bin=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)/numfall
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
  echo "full_disk: SKIP (needs root and unshare to mount a small disk)"
  exit 0
fi
if [ -z "${NUMFALL_FAULT_INSIDE:-}" ]; then
  exec env NUMFALL_FAULT_INSIDE=1 unshare -m --propagation private "$0" "$@"
fi

disk=$(mktemp -d)
mount -t tmpfs -o size=256k tmpfs "$disk"
trap 'umount "$disk" 2>/dev/null; rmdir "$disk"' EXIT
# The first numeric field of that name (the report also holds the HUD's texts).
field() { grep -o "\"$1\":[0-9-]*" "$2" | head -1 | cut -d: -f2; }
failures=0
check() {
  if [ "$1" = ok ]; then echo "  ok    $2"; else echo "  FAIL  $2"; failures=$((failures + 1)); fi
}

echo "full_disk: a start on a full disk"
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
if "$bin" --headless --frames 5 --data-dir "$disk/data" >"$disk/../start.out" 2>&1; then
  check fail "the game started on a full disk"
else
  grep -q "disk is full" "$disk/../start.out" && check ok "refused: $(grep -m1 "full" "$disk/../start.out")" ||
    check fail "refused without saying the disk is full: $(tail -1 "$disk/../start.out")"
fi
rm -f "$disk/filler"

echo "full_disk: the disk fills up during play, then space comes back"
"$bin" --headless --frames 10 --data-dir "$disk/data" >/dev/null 2>&1
# Leave a few pages free: the first commits go through, then every one fails.
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
rm -f "$disk/filler"; dd if=/dev/zero of="$disk/filler" bs=4k count=$(( $(df --output=avail -k "$disk" | tail -1) / 4 - 6 )) 2>/dev/null || true
report=$(mktemp)
( sleep 1; rm -f "$disk/filler" ) &
"$bin" --headless --autoplay --frames 40000 --seed 5 --data-dir "$disk/data" --report "$report" 2>"$report.err" || true
wait
grep -q "Could not save progress" "$report.err" && check ok "writes failed while the disk was full, and said so" ||
  check fail "no write ever failed (the disk did not fill)"
grep -q "saved to .* again" "$report.err" && check ok "writes were stored again once space came back" ||
  check fail "the store never said writes went through again"
best=$(field best_score "$report"); coins=$(field coins "$report")
after=$(mktemp)
"$bin" --headless --frames 1 --data-dir "$disk/data" --report "$after" >/dev/null 2>&1
[ "$(field best_score "$after")" = "$best" ] && check ok "best $best shown, best $best stored" ||
  check fail "best $best shown, $(field best_score "$after") stored"
[ "$(field coins "$after")" = "$coins" ] && check ok "coins $coins shown, coins $coins stored" ||
  check fail "coins $coins shown, $(field coins "$after") stored"
rm -f "$report" "$report.err" "$after"
[ "$failures" -eq 0 ] && echo "full_disk: all passed" || { echo "full_disk: $failures failed"; exit 1; }
