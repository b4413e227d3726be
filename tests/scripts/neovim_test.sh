#!/usr/bin/env bash
# Neovim headless with the README's set-up against the real server (tests/scripts/neovim_test.lua).
# Usage: neovim_test.sh VARKONIX SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
if ! command -v nvim >/dev/null; then
  echo "nvim is missing: scripts/install-deps installs Debian's neovim" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
output=$(PATH="$(dirname "$program"):$PATH" VARKONIX_SOURCE="$source_dir" VARKONIX_WORK="$work" \
  timeout 120 nvim --headless -u NONE -i NONE -c "luafile $source_dir/tests/scripts/neovim_test.lua" 2>&1 </dev/null) ||
  { echo "$output"; exit 1; }
echo "$output"
[ "$output" = ok ]
