# Helpers of the end-to-end scripts: a private tmux server with one 80x25
# pane, a wrapper that records the terminal modes and the exit code around
# the program, and waiting for text on the screen. Sourced by test_*.sh.
set -euo pipefail

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (scripts/setup installs it)"
  exit 0
fi

e2e_socket="vell-e2e-$$"
e2e_work="$(mktemp -d)"
e2e_failures=0

T() { tmux -L "$e2e_socket" "$@"; }

e2e_cleanup() {
  T kill-server >/dev/null 2>&1 || true
  [ -n "${e2e_watchdog:-}" ] && kill "$e2e_watchdog" >/dev/null 2>&1 || true
  rm -rf "$e2e_work"
}
trap e2e_cleanup EXIT

# The whole script gets a time limit, so a hung program fails instead of
# hanging the suite.
( sleep "${E2E_TIMEOUT:-100}"; echo "FAIL: timed out" >&2; kill -TERM $$ ) >/dev/null 2>&1 &
e2e_watchdog=$!

# The pane runs this: modes before, the program, its exit code, modes after,
# then a prompt line, so that the script can see where a shell prompt would be.
cat >"$e2e_work/run.sh" <<'EOF'
#!/bin/sh
dir="$1"; shift
stty -g >"$dir/modes.before"
"$@"
echo "$?" >"$dir/code"
stty -g >"$dir/modes.after"
printf 'PROMPT>'
exec sleep 600
EOF

# start ROWS COMMAND...: runs COMMAND in a fresh pane of 80 x ROWS (in the
# work directory), in a UTF-8 locale; environment from e2e_env (NAME=value
# words).
start() {
  local rows="$1"
  shift
  T kill-server >/dev/null 2>&1 || true
  rm -f "$e2e_work/code" "$e2e_work/modes.before" "$e2e_work/modes.after"
  T -f /dev/null new-session -d -x 80 -y "$rows" -s e2e -c "$e2e_work" \
    env LC_ALL=C.UTF-8 ${e2e_env:-} sh "$e2e_work/run.sh" "$e2e_work" "$@"
  T set-option -t e2e status off >/dev/null
}

screen() { T capture-pane -p -t e2e; }
screen_escapes() { T capture-pane -p -e -t e2e; }
row() { screen | sed -n "$1p"; }  # 1-based
keys() { T send-keys -t e2e "$@"; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
  local text="$1" limit="${2:-5}" waited=0
  until screen | grep -qF -- "$text"; do
    sleep 0.05
    waited=$((waited + 1))
    if [ "$waited" -ge $((limit * 20)) ]; then
      fail "the screen never showed '$text'"
      screen | sed 's/^/  | /' >&2
      return 1
    fi
  done
}

# wait_row ROW REGEX [SECONDS]: until screen row ROW (1-based) matches the
# extended regular expression.
wait_row() {
  local limit="${3:-5}" waited=0
  until row "$1" | grep -qE -- "$2"; do
    sleep 0.05
    waited=$((waited + 1))
    if [ "$waited" -ge $((limit * 20)) ]; then
      fail "row $1 never matched '$2': $(row "$1")"
      return 1
    fi
  done
}

repeat() {  # repeat TEXT N
  local i out=""
  for ((i = 0; i < $2; i++)); do out+="$1"; done
  printf '%s' "$out"
}

# wait_exit [SECONDS]: until the program has ended; prints its exit code.
wait_exit() {
  local limit="${1:-5}" waited=0
  until [ -s "$e2e_work/code" ] && [ -s "$e2e_work/modes.after" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -ge $((limit * 20)) ] && { echo "none"; return 0; }
  done
  cat "$e2e_work/code"
}

# The program's process: the child of the pane's shell.
program_pid() { pgrep -P "$(T display-message -p -t e2e '#{pane_pid}')" -n || true; }

fail() {
  echo "FAIL: $*" >&2
  e2e_failures=$((e2e_failures + 1))
}

expect_eq() {  # expect_eq WHAT ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    fail "$1: got '$2', expected '$3'"
  fi
}

expect_modes_restored() {
  if ! cmp -s "$e2e_work/modes.before" "$e2e_work/modes.after"; then
    fail "$1: the terminal modes were not restored"
  fi
}

finish() {
  if [ "$e2e_failures" -ne 0 ]; then
    echo "$e2e_failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
