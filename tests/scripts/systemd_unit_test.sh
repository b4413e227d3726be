#!/bin/bash
# The hill worker's systemd unit, as shipped but for the program's path, passes
# systemd-analyze verify.
set -euo pipefail
binary=$1
unit=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sed "s|/usr/local/bin/varkonix|$binary|" "$unit" > "$dir/varkonix-hill-worker.service"
out=$(systemd-analyze verify "$dir/varkonix-hill-worker.service" 2>&1) || {
  echo "$out"
  exit 1
}
# Some faults are only warned of, with status 0: any word from verify fails the test.
if [ -n "$out" ]; then
  echo "$out"
  exit 1
fi
