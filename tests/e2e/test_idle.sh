# vell waiting for a key in a real terminal (tmux): it sleeps in the kernel
# (no busy polling, a wake-up at most for the clock's minute), a key costs
# no spin of polls after it, and the screen that scrolls, deletes lines and
# shifts tails on the way is the one a full repaint draws.
# Usage: bash test_idle.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"

for i in $(seq 1 120); do printf 'line %03d of the text, with words after it\r\n' "$i"; done >"$e2e_work/text.txt"
start 25 "$vell" text.txt
wait_for "line 001 of the text"
pid="$(program_pid)"
[ -n "$pid" ] || fail "no vell process"
runtime() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status"; }

# Idle for two seconds: a wake-up or two at most (the turn of a minute),
# and next to no CPU.
sleep 0.5
w0="$(wakeups)" r0="$(runtime)"
sleep 2
woke=$(($(wakeups) - w0)) ran=$(($(runtime) - r0))
[ "$woke" -le 3 ] || fail "idle: $woke wake-ups in 2 s"
[ "$ran" -le 20000000 ] || fail "idle: $((ran / 1000)) us of CPU in 2 s"

# A key, then asleep again at once: its CPU is the key's work, not a spin.
r0="$(runtime)"
keys Down
wait_for "Line 2 "
sleep 0.5
ran=$(($(runtime) - r0))
[ "$ran" -le 20000000 ] || fail "one key: $((ran / 1000)) us of CPU"

# The screen drawn piece by piece is the screen drawn whole. The keys are
# done once the screen has stood still for three looks in a row; the repaint
# that SIGWINCH asks for is waited for the same way. The bottom row (the
# clock) is left out, since the minute may turn in between.
settled_screen() {
  local last now still=0 looks=0
  last="$(screen | sed '$d')"
  while [ "$still" -lt 3 ]; do
    sleep 0.1
    now="$(screen | sed '$d')"
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; last="$now"; fi
    looks=$((looks + 1))
    [ "$looks" -lt 200 ] || break
  done
  printf '%s' "$last"
}
same_as_repaint() {  # same_as_repaint WHAT
  local before after
  before="$(settled_screen)"
  kill -s WINCH "$pid"
  after="$(settled_screen)"
  if [ "$after" != "$before" ]; then
    fail "$1: the screen differs from a full repaint"
    printf '%s\n' "$before" | sed 's/^/  before | /' >&2
    printf '%s\n' "$after" | sed 's/^/  after  | /' >&2
  fi
}
keys C-z C-z C-w
wait_row 2 "Line 3 "
same_as_repaint "scrolled"
keys C-y C-y
same_as_repaint "lines deleted"
keys -l 'abc'
keys BSpace Tab
same_as_repaint "typed"
keys PgDn Down Down C-y
same_as_repaint "paged and deleted"
keys C-k C-q
wait_for "Save it"
keys n
expect_eq "exit code" "$(wait_exit)" 0
finish
