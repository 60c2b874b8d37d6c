# The shell's screen comes back: vell draws on the terminal's alternate
# screen and leaves it at every end, after ^K^D, after SIGTERM (its notice
# written below the shell's lines) and after an error at the start (the
# message stays readable); also where TERM has no terminfo entry, by the
# xterm sequence. Usage: bash test_alternate_screen.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"

shell_lines_shown() { [ "$(row 1)" = "compiler line one" ] && [ "$(row 2)" = "compiler line two" ]; }

printf 'text\n' >"$e2e_work/notes.txt"

for term in "" "TERM=xterm-no-such-entry"; do
  what="${term:-TERM with an entry}"
  step "$what: the shell's lines are hidden while vell runs and back after ^K^D"
  e2e_env="$term" start 25 sh -c "printf 'compiler line one\ncompiler line two\n'; exec \"$vell\" notes.txt"
  wait_for "Vell File Viewer/Editor"
  shows "compiler line one" && fail "$what: the shell's lines show on vell's screen"
  keys "x" C-k C-d
  expect_eq "$what, ^K^D: exit code" "$(wait_exit)" 0
  shell_lines_shown || fail "$what: the shell's lines are not back"
  expect_eq "$what: the prompt below them" "$(row 3)" "PROMPT>"
done

step "SIGTERM: the shell's lines back, the notice below them"
printf 'text\n' >"$e2e_work/notes.txt"
start 25 sh -c "printf 'compiler line one\ncompiler line two\n'; exec \"$vell\" notes.txt"
wait_for "Vell File Viewer/Editor"
keys "y"
wait_for "ytext"
kill -s TERM "$(program_pid)"
expect_eq "SIGTERM: exit code" "$(wait_exit)" 1
shell_lines_shown || fail "SIGTERM: the shell's lines are not back"
row_has 3 "vell: ended by SIGTERM; the unsaved text is in" || fail "SIGTERM: no notice below the shell's lines"
expect_eq "SIGTERM: the copy" "$(cat "$e2e_work/notes.txt.save")" "ytext"
expect_modes_restored "SIGTERM"

step "an error at the start: the message on the shell's screen"
start 25 sh -c "printf 'compiler line one\ncompiler line two\n'; exec \"$vell\" 'a b'"
expect_eq "illegal name: exit code" "$(wait_exit)" 1
shell_lines_shown || fail "illegal name: the shell's lines are not back"
row_has 3 "Illegal file name a b" || fail "illegal name: the message is not on the shell's screen"
expect_eq "illegal name: the prompt below it" "$(row 4)" "PROMPT>"

finish
