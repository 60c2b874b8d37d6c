#!/usr/bin/env bash
# Measures vell on a terminal side by side with nano, vim and jstar (those
# that are installed), all in one run: each editor in its own detached 80x25
# tmux pane (TERM=xterm-256color) on the same 60 KB file, given the same
# keys. Prints one table of medians, vell's figures also as a ratio to the
# best peer:
#   - the bytes each editor sends for one key (scroll one line with Down on
#     the window's last row, and with a scroll key; delete a
#     line, a character typed mid-line and at a line's end, a line down) and
#     for a full repaint (SIGWINCH), counted with tmux pipe-pane;
#   - the CPU of one key that only moves the cursor (its fixed cost), and of
#     Down held at 30 keys a second for 5 seconds (/proc/PID/schedstat);
#   - idle wake-ups a second and idle CPU, all editors idle together for
#     BENCH_IDLE seconds (default 60), and how long after the turn of the
#     minute vell's clock reached the terminal.
# Not a test: it prints figures and judges nothing.
# Usage: bench/terminal_bench.sh [path/to/vell]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
vell="$(realpath "${1:-$top/build/vell}")"
idle="${BENCH_IDLE:-60}"
command -v tmux >/dev/null || { echo "tmux is needed (scripts/setup installs it)" >&2; exit 1; }

work="$(mktemp -d)"
socket="vell-bench-$$"
T() { tmux -L "$socket" "$@"; }
trap 'T kill-server >/dev/null 2>&1 || true; sleep 0.2; rm -rf "$work"' EXIT

# 60,000 bytes of English-like CR LF lines of 40 to 70 characters, each
# unlike its neighbours.
awk 'BEGIN {
  n = split("the of and to in is was that for it with as his on be at by had not are but from " \
            "or have an they which one you were her all she there would their we him been has when " \
            "who will more no if out so said what up its about into than them can only other new some " \
            "time could these two may then do first any my now such like our over man me even most", w, " ")
  srand(16); out = 0
  while (out < 60000) {
    line = ""
    for (len = 40 + int(rand() * 28); length(line) < len;) line = line (line == "" ? "" : " ") w[1 + int(rand() * n)]
    line = substr(line, 1, 70) "\r\n"
    if (out + length(line) > 60000) line = substr("x" line, length(line) + 1 - (60000 - out))
    printf "%s", line; out += length(line)
  }
}' >"$work/body.txt"
# Lines 40 and 41, where the typing is measured: one of 10 columns and one
# of 240.
{
  head -n 39 "$work/body.txt"
  printf 'ten column\r\n%s\r\n' "$(head -c 240 /dev/zero | tr '\0' 'w')"
  tail -n +40 "$work/body.txt"
} | head -c 60000 >"$work/text.txt"

editors=(vell)
for peer in jstar vim nano; do command -v "$peer" >/dev/null && editors+=("$peer"); done

command_of() {
  case "$1" in
    vell) echo "$vell" ;;
    vim) echo "vim -u NONE -i NONE -N --noplugin" ;;
    nano) echo "nano --ignorercfile" ;;
    jstar) echo "jstar" ;;
  esac
}

size() { stat -c %s "$work/$1.out" 2>/dev/null || echo 0; }
pid_of() { T display-message -p -t "$1" '#{pane_pid}'; }
runtime() { awk '{ print $1 }' "/proc/$1/schedstat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }

# Waits until NAME's output has not grown for 0.3 s (at most 5 s).
settle() {
  local last=-1 same=0 now
  for _ in $(seq 1 100); do
    now="$(size "$1")"
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 6 ] && return 0
    else
      same=0
      last="$now"
    fi
    sleep 0.05
  done
}

for name in "${editors[@]}"; do
  # shellcheck disable=SC2046
  T -f /dev/null new-session -d -x 80 -y 25 -c "$work" -s "$name" env TERM=xterm-256color $(command_of "$name") text.txt
  T set-option -t "$name" status off >/dev/null
  T pipe-pane -t "$name" -o "cat >>'$work/$name.out'"
done
for name in "${editors[@]}"; do
  for _ in $(seq 1 200); do T capture-pane -p -t "$name" | grep -q "$(head -c 20 "$work/text.txt")" && break; sleep 0.05; done
  settle "$name"
done

declare -A result
median() { sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "-" }'; }

# bytes NAME ROW PREPARE MEASURED...: the median bytes for the MEASURED keys,
# each of 5 tries preceded by the unmeasured PREPARE keys ("-" for none).
bytes() {
  local name="$1" row="$2" prepare="$3"
  shift 3
  local tries=""
  for _ in 1 2 3 4 5; do
    # shellcheck disable=SC2086
    [ "$prepare" != - ] && T send-keys -t "$name" $prepare && settle "$name"
    local before
    before="$(size "$name")"
    if [ "$1" = WINCH ]; then kill -WINCH "$(pid_of "$name")"; else T send-keys -t "$name" "$@"; fi
    settle "$name"
    tries+="$(($(size "$name") - before))"$'\n'
  done
  result["$row,$name"]="$(printf '%s' "$tries" | median)"
}

# The keys of each action in each editor: PREPARE (unmeasured) and the
# measured keys. vim types in insert mode and deletes in normal mode.
measure_bytes() {
  local name="$1"
  local scroll=(C-z) delete=(C-y) insert=- leave=- endkey=End repaint=WINCH bottom="C-q C-x"
  case "$name" in
    vim) scroll=(C-e) delete=(d d) insert=i leave=Escape bottom=L ;;
    nano) scroll=(M-Down) delete=(C-k) bottom=- ;;  # no key for the window's last row
    jstar) repaint=C-] ;;
  esac
  # To line 5, column 31 (the editors start on line 1).
  for _ in $(seq 1 4); do T send-keys -t "$name" Down; done
  for _ in $(seq 1 30); do T send-keys -t "$name" Right; done
  settle "$name"
  bytes "$name" scroll - "${scroll[@]}"
  bytes "$name" delete - "${delete[@]}"
  # Deleting a line leaves every editor at the start of the line that moved
  # up: back to column 31 of it, so that the character goes in mid-line.
  for _ in $(seq 1 30); do T send-keys -t "$name" Right; done
  settle "$name"
  [ "$insert" != - ] && T send-keys -t "$name" "$insert" && settle "$name"
  bytes "$name" typemid - x
  bytes "$name" typeend "$endkey" x
  [ "$leave" != - ] && T send-keys -t "$name" "$leave" && settle "$name"
  bytes "$name" down - Down
  bytes "$name" repaint - "$repaint"
  # Down on the window's last row scrolls the text a line: the way one
  # usually scrolls. Each try starts on that row again.
  if [ "$bottom" != - ]; then bytes "$name" scrolldown "$bottom" Down; fi
}

# idle_rate PID: the process's CPU (ns) per second over 2 s of rest.
idle_rate() {
  local r0 t0
  r0="$(runtime "$1")"
  t0="$(date +%s.%N)"
  sleep 2
  awk -v r="$(($(runtime "$1") - r0))" -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { print r / (b - a) }'
}

# cpu NAME: the fixed cost of one key (a Right and a Left, 20 each, 10 a
# second, less the idle CPU of that time), and Down held at 30 keys a second
# for 5 s.
measure_cpu() {
  local name="$1" pid
  pid="$(pid_of "$name")"
  local r0 t0 rest
  rest="$(idle_rate "$pid")"
  r0="$(runtime "$pid")"
  t0="$(date +%s.%N)"
  for _ in $(seq 1 20); do
    T send-keys -t "$name" Right
    sleep 0.05
    T send-keys -t "$name" Left
    sleep 0.05
  done
  settle "$name"
  result["keycpu,$name"]="$(awk -v r="$(($(runtime "$pid") - r0))" -v a="$t0" -v b="$(date +%s.%N)" -v i="$rest" \
    'BEGIN { c = (r - i * (b - a)) / 40 / 1e6; printf "%.2f", c < 0 ? 0 : c }')"
  r0="$(runtime "$pid")"
  for _ in $(seq 1 150); do
    T send-keys -t "$name" Down
    sleep 0.025
  done
  settle "$name"
  result["heldcpu,$name"]="$(awk -v r="$(($(runtime "$pid") - r0))" 'BEGIN { printf "%.0f", r / 1e6 }')"
}

# typing NAME ROW LINE: the CPU of one character typed at the end of line
# LINE (20 of them, 10 a second, less the idle CPU of that time).
typing() {
  local name="$1" row="$2" line="$3" pid
  pid="$(pid_of "$name")"
  case "$name" in
    vim) T send-keys -t "$name" Escape; T send-keys -t "$name" -l "${line}G"; T send-keys -t "$name" A ;;
    vell) T send-keys -t "$name" C-q C-r; for _ in $(seq 2 "$line"); do T send-keys -t "$name" Down; done
          T send-keys -t "$name" End ;;
    *) T send-keys -t "$name" C-Home 2>/dev/null; for _ in $(seq 2 "$line"); do T send-keys -t "$name" Down; done
       T send-keys -t "$name" End ;;
  esac
  settle "$name"
  local r0 t0 rest
  rest="$(idle_rate "$pid")"
  r0="$(runtime "$pid")"
  t0="$(date +%s.%N)"
  for _ in $(seq 1 20); do
    T send-keys -t "$name" -l y
    sleep 0.1
  done
  settle "$name"
  result["$row,$name"]="$(awk -v r="$(($(runtime "$pid") - r0))" -v a="$t0" -v b="$(date +%s.%N)" -v i="$rest" \
    'BEGIN { c = (r - i * (b - a)) / 20 / 1e6; printf "%.3f", c < 0 ? 0 : c }')"
  [ "$name" = vim ] && T send-keys -t "$name" Escape
  settle "$name"
}

for name in "${editors[@]}"; do
  measure_bytes "$name"
  measure_cpu "$name"
  typing "$name" typeshort 40
  typing "$name" typelong 41
done

# Idle: every editor at once, with the time from the turn of a minute to
# vell's next output (its clock).
declare -A r0 w0
for name in "${editors[@]}"; do
  pid="$(pid_of "$name")"
  r0[$name]="$(runtime "$pid")"
  w0[$name]="$(wakeups "$pid")"
done
start="$(date +%s.%N)"
clock="-"
until awk -v a="$start" -v b="$(date +%s.%N)" -v n="$idle" 'BEGIN { exit !(b - a >= n) }'; do
  if [ "$clock" = - ] && [ "$(date +%S)" = 59 ] && command -v python3 >/dev/null; then
    # From the turn of the minute to vell's next output, to the millisecond.
    clock="$(python3 -c '
import os, sys, time
path = sys.argv[1]
before = os.stat(path).st_size
while int(time.time()) % 60 != 0: time.sleep(0.0002)
turned = time.time()
while os.stat(path).st_size == before and time.time() - turned < 2: time.sleep(0.0005)
print("%.0f ms" % (1000 * (time.time() - turned)))' "$work/vell.out")"
  fi
  sleep 0.2
done
end="$(date +%s.%N)"
for name in "${editors[@]}"; do
  pid="$(pid_of "$name")"
  result["wakeups,$name"]="$(awk -v w="$(($(wakeups "$pid") - ${w0[$name]}))" -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", w / (b - a) }')"
  result["idlecpu,$name"]="$(awk -v r="$(($(runtime "$pid") - ${r0[$name]}))" -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", r / 1e7 / (b - a) }')"
done

rows=(scrolldown scroll delete typemid typeend down repaint keycpu typeshort typelong heldcpu wakeups idlecpu)
declare -A label=(
  [scrolldown]="bytes: Down on the last row" [scroll]="bytes: scroll one line (^Z)"
  [delete]="bytes: delete a line (^Y)"
  [typemid]="bytes: type a character mid-line" [typeend]="bytes: type at the end of a line"
  [down]="bytes: line down" [repaint]="bytes: full repaint" [keycpu]="CPU for one key, ms"
  [typeshort]="CPU per key typed, 10-column line, ms" [typelong]="CPU per key typed, 240-column line, ms"
  [heldcpu]="CPU, Down held 30/s for 5 s, ms" [wakeups]="idle: wake-ups per second"
  [idlecpu]="idle: CPU, %")
for row in "${rows[@]}"; do
  printf '%s' "${label[$row]}"
  for name in "${editors[@]}"; do printf '\t%s' "${result[$row,$name]:--}"; done
  printf '\n'
done | awk -F '\t' -v editors="${editors[*]}" -f "$top/bench/table.awk"
echo "idle over $idle s; vell's clock reached the terminal $clock after the minute turned"
for name in "${editors[@]}"; do T send-keys -t "$name" C-k C-q 2>/dev/null || true; done
