# vell as a user meets it in a terminal (tmux): the frame, title and hint
# line with its clock, typing and saving, abandoning, the save question, the
# move/resize mode with the Scroll Lock key (F12), and a new file named at
# the prompt. Usage: bash test_editor.sh path/to/vell
# On the normal screen, where what vell leaves stays in place to be checked;
# test_alternate_screen.sh checks the alternate one.
export VELL_NO_ALTSCREEN=1
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
hint=" ^K^D saves file, ^K^Q abandons, <F10> resizes window"

step "the screen, typing, ^K^D"
printf 'hello world\r\nsecond line\r\n' >"$e2e_work/notes.txt"
start 25 "$vell" notes.txt
wait_for "hello world"
wait_row 24 "^└(─)+ Vell File Viewer/Editor (─)+┘$"
wait_row 1 "^┌(─){78}┐$"
until_true "the hint line on row 25" row_has 25 "$hint"
wait_row 25 "window +[0-2][0-9]:[0-5][0-9]"
keys End
keys -l '!!'
keys Down Home
keys -l 'X'
wait_for "Xsecond line"
keys C-k C-d
expect_eq "^K^D: exit code" "$(wait_exit)" 0
expect_modes_restored "^K^D"
printf 'hello world!!\r\nXsecond line\r\n\032' >"$e2e_work/expected"
cmp -s "$e2e_work/notes.txt" "$e2e_work/expected" || fail "^K^D saved: $(od -c "$e2e_work/notes.txt" | head -3)"
expect_eq "^K^D: the screen is cleared, the prompt at its top" "$(row 1)" "PROMPT>"

step "^K^Q on unchanged text ends at once and leaves the file alone"
cp "$e2e_work/notes.txt" "$e2e_work/before"
start 25 "$vell" notes.txt
wait_for "Xsecond line"
keys C-k C-q
expect_eq "^K^Q: exit code" "$(wait_exit)" 0
cmp -s "$e2e_work/notes.txt" "$e2e_work/before" || fail "^K^Q changed the file"

step "^K^Q on changed text asks; N keeps the file as it was"
start 25 "$vell" notes.txt
wait_for "Xsecond line"
keys -l 'zz'
keys C-k C-q
wait_for "File modified. Save it? (Y/N)"
keys n
expect_eq "^K^Q N: exit code" "$(wait_exit)" 0
cmp -s "$e2e_work/notes.txt" "$e2e_work/before" || fail "answering N saved the file"

step "a prefix key, then an extended key: the two complete nothing and do nothing"
start 25 "$vell" notes.txt
wait_for "Xsecond line"
keys C-q Left C-q Up C-k F10 C-k M-p  # no "K", "H", "D"; Alt-P is no ^Y
keys -l '.'
wait_for ".hello world!!"
wait_row 4 "^│Xsecond line"
keys C-k C-q
wait_for "File modified. Save it? (Y/N)"
keys n
expect_eq "prefix and extended key: exit code" "$(wait_exit)" 0

# A crash while editing: the terminal restored, the prompt on a fresh line,
# the file as it was. (A hangup keeps the text: test_signals.sh.)
for ending in SEGV; do
  step "SIG$ending while editing"
  start 25 "$vell" notes.txt
  wait_for "Xsecond line"
  keys -l 'unsaved'
  wait_for "unsavedhello"
  kill -s "$ending" "$(program_pid)"
  expect_eq "SIG$ending while editing: exit code" "$(wait_exit)" "$((128 + $(kill -l "$ending")))"
  expect_modes_restored "SIG$ending while editing"
  screen | tail -n 1 | grep -q "^PROMPT>" || fail "SIG$ending while editing: the prompt: $(screen | tail -n 1)"
  cmp -s "$e2e_work/notes.txt" "$e2e_work/before" || fail "SIG$ending while editing changed the file"
done

step "80x24: the save question on the screen's last row comes into view"
start 24 "$vell" notes.txt
wait_for "Xsecond line"
wait_row 1 "^┌(─){78}┐$"  # the top row
keys -l 'zz'
keys C-k C-q
wait_row 24 "^File modified. Save it\? \(Y/N\)"
row 23 | grep -q "Vell File Viewer/Editor" || fail "80x24: the frame's bottom above the question: $(row 23)"
keys n
expect_eq "80x24: exit code" "$(wait_exit)" 0
cmp -s "$e2e_work/notes.txt" "$e2e_work/before" || fail "80x24: answering N saved the file"

step "F12 is Scroll Lock: the indicator, and moving in the move/resize mode"
start 25 "$vell" notes.txt
wait_for "Xsecond line"
keys F12
wait_row 25 " SL$"
keys F10
wait_for "to move/resize window"
keys F12 Left  # Scroll Lock off: the right edge comes in by one column
wait_row 1 "^┌(─){77}┐$"
keys F12 Right  # Scroll Lock on: the window moves right
wait_row 1 "^ ┌(─){77}┐$"
keys Enter
wait_for "$hint"
keys C-k C-q
expect_eq "after the move: exit code" "$(wait_exit)" 0

step "no name on the command line: the prompt, then a new file"
start 25 "$vell"
wait_for "Enter file name to edit:"
keys -l 'fresh'
keys Enter
wait_for "New File"
wait_for "Vell File Viewer/Editor"
keys -l 'abc'
keys C-k C-d
expect_eq "new file: exit code" "$(wait_exit)" 0
printf 'abc\032' >"$e2e_work/expected"
cmp -s "$e2e_work/fresh.txt" "$e2e_work/expected" || fail "the new file: $(od -c "$e2e_work/fresh.txt" 2>&1 | head -2)"

finish
