# vell as a user meets it in a terminal (tmux): the frame, title and hint
# line with its clock, typing and saving, abandoning, the save question, the
# move/resize mode with the Scroll Lock key (F12), and a new file named at
# the prompt. Usage: bash test_editor.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
hint=" ^K^D saves file, ^K^Q abandons, <F10> resizes window"

# --- The screen, typing, ^K^D.
printf 'hello world\r\nsecond line\r\n' >"$e2e_work/notes.txt"
start 25 "$vell" notes.txt
wait_for "hello world"
row 24 | grep -qE "^└(─)+ Vell File Viewer/Editor (─)+┘$" || fail "the title on the frame: $(row 24)"
expect_eq "the frame's top edge" "$(row 1)" "┌$(repeat ─ 78)┐"
row 25 | grep -qF "$hint" || fail "the hint line: $(row 25)"
wait_row 25 "window +[0-2][0-9]:[0-5][0-9]" 6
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

# --- ^K^Q on unchanged text ends at once and leaves the file alone.
cp "$e2e_work/notes.txt" "$e2e_work/before"
start 25 "$vell" notes.txt
wait_for "Xsecond line"
keys C-k C-q
expect_eq "^K^Q: exit code" "$(wait_exit)" 0
cmp -s "$e2e_work/notes.txt" "$e2e_work/before" || fail "^K^Q changed the file"

# --- ^K^Q on changed text asks; N keeps the file as it was.
start 25 "$vell" notes.txt
wait_for "Xsecond line"
keys -l 'zz'
keys C-k C-q
wait_for "File modified. Save it? (Y/N)"
keys n
expect_eq "^K^Q N: exit code" "$(wait_exit)" 0
cmp -s "$e2e_work/notes.txt" "$e2e_work/before" || fail "answering N saved the file"

# --- A crash while editing: the terminal restored, the prompt on a fresh
# line, the file as it was. (A hangup keeps the text: test_signals.sh.)
for ending in SEGV; do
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

# --- On an 80x24 terminal the part around the cursor: the save question on
# the screen's last row comes into view.
start 24 "$vell" notes.txt
wait_for "Xsecond line"
expect_eq "80x24: the top row" "$(row 1)" "┌$(repeat ─ 78)┐"
keys -l 'zz'
keys C-k C-q
wait_row 24 "^File modified. Save it\? \(Y/N\)"
row 23 | grep -q "Vell File Viewer/Editor" || fail "80x24: the frame's bottom above the question: $(row 23)"
keys n
expect_eq "80x24: exit code" "$(wait_exit)" 0
cmp -s "$e2e_work/notes.txt" "$e2e_work/before" || fail "80x24: answering N saved the file"

# --- F12 is Scroll Lock: the indicator, and moving in the move/resize mode.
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

# --- No name on the command line: the prompt, then a new file.
start 25 "$vell"
wait_for "Enter file name to edit:"
keys -l 'fresh'
keys Enter
wait_for "New File"
wait_for "Vell File Viewer/Editor" 5
keys -l 'abc'
keys C-k C-d
expect_eq "new file: exit code" "$(wait_exit 8)" 0
printf 'abc\032' >"$e2e_work/expected"
cmp -s "$e2e_work/fresh.txt" "$e2e_work/expected" || fail "the new file: $(od -c "$e2e_work/fresh.txt" 2>&1 | head -2)"

finish
