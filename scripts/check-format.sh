#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what clang-format makes
# of it (.clang-format at the top, pellix/.clang-format for the toolkit).
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    rewrite the files in place
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null || bash scripts/setup.sh
# Tracked files and new ones not yet added (ignored ones left out).
mapfile -t FILES < <(git ls-files --cached --others --exclude-standard '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${FILES[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format -i
else
  printf '%s\0' "${FILES[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run -Werror
  echo "format: ${#FILES[@]} files as clang-format makes them"
fi
