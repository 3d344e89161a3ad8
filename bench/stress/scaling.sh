#!/bin/sh
# The stress field at 1, 2, 4 and 8 times the work. Prints each run's JSON
# line, then last one line: the 1x figures with every scale's update median
# beside them, and the 1x run's peak RSS.
set -e
stress="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for k in 1 2 4 8; do
  "$stress" --scale "$k" | tail -n 1 > "$out/$k.json"
  cat "$out/$k.json"
done
jq -c -s '.[0] + {update_ms_1x: .[0].update_ms_median, update_ms_2x: .[1].update_ms_median,
                  update_ms_4x: .[2].update_ms_median, update_ms_8x: .[3].update_ms_median,
                  update_growth_8x: (.[3].update_ms_median / .[0].update_ms_median)}' \
  "$out/1.json" "$out/2.json" "$out/4.json" "$out/8.json"
