#!/usr/bin/env bash
# Measures the terminal host with the real editor in a detached 80x25 tmux
# pane: the CPU that an idle editor uses over 10 seconds (from
# /proc/PID/stat), the bytes sent for a typed character, a line move, a page
# move and a full repaint (from VELL_BYTE_LOG), and how long after the turn
# of the minute the hint-line clock changes (BENCH_CLOCK=0 skips this; it
# waits for the next minute).
# Usage: bench/terminal_bench.sh [path/to/vell]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
vell="$(realpath "${1:-$top/build/vell}")"
command -v tmux >/dev/null || { echo "tmux is needed (scripts/setup installs it)" >&2; exit 1; }

work="$(mktemp -d)"
socket="vell-bench-$$"
T() { tmux -L "$socket" "$@"; }
trap 'T kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

for i in $(seq 1 300); do
  printf 'Line %03d: the quick brown fox jumps over the lazy dog, again and again.\r\n' "$i"
done >"$work/text.txt"
log="$work/bytes.log"
T -f /dev/null new-session -d -x 80 -y 25 -c "$work" -s bench env VELL_BYTE_LOG="$log" "$vell" text.txt
T set-option -t bench status off >/dev/null
screen() { T capture-pane -p -t bench; }
until screen | grep -q "Line 001"; do sleep 0.05; done
sleep 1
pid="$(pgrep -P "$(T display-message -p -t bench '#{pane_pid}')" -n || T display-message -p -t bench '#{pane_pid}')"
[ "$(cat /proc/"$pid"/comm)" = vell ] || pid="$(T display-message -p -t bench '#{pane_pid}')"

# Idle CPU: user and system time from /proc/PID/stat (clock ticks), and the
# run time in nanoseconds from /proc/PID/schedstat where the kernel has it.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
runtime() { [ -r "/proc/$1/schedstat" ] && awk '{ print $1 }' "/proc/$1/schedstat" || echo 0; }
hz="$(getconf CLK_TCK)"
before="$(ticks "$pid")"
ran="$(runtime "$pid")"
wakeups="$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status")"
start="$(date +%s.%N)"
sleep 10
after="$(ticks "$pid")"
ran="$(( $(runtime "$pid") - ran ))"
wakeups="$(( $(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status") - wakeups ))"
end="$(date +%s.%N)"
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" -v ns="$ran" -v w="$wakeups" 'BEGIN {
  printf "idle CPU over 10 s: %.2f %% of one core (stat), %.2f %% (schedstat); %d sleeps a second\n",
    100 * t / hz / (e - s), ns / 1e7 / (e - s), w / (e - s) }'

# Bytes per keystroke: everything sent for one key, once the screen settles.
full="$(awk '$1 == "full" { print $2; exit }' "$log")"
measure() {  # measure NAME KEY...
  local name="$1"
  shift
  sleep 0.3
  : >"$log"
  T send-keys -t bench "$@"
  sleep 0.5
  printf '%-34s %6s bytes\n' "$name:" "$(awk '{ n += $2 } END { print n + 0 }' "$log")"
}
T send-keys -t bench Down Down Down Home
for _ in $(seq 1 30); do T send-keys -t bench Right; done
echo "bytes sent"
printf '%-34s %6s bytes\n' "full repaint (first frame):" "$full"
measure "typed character (mid-line, insert)" x
measure "line move (Down)" Down
measure "page move (PgDn)" PgDn

# The clock: the hint line's minute against the wall clock's.
if [ "${BENCH_CLOCK:-1}" != 0 ]; then
  shown() { screen | sed -n 25p | grep -oE '[0-2][0-9]:[0-5][0-9]' | head -1; }
  first="$(shown)"
  while [ "$(date +%H:%M)" = "$first" ]; do sleep 0.02; done
  turned="$(date +%s.%N)"
  while [ "$(shown)" = "$first" ]; do sleep 0.05; done
  echo "clock changed $(awk -v a="$turned" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after the minute"
fi
T send-keys -t bench C-k C-q
