#!/usr/bin/env bash
# Measures find and replace in the real editor beside jstar, vim and nano
# (those that are installed), each in a detached 80x25 tmux pane on the same
# text: a replace of every "e" by "ee" without questions in a 57 KB text of
# English-like lines, the replace back ("ee" by "e", a text that shrinks),
# and a find of a string that the full 64,252-byte text does not hold. For
# each: the wall time from the last key to the finished screen, the CPU the
# process used for it (/proc/PID/schedstat) and the bytes it sent to the
# terminal (tmux pipe-pane). Prints one table of medians over the rounds,
# vell's figures also as a ratio to the best peer's.
# Not a test: it prints figures and judges nothing.
# Usage: bench/search_bench.sh [path/to/vell] (BENCH_ROUNDS, default 5)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
vell="$(realpath "${1:-$top/build/vell}")"
rounds="${BENCH_ROUNDS:-5}"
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

# One server for the whole run, held by a session of its own: a server
# killed and at once reached again may be gone by then.
T -f /dev/null new-session -d -s keep -x 80 -y 25 "exec sleep 3600"
mkdir -p "$work/home"

english 57000 1 >"$work/replace.txt"
sed 's/e/ee/g' "$work/replace.txt" >"$work/shrink.txt"
english 64252 2 >"$work/full.txt"
matches="$(tr -cd e <"$work/replace.txt" | wc -c)"
echo "replace text: $(wc -c <"$work/replace.txt") bytes, $matches e's; shrink text: $(wc -c <"$work/shrink.txt") bytes;" \
  "find text: $(wc -c <"$work/full.txt") bytes; $rounds rounds"

editors=(vell)
for peer in jstar vim nano; do command -v "$peer" >/dev/null && editors+=("$peer"); done

now() { date +%s.%N; }
screen() { T capture-pane -p -t bench; }
runtime() { awk '{ print $1 }' "/proc/$1/schedstat"; }
bytes() { [ -s "$1" ] && wc -c <"$1" || echo 0; }

# start NAME FILE: NAME in a fresh pane on a copy of FILE, its output copied
# to $work/NAME.out; waits for its first screen. jstar gets a HOME of its
# own, since it would put the cursor back where it last stood in a file of
# the same name.
start() {
  local name="$1"
  # A file of its own for each start: an editor ended by killing its pane
  # may leave a lock or swap file beside the last one.
  starts=$((starts + 1))
  local file="edit$starts.txt"
  cp "$work/$2" "$work/$file"
  local command=()
  case "$name" in
    vell) command=("$vell") ;;
    vim) command=(vim -u NONE -i NONE -N --noplugin) ;;
    nano) command=(nano -I) ;;
    jstar) command=(env HOME="$work/home" jstar) ;;
  esac
  T kill-session -t bench >/dev/null 2>&1 || true
  T new-session -d -x 80 -y 25 -c "$work" -s bench env TERM=xterm-256color "${command[@]}" "$file"
  T set-option -t bench status off >/dev/null
  pane="$(T display-message -p -t bench '#{pane_pid}')"
  pid="$(pgrep -P "$pane" -n || echo "$pane")"
  : >"$work/$name.out"
  T pipe-pane -t bench -o "cat >>'$work/$name.out'"
  wait_screen "$(head -c 12 "$work/$2")"
  sleep 0.3
}

# wait_screen REGEX (or !REGEX: until the screen no longer matches); at
# most 20 s.
wait_screen() {
  local want="$1" negate=0
  [ "${want:0:1}" = "!" ] && negate=1 && want="${want:1}"
  for _ in $(seq 1 4000); do
    if screen | grep -qE -- "$want"; then [ "$negate" = 0 ] && return 0; else [ "$negate" = 1 ] && return 0; fi
    sleep 0.005
  done
  echo "bench: the screen never came to '$1'" >&2
  screen >&2
  exit 1
}

declare -A samples
starts=0

# measure ROW NAME REGEX KEY...: sends the keys, waits for the screen, adds
# wall time (ms), CPU (ms) and the bytes sent from the keys on to ROW.
measure() {
  local row="$1" name="$2" done_re="$3"
  shift 3
  sleep 0.3
  local out0 ns0 t0
  out0="$(bytes "$work/$name.out")"
  ns0="$(runtime "$pid")"
  t0="$(now)"
  T send-keys -t bench "$@"
  wait_screen "$done_re"
  local t1
  t1="$(now)"
  sleep 0.5  # the last updates reach the terminal
  samples["$row,wall,$name"]+="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }') "
  samples["$row,cpu,$name"]+="$(awk -v n=$(($(runtime "$pid") - ns0)) 'BEGIN { printf "%.2f", n / 1e6 }') "
  samples["$row,bytes,$name"]+="$(($(bytes "$work/$name.out") - out0)) "
}

# type KEYS...: keys sent as they are, then a wait for the screen to take them.
typed() { T send-keys -t bench "$@"; }

# replace ROW NAME FIND WITH FILE: every FIND by WITH, no questions.
replace() {
  local row="$1" name="$2" find="$3" with="$4"
  start "$name" "$5"
  case "$name" in
    vell)
      typed C-q C-a; wait_screen "Find: "
      typed -l "$find"; typed Enter; wait_screen "Replace with: "
      typed -l "$with"; typed Enter; wait_screen "Options: "
      typed -l gn
      measure "$row" vell "^[│x] +Line [0-9]+ +Col" Enter ;;
    jstar)
      typed C-q C-a; wait_screen "Find"
      typed -l "$find"; typed Enter; wait_screen "\(I\)gnore"
      typed Enter; wait_screen "Replace with"
      typed -l "$with"; typed Enter; wait_screen "Replace \(Y\)es"
      measure "$row" jstar "!Replace \(Y\)es" r ;;
    vim)
      typed -l ":%s/$find/$with/g"
      measure "$row" vim "substitutions on" Enter ;;
    nano)
      typed M-r; wait_screen "Search \(to replace\)"
      typed -l "$find"; typed Enter; wait_screen "Replace with"
      typed -l "$with"; typed Enter; wait_screen "Replace this instance"
      measure "$row" nano "Replaced [0-9]+ occurrence" a ;;
  esac
}

# find_absent NAME: a string the full text does not hold.
find_absent() {
  local name="$1"
  start "$name" full.txt
  case "$name" in
    vell)
      typed C-q C-f; wait_screen "Find: "
      typed -l qqzzqq; typed Enter; wait_screen "Options: "
      measure find vell "Search string not found" Enter ;;
    jstar)
      typed C-q C-f; wait_screen "Find"
      typed -l qqzzqq; typed Enter; wait_screen "\(I\)gnore"
      measure find jstar "Not found" Enter ;;
    vim)
      typed -l "/qqzzqq"
      measure find vim "Pattern not found" Enter ;;
    nano)
      typed C-w; wait_screen "Search"
      typed -l qqzzqq
      measure find nano "not found" Enter ;;
  esac
}

for round in $(seq 1 "$rounds"); do
  echo "-- round $round"
  for name in "${editors[@]}"; do
    replace grow "$name" e ee replace.txt
    replace shrink "$name" ee e shrink.txt
    find_absent "$name"
  done
done
T kill-session -t bench >/dev/null 2>&1 || true

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "-" }'; }

declare -A label=(
  [grow]="replace e by ee, 57 KB" [shrink]="replace ee by e, 63 KB" [find]="find absent, 64,252 bytes")
declare -A unit=([wall]="wall, ms" [cpu]="CPU, ms" [bytes]="bytes")
for row in grow shrink find; do
  for figure in wall cpu bytes; do
    printf '%s' "${label[$row]}: ${unit[$figure]}"
    for name in "${editors[@]}"; do printf '\t%s' "$(printf '%s' "${samples[$row,$figure,$name]:-}" | median)"; done
    printf '\n'
  done
done | awk -F '\t' -v editors="${editors[*]}" -f "$top/bench/table.awk"
