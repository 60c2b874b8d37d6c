#!/usr/bin/env bash
# Times a bracketed paste into vell in an 80x25 tmux pane: from the paste
# until the screen shows its end, for 50 KB (which fits) and 1 MB (which
# stops at the text's limit with "ERROR: Out of space"), over a few rounds;
# prints the median and the worst. Usage: bench/paste_bench.sh [build/vell]
set -euo pipefail
vell="$(realpath "${1:-build/vell}")"
rounds="${BENCH_ROUNDS:-5}"
work="$(mktemp -d)"
socket="vell-paste-bench-$$"
T() { tmux -L "$socket" "$@"; }
trap 'T kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
T -f /dev/null new-session -d -s keep -x 80 -y 25 "exec sleep 3600"

# Lines of C, tab-indented, until SIZE bytes.
make_text() {
  local size="$1" line=$'\tif (value > limit) { value = limit; } /* clamp */\n'
  : >"$work/lines.txt"
  while [ "$(stat -c %s "$work/lines.txt")" -lt "$size" ]; do
    for _ in $(seq 200); do printf '%s' "$line"; done >>"$work/lines.txt"
  done
  head -c "$size" "$work/lines.txt" >"$work/paste.txt"
}

# One round: seconds from the paste to the screen that ends it.
round() {
  local done_when="$1"
  T kill-session -t bench >/dev/null 2>&1 || true
  : >"$work/empty.txt"
  T new-session -d -s bench -x 80 -y 25 -c "$work" "LC_ALL=C.UTF-8 VELL_NEW_FILES=unix \"$vell\" empty.txt"
  until T capture-pane -p -t bench | grep -q "Line 1 "; do sleep 0.02; done
  T load-buffer "$work/paste.txt"
  local start end
  start=$(date +%s.%N)
  T paste-buffer -p -t bench
  until T capture-pane -p -t bench | grep -qE "$done_when"; do sleep 0.005; done
  end=$(date +%s.%N)
  T kill-session -t bench >/dev/null 2>&1 || true
  echo "$end - $start" | bc
}

report() {
  local name="$1" done_when="$2" times=()
  for _ in $(seq "$rounds"); do times+=("$(round "$done_when")"); done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  median=$(printf '%s\n' "$sorted" | sed -n "$(((rounds + 1) / 2))p")
  worst=$(printf '%s\n' "$sorted" | tail -n 1)
  printf '%-32s median %6.3f s   worst %6.3f s\n' "$name" "$median" "$worst"
}

make_text 51200
report "paste 50 KB (fits)" "Line 1004 "  # 51 bytes a line
make_text 1048576
report "paste 1 MB (out of space)" "Out of space"
