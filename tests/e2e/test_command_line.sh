# The command line as a Linux user types it: +LINE and +LINE,COLUMN before
# or after FILE open there; an unknown option is refused before anything is
# drawn, with a hint for file names that begin with '-'; --help tells both.
# Usage: bash test_command_line.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"

step "an unknown option: a message, exit code 1, the terminal untouched"
for option in --bogus -V; do
  start 25 sh -c "\"$vell\" $option x.c 2>\"$e2e_work/err\""
  expect_eq "$option: exit code" "$(wait_exit)" 1
  expect_modes_restored "$option"
  expect_eq "$option: the message" "$(head -n 1 "$e2e_work/err")" "vell: unknown option $option"
  grep -q -- "after -- or as ./-name" "$e2e_work/err" || fail "$option: no hint: $(cat "$e2e_work/err")"
  shows "Vell File Viewer/Editor" && fail "$option: something was drawn"
  [ ! -e "$e2e_work/x.c" ] || fail "$option: a file was made"
done
out="$("$vell" --help)"
grep -q "Edits one file" <<<"$out" || fail "--help does not say that vell edits one file: $out"
grep -q "+LINE" <<<"$out" || fail "--help does not tell +LINE: $out"

step "+LINE,COLUMN before and after FILE"
printf 'one\n\ttwo\nthree\n' >"$e2e_work/lines.txt"
for line in "+2,9 lines.txt" "lines.txt +2,9"; do
  # shellcheck disable=SC2086
  start 25 "$vell" $line
  wait_row 2 "Line 2 +Col 9 "
  keys "X" C-k C-d
  expect_eq "$line: exit code" "$(wait_exit)" 0
  expect_eq "$line: the text" "$(sed -n 2p "$e2e_work/lines.txt")" "$(printf '\tXtwo')"
  printf 'one\n\ttwo\nthree\n' >"$e2e_work/lines.txt"
done

finish
