#!/usr/bin/env bash
# Runs the main job from a build's bin folder (see run.sh).
set -euo pipefail
BIN="$1"; shift || true
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -x "$BIN/draxel-host" ] && [ -x "$BIN/Vorla" ]; then
  CMD=("$BIN/draxel-host" --script "$ROOT/tools/draxel-host/demo.script" "$@")
elif [ -x "$BIN/pellix-gallery" ]; then
  CMD=("$BIN/pellix-gallery" "$@")
else
  echo "main-job: nothing runnable was built" >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "${CMD[@]}"
fi
exec "${CMD[@]}"
