# vell's replace in a terminal (tmux): the three prompts, the question with
# the cursor alternating between the match and the answer's place, answered
# Y, N and Y, then ^K^D and the file on disk byte for byte; and the bytes a
# global no-ask replace sends: the screen when it is done, not one update
# per replacement.
# Usage: bash test_search.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"

# wait_cursor X Y: until the terminal's cursor stands at column X, row Y
# (0-based), which it does only for moments while it alternates: looked at
# more often than other states.
wait_cursor() {
  local deadline=$((SECONDS + e2e_limit))
  until [ "$(T display-message -p -t e2e '#{cursor_x} #{cursor_y}')" = "$1 $2" ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      fatal "the cursor never stood at column $1, row $2 (it is at $(T display-message -p -t e2e '#{cursor_x} #{cursor_y}'))"
    sleep 0.01
  done
}

step "a replace answered Y, N and Y, with the cursor alternating; then ^K^D"
printf 'one cat\r\ntwo cat\r\nthree cat\r\n' >"$e2e_work/pets.txt"
start 25 "$vell" pets.txt
wait_for "three cat"
keys C-q C-a
wait_row 2 "^│Find: "
keys -l cat
keys Enter
wait_row 2 "^│Replace with: "
keys -l dog
keys Enter
wait_row 2 "^│Options: "
keys -l g
keys Enter
# The status row is screen row 1 and the window starts at column 1, so the
# answer's place is column 16; the first match ends at column 8 of row 2.
wait_row 2 "^│Replace \(Y/N\): "
wait_cursor 8 2
wait_cursor 16 1
wait_cursor 8 2
keys y
wait_for "one dog"
wait_cursor 8 3
wait_cursor 16 1
keys n
wait_cursor 10 4
keys y
wait_for "three dog"
wait_row 2 "Line 3 +Col 10 "
row 4 | grep -qF "│two cat " || fail "the match answered N: $(row 4)"
keys C-k C-d
expect_eq "exit code" "$(wait_exit)" 0
expect_modes_restored "replace and save"
printf 'one dog\r\ntwo cat\r\nthree dog\r\n\032' >"$e2e_work/expected"
cmp -s "$e2e_work/pets.txt" "$e2e_work/expected" || fail "the file saved: $(od -c "$e2e_work/pets.txt" | head -4)"

step "2,000 replacements send a few screens' worth of bytes"
# (A full repaint is about 2.5 KB; an update per replacement came to some
# 145 KB.)
for i in $(seq 1 400); do printf 'eeeee %03d\r\n' "$i"; done >"$e2e_work/many.txt"
e2e_env="VELL_BYTE_LOG=$e2e_work/bytes.log"
start 25 "$vell" many.txt
wait_for "eeeee 003"
keys C-q C-a
wait_row 2 "^│Find: "
keys -l e
keys Enter
wait_row 2 "^│Replace with: "
keys -l E
keys Enter
wait_row 2 "^│Options: "
: >"$e2e_work/bytes.log"
keys -l gn
keys Enter
wait_row 2 "Line 400 +Col 6 "
sent="$(awk '{ n += $2 } END { print n + 0 }' "$e2e_work/bytes.log")"
[ "$sent" -le 40000 ] || fail "the replace sent $sent bytes in $(wc -l <"$e2e_work/bytes.log") updates"
keys C-k C-d
expect_eq "replace all: exit code" "$(wait_exit)" 0
grep -q e "$e2e_work/many.txt" && fail "an e was left: $(grep -m1 e "$e2e_work/many.txt")"
finish
