# The terminal host in a real terminal (tmux), through a small probe program
# built next to vell: keys as tmux sends them arrive as BIOS key words, the
# glyphs and colours appear, the terminal is restored on every way out.
# Usage: bash test_terminal_host.sh path/to/vell
# On the normal screen, where what vell leaves stays in place to be checked;
# test_alternate_screen.sh checks the alternate one.
export VELL_NO_ALTSCREEN=1
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
probe="$(dirname "$vell")/vell-terminal-probe"

full_paints() {  # the full repaints in the byte log so far
  local n
  n="$(grep -c "^full " "$e2e_work/bytes.log" 2>/dev/null)" || true
  echo "${n:-0}"
}
more_full_paints() { [ "$(full_paints)" -gt "$1" ]; }
stopped() { [ "$(ps -o stat= -p "$1" | cut -c1)" = T ]; }
modes_are() { [ "$(stty -g -F "$1")" = "$(cat "$2")" ]; }
blank() { [ "$(screen | grep -c .)" -eq 0 ]; }
margins() { T display-message -p -t e2e '#{scroll_region_upper} #{scroll_region_lower}'; }
margins_are() { [ "$(margins)" = "$1" ]; }

step "the edges of a run, before any terminal is involved"
code=0
"$vell" </dev/null >/dev/null 2>"$e2e_work/err" || code=$?
expect_eq "without a terminal: exit code" "$code" 1
grep -q "must be a terminal" "$e2e_work/err" || fail "no message without a terminal"
# (Output is read whole before grep looks at it: grep -q ending early must
# not fail the writer with SIGPIPE under pipefail.)
out="$("$vell" --help)"
grep -q "Usage: vell" <<<"$out" || fail "--help: $out"
out="$("$vell" --version)"
grep -qE "^vell [0-9]+\.[0-9]+" <<<"$out" || fail "--version: $out"

step "standard output not a terminal, standard input one: the same, the modes untouched"
start 25 sh -c "\"$vell\" >\"$e2e_work/out\" 2>\"$e2e_work/err\""
expect_eq "output not a terminal: exit code" "$(wait_exit)" 1
expect_modes_restored "output not a terminal"
grep -q "must be a terminal" "$e2e_work/err" || fail "no message with the output not a terminal"
[ -s "$e2e_work/out" ] && fail "bytes sent to an output that is no terminal: $(od -c "$e2e_work/out" | head -2)"

step "glyphs, colours and keys"
e2e_env="VELL_BYTE_LOG=$e2e_work/bytes.log" start 25 "$probe"
wait_for "vell terminal probe"
expect_eq "glyphs 00h-1Fh" "$(row 3)" " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
expect_eq "glyphs 60h-7Fh" "$(row 6)" '`abcdefghijklmnopqrstuvwxyz{|}~⌂'
expect_eq "glyphs B0h-CFh" "$(row 8)" "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
expect_eq "glyphs C0h-DFh" "$(row 9)" "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
row 10 | grep -q "^αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■" || fail "glyphs E0h-FFh: $(row 10)"
colours="$(screen_escapes | sed -n 12p)"
case "$colours" in *"44mnormal"*) ;; *) fail "blue background (CGA 1 is ANSI 4): $colours" ;; esac
case "$colours" in *"31mred"*) ;; *) fail "red foreground (CGA 4 is ANSI 1): $colours" ;; esac

keys Up C-Left C-Right Home End C-Home C-End PPage NPage C-PPage C-NPage IC DC BSpace Tab
wait_for "KEYS 4800 7300 7400 4700 4F00 7700 7500 4900 5100 8400 7600 5200 5300 0E08 0F09"
keys F1 F2 F7 F8 F10 M-e M-x Enter C-s C-v C-o C-z C-c C-k 'C-\'
wait_for "KEYS 3B00 3C00 4100 4200 4400 1200 2D00 1C0D 1F13 2F16 180F 2C1A 2E03 250B 2B1C"
keys Escape
wait_for "2B1C 011B"  # a lone Esc, once its wait for a sequence is over
keys F11 S-Up
keys -l 'é'
wait_for "2B1C 011B 4800 0082"
wait_for "SHIFT 80"  # Ins toggled the Insert bit
keys F12
wait_for "SHIFT 90"
keys F12
wait_for "SHIFT 80"
row 14 | grep -q "0082 *$" || fail "F12 reached the program: $(row 14)"
T set-buffer "$(printf 'ab\ncd')"
T paste-buffer -p -t e2e
wait_for "0082 F000 61 62 0D 63 64"  # whole, as text, its line end a CR

step "the screen is drawn while the program waits in a real delay"
keys C-d
wait_for "delay"
row 14 | grep -q " 64 *$" || fail "the key after the delay came early: $(row 14)"
wait_for " 64 2004"

step "a new terminal size: drawn whole again"
paints="$(full_paints)"
T resize-window -t e2e -x 100 -y 30
until_true "a full repaint at the new size" more_full_paints "$paints"
wait_row 1 "^vell terminal probe$"
paints="$(full_paints)"
T resize-window -t e2e -x 80 -y 25
until_true "a full repaint at the old size" more_full_paints "$paints"

step "a normal end"
keys C-q
expect_eq "normal end: exit code" "$(wait_exit)" 0
expect_modes_restored "normal end"
expect_eq "normal end: the prompt on the cleared screen" "$(row 1)" "PROMPT>"
# Any answer of the terminal to the program's questions reaches the pane
# before a key typed now, so once the key's echo shows, an echoed answer would.
keys -l '.'
wait_row 1 "[.]$"
expect_eq "normal end: no late answers of the terminal echoed" "$(screen | grep -c .)/$(row 1)" "1/PROMPT>."

step "SIGWINCH with the size unchanged: drawn whole all the same"
# (Resized and back before the program looked, or a terminal that reflowed
# its lines.)
: >"$e2e_work/bytes.log"
e2e_env="VELL_BYTE_LOG=$e2e_work/bytes.log" start 25 "$probe"
wait_for "vell terminal probe"
until_true "the first paint" more_full_paints 0
paints="$(full_paints)"
kill -s WINCH "$(program_pid)"
until_true "a full repaint after SIGWINCH" more_full_paints "$paints"
keys C-q
wait_exit >/dev/null

step "an error end: the message stays, the prompt comes below it"
start 25 "$probe"
wait_for "vell terminal probe"
keys C-e
expect_eq "error end: exit code" "$(wait_exit)" 1
expect_modes_restored "error end"
expect_eq "error end: the message" "$(row 24)" "probe error message"
expect_eq "error end: the prompt" "$(row 25)" "PROMPT>"

step "a normal end resets a scroll region that a cut-off frame left"
start 25 "$probe"
wait_for "vell terminal probe"
keys C-r
until_true "the probe's scroll region" margins_are "2 19"
keys C-q
expect_eq "margins left, normal end: exit code" "$(wait_exit)" 0
expect_eq "margins left, normal end: the scroll region" "$(margins)" "0 24"

# Signals and a crash restore the terminal too, a scroll region left by a
# frame they cut off included.
for ending in TERM HUP SEGV; do
  step "SIG$ending restores the terminal"
  start 25 "$probe"
  wait_for "vell terminal probe"
  keys C-r
  until_true "the probe's scroll region" margins_are "2 19"
  if [ "$ending" = SEGV ]; then
    keys F9
  else
    kill -s "$ending" "$(program_pid)"
  fi
  code="$(wait_exit)"
  expect_eq "SIG$ending: exit code" "$code" "$((128 + $(kill -l "$ending")))"
  expect_modes_restored "SIG$ending"
  expect_eq "SIG$ending: the scroll region" "$(margins)" "0 24"
  expect_eq "SIG$ending: the prompt on a fresh line" "$(row 25)" "PROMPT>"
done

step "suspended and continued: the terminal is the shell's while stopped, the screen comes back whole"
start 25 "$probe"
wait_for "vell terminal probe"
pid="$(program_pid)"
tty="$(T display-message -p -t e2e '#{pane_tty}')"
kill -s TSTP "$pid"
until_true "the program to stop" stopped "$pid"
until_true "the shell's modes back on the terminal" modes_are "$tty" "$e2e_run/modes.before"
T send-keys -t e2e -R  # the pane's screen is wiped
until_true "the pane to be wiped" blank
kill -s CONT "$pid"
wait_for "vell terminal probe"
modes_are "$tty" "$e2e_run/modes.before" && fail "continued: not in raw mode again"
keys Up
wait_for "KEYS 4800"
keys C-q
expect_eq "after a suspension: exit code" "$(wait_exit)" 0
expect_modes_restored "after a suspension"

step "without colour: bold and reverse, no colour codes"
e2e_env="NO_COLOR=1" start 25 "$probe"
wait_for "vell terminal probe"
drawn="$(screen_escapes)"
if grep -qE $'\e\\[([0-9]*;)*(3[0-7]|4[0-7]|9[0-7]|10[0-7])m' <<<"$drawn"; then
  fail "NO_COLOR: colour codes were sent"
fi
grep -q $'\e\\[7mmessage' <<<"$drawn" || fail "NO_COLOR: the message attribute is not reverse"
keys C-q
wait_exit >/dev/null

step "an 80x24 terminal shows the part of the screen around the cursor"
start 24 "$probe"
wait_for "vell terminal probe"
keys C-e
wait_exit >/dev/null
expect_eq "80x24: the last screen row" "$(row 23)" "probe error message"
expect_eq "80x24: the prompt" "$(row 24)" "PROMPT>"

finish
