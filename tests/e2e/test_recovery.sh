# The recovery copy in a real terminal: written once typing pauses, holding
# what ^K^D would write then (LF lines kept); gone after ^K^D; left by
# SIGKILL, and told of at the next start, which leaves it alone.
# Usage: bash test_recovery.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
original=$'one\ntwo\n'
expected=$'oneX\ntwo\n'

copy_is() { [ -f "$e2e_work/notes.txt.save" ] && [ "$(cat "$e2e_work/notes.txt.save")" = "$(printf '%s' "$expected")" ]; }

step "a pause in typing writes the copy; ^K^D removes it"
printf '%s' "$original" >"$e2e_work/notes.txt"
start 25 "$vell" notes.txt
wait_for "one"
keys End X
until_true "the copy after a pause" copy_is
expect_eq "the copy's mode" "$(stat -c %a "$e2e_work/notes.txt.save")" 600
keys C-k C-d
expect_eq "^K^D: exit code" "$(wait_exit)" 0
[ ! -e "$e2e_work/notes.txt.save" ] || fail "the copy outlived ^K^D"
expect_eq "the file" "$(cat "$e2e_work/notes.txt")" "$(printf '%s' "$expected")"

step "SIGKILL leaves the copy; the next start tells of it and leaves it"
printf '%s' "$original" >"$e2e_work/notes.txt"
start 25 "$vell" notes.txt
wait_for "one"
keys End X
until_true "the copy after a pause" copy_is
kill -s KILL "$(program_pid)"
until_true "the program to end" ended
copy_is || fail "SIGKILL: the copy is gone"
start 25 "$vell" notes.txt
wait_for "Unsaved text from"
shows "is in notes.txt.save" || fail "the notice names no copy"
wait_for "one"
keys C-k C-q
expect_eq "^K^Q: exit code" "$(wait_exit)" 0
copy_is || fail "a copy another run wrote was touched"

finish
