#!/usr/bin/env bash
# The same matches on another processor: 500 matches of each sample configuration, each with its
# own random stream, played by this program and by the aarch64 build of scripts/build-aarch64
# under qemu-user. The printed reports, every result line (the header but for the build's name)
# and every 25th match's replay file must be equal byte for byte.
# Usage: aarch64_test.sh NATIVE_PROGRAM RUN_AARCH64 AARCH64_PROGRAM EXAMPLES_DIR
set -euo pipefail
native=$1 run_aarch64=$2 aarch64=$3 examples=$4
if [ ! -x "$aarch64" ] || ! command -v qemu-aarch64 >/dev/null; then
  echo "SKIP: no aarch64 build at $aarch64 or no qemu-aarch64 (scripts/test makes both)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$examples"

play() {  # play PROGRAM... -- OUT CONFIG SEED
  local out=$1 config=$2 seed=$3
  shift 3
  mkdir -p "$out"
  "$@" --batch --seed "$seed" --matches 500 --results "$out/results.jsonl" \
    --replays "$out/replays" --replays-of every:25 "$config" >"$out/report.txt"
  # The header names the build (compiler, processor); the rest of it must agree.
  sed -i '1s/"build":"[^"]*",//' "$out/results.jsonl"
}

failed=0
seed=1
for config in duel.cfg melee.cfg tournament.cfg; do
  play "$work/native/$config" "$config" $seed "$native"
  play "$work/aarch64/$config" "$config" $seed bash "$run_aarch64"
  if ! diff -r "$work/native/$config" "$work/aarch64/$config" >"$work/diff.txt"; then
    echo "FAIL: $config, seed $seed: aarch64 plays otherwise:"
    head -c 2000 "$work/diff.txt"
    failed=1
  fi
  [ "$(ls "$work/native/$config/replays" | wc -l)" = 20 ] || { echo "FAIL: replays missing"; failed=1; }
  seed=$((seed + 1))
done
[ $failed = 0 ] && echo "aarch64 under qemu: 1,500 matches, their reports, results and 60 replays as on this machine"
exit $failed
