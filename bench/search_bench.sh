#!/usr/bin/env bash
# Measures find and replace in the real editor, in a detached 80x25 tmux
# pane: a global no-ask replace of every "e" by "ee" in a 57 KB text of
# English-like lines, and a find of a string that the full 64,252-byte text
# does not hold. For each: the wall time from the last key to the finished
# screen, the CPU the process used (/proc/PID/stat and schedstat), and the
# bytes sent to the terminal (tmux pipe-pane; for vell also VELL_BYTE_LOG).
# The same replace-all in vim and nano (when installed) for comparison.
# Usage: bench/search_bench.sh [path/to/vell]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
vell="$(realpath "${1:-$top/build/vell}")"
command -v tmux >/dev/null || { echo "tmux is needed (scripts/setup installs it)" >&2; exit 1; }

work="$(mktemp -d)"
socket="vell-search-bench-$$"
T() { tmux -L "$socket" "$@"; }
trap 'T kill-server >/dev/null 2>&1 || true; sleep 0.2; rm -rf "$work"' EXIT

# English-like lines of lower-case words (nano's search ignores case), CR LF
# ended, `bytes` long in all (the last line cut to fit).
english() {  # english BYTES SEED
  awk -v bytes="$1" -v seed="$2" 'BEGIN {
    n = split("the of and to in is was that for it with as his on be at by had not are but from " \
              "or have an they which one you were her all she there would their we him been has when " \
              "who will more no if out so said what up its about into than them can only other new some " \
              "time could these two may then do first any my now such like our over man me even most " \
              "made after also did many before must through back years where much your way well down " \
              "should because each just those people how too little state good very make world still " \
              "see own men work long here get both between life being under never day same another " \
              "know while last might great old year off come since against go came right used take three", w, " ")
    srand(seed); out = 0
    while (out < bytes) {
      line = ""
      for (len = 40 + int(rand() * 30); length(line) < len;) line = line (line == "" ? "" : " ") w[1 + int(rand() * n)]
      line = line "\r\n"
      if (out + length(line) > bytes) line = substr(line, 1, bytes - out)
      printf "%s", line; out += length(line)
    }
  }'
}

T -f /dev/null new-session -d -s keep -x 80 -y 25 "exec sleep 3600"

english 57000 1 >"$work/replace.txt"
english 64252 2 >"$work/full.txt"
matches="$(tr -cd e <"$work/replace.txt" | wc -c)"
echo "replace text: $(wc -c <"$work/replace.txt") bytes, $matches e's; find text: $(wc -c <"$work/full.txt") bytes"

hz="$(getconf CLK_TCK)"
now() { date +%s.%N; }
screen() { T capture-pane -p -t bench; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
runtime() { [ -r "/proc/$1/schedstat" ] && awk '{ print $1 }' "/proc/$1/schedstat" || echo 0; }
bytes() { [ -s "$1" ] && wc -c <"$1" || echo 0; }

# start NAME COMMAND...: a fresh pane whose output is copied to $work/NAME.out.
start() {
  local name="$1"
  shift
  # One server for the whole run, held by a session of its own: a server
  # killed and at once reached again may be gone by then.
  T kill-session -t bench >/dev/null 2>&1 || true
  T new-session -d -x 80 -y 25 -c "$work" -s bench "$@"
  T set-option -t bench status off >/dev/null
  pane="$(T display-message -p -t bench '#{pane_pid}')"
  pid="$(pgrep -P "$pane" -n || echo "$pane")"
  : >"$work/$name.out"
  T pipe-pane -t bench -o "cat >>'$work/$name.out'"
}

# until_screen REGEX: polls the screen; prints the seconds it took from $t0.
until_screen() {
  until screen | grep -qE -- "$1"; do sleep 0.005; done
  awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'
}

# measure LABEL NAME REGEX KEY...: sends the keys, waits for the screen,
# reports wall time, CPU and the bytes sent from the keys on.
measure() {
  local label="$1" name="$2" done_re="$3"
  shift 3
  sleep 0.5
  local out0 log0 tick0 ns0
  out0="$(bytes "$work/$name.out")"
  log0="$(bytes "$work/$name.log")"
  tick0="$(ticks "$pid")"
  ns0="$(runtime "$pid")"
  t0="$(now)"
  T send-keys -t bench "$@"
  local wall
  wall="$(until_screen "$done_re")"
  sleep 0.5  # the last updates reach the terminal
  local cpu ns sent logged
  cpu="$(awk -v t=$(( $(ticks "$pid") - tick0 )) -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')"
  ns="$(awk -v n=$(( $(runtime "$pid") - ns0 )) 'BEGIN { printf "%.3f", n / 1e9 }')"
  sent="$(( $(bytes "$work/$name.out") - out0 ))"
  if [ -e "$work/$name.log" ]; then
    logged=", byte log $(tail -c +"$((log0 + 1))" "$work/$name.log" | awk '{ n += $2; k++ } END { printf "%d bytes in %d updates", n, k }')"
  else
    logged=""
  fi
  printf '%-34s wall %6.3f s, CPU %s s (stat) %s s (schedstat), %7d bytes sent%s\n' \
    "$label:" "$wall" "$cpu" "$ns" "$sent" "$logged"
}

for round in 1 2 3; do
  echo "-- round $round"
  # vell: ^Q^A e, ee, options GN.
  cp "$work/replace.txt" "$work/r.txt"
  start vell env VELL_BYTE_LOG="$work/vell.log" "$vell" r.txt
  until screen | grep -q "Line 1 "; do sleep 0.05; done
  T send-keys -t bench C-q C-a
  until screen | grep -q "Find: "; do sleep 0.01; done
  T send-keys -t bench -l e
  T send-keys -t bench Enter
  until screen | grep -q "Replace with: "; do sleep 0.01; done
  T send-keys -t bench -l ee
  T send-keys -t bench Enter
  until screen | grep -q "Options: "; do sleep 0.01; done
  T send-keys -t bench -l gn
  measure "vell replace all e -> ee" vell "^│ +Line [0-9]+ +Col" Enter
  T send-keys -t bench C-k C-d
  until [ "$(tr -cd e <"$work/r.txt" | wc -c)" -eq $((2 * matches)) ] 2>/dev/null; do sleep 0.05; done

  # vell: ^Q^F of an absent string in the full text.
  cp "$work/full.txt" "$work/f.txt"
  start vellfind env VELL_BYTE_LOG="$work/vellfind.log" "$vell" f.txt
  until screen | grep -q "Line 1 "; do sleep 0.05; done
  T send-keys -t bench C-q C-f
  until screen | grep -q "Find: "; do sleep 0.01; done
  T send-keys -t bench -l qqzzqq
  T send-keys -t bench Enter
  until screen | grep -q "Options: "; do sleep 0.01; done
  measure "vell find absent (64,252 bytes)" vellfind "Search string not found" Enter
  T send-keys -t bench Escape C-k C-q

  # vim: :%s/e/ee/g, every match at once.
  if command -v vim >/dev/null; then
    cp "$work/replace.txt" "$work/v.txt"
    start vim vim -u NONE -i NONE -N --noplugin v.txt
    until screen | grep -q "v.txt"; do sleep 0.05; done
    sleep 0.3
    T send-keys -t bench -l ":%s/e/ee/g"
    measure "vim replace all e -> ee" vim "substitutions on" Enter
    T send-keys -t bench -l ":q!"
    T send-keys -t bench Enter
  fi

  # nano: M-R, e, ee, A (all).
  if command -v nano >/dev/null; then
    cp "$work/replace.txt" "$work/n.txt"
    start nano nano -I n.txt
    until screen | grep -q "GNU nano"; do sleep 0.05; done
    sleep 0.3
    T send-keys -t bench M-r
    until screen | grep -q "Search (to replace)"; do sleep 0.01; done
    T send-keys -t bench -l e
    T send-keys -t bench Enter
    until screen | grep -q "Replace with"; do sleep 0.01; done
    T send-keys -t bench -l ee
    T send-keys -t bench Enter
    until screen | grep -q "Replace this instance"; do sleep 0.01; done
    measure "nano replace all e -> ee" nano "Replaced [0-9]+ occurrence" a
  fi
done
