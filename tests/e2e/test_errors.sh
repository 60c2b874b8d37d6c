# vell -e with a real compiler's report: g++ checks a small broken source,
# vell opens it at the first error, Alt-X and Alt-E step through the others;
# the cursor and the status row are checked at each step.
# Usage: bash test_errors.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
if ! command -v g++ >/dev/null 2>&1; then
  echo "SKIP: g++ is not installed"
  exit 0
fi

step "g++'s report on a small broken source"
cat >"$e2e_work/bad.cpp" <<'SOURCE'
int main() {
  int a = foo;
  int b =	bar;
  return baz;
}
SOURCE
cp "$e2e_work/bad.cpp" "$e2e_work/before"
# The messages in English with plain quotes, whatever the locale.
(cd "$e2e_work" && LC_ALL=C g++ -fsyntax-only bad.cpp 2>bad.err) && fail "g++ found no error"
expect_eq "errors in the report" "$(grep -c ': error: ' "$e2e_work/bad.err")" 3

# wait_cursor COLUMN ROW: until the cursor stands on that cell (0-based).
cursor_at() { [ "$(T display-message -p -t e2e '#{cursor_x} #{cursor_y}')" = "$1 $2" ]; }
wait_cursor() { until_true "the cursor at column $1, row $2" cursor_at "$1" "$2"; }

# The frame's inside starts at screen column 1, so text column C (1-based, as
# the compiler counts) is on screen column C; row 1 is the status row and line
# N of the text is on row N + 1. Line 3's TAB takes columns 10 to 16.
status_row() { row 2 | cut -c4- | sed 's/ *│$//'; }  # without the frame's edge
status_is() { [ "$(status_row)" = "$1" ]; }
wait_status() { until_true "the status row to read \"$1\"" status_is "$1"; }
step "vell -e opens the source at the first error; Alt-X and Alt-E step through them"
start 25 "$vell" -e bad.err bad.cpp
wait_status "Error 1: error: 'foo' was not declared in this scope"  # at the start
wait_cursor 11 3
keys M-x
wait_status "Error 2: error: 'bar' was not declared in this scope"  # after Alt-X
wait_cursor 17 4
keys M-x
wait_status "Error 3: error: 'baz' was not declared in this scope"  # after a second Alt-X
wait_cursor 10 5
keys M-e
wait_status "Error 2: error: 'bar' was not declared in this scope"  # after Alt-E
wait_cursor 17 4
keys C-k C-q
expect_eq "^K^Q: exit code" "$(wait_exit)" 0
expect_modes_restored "vell -e"
cmp -s "$e2e_work/bad.cpp" "$e2e_work/before" || fail "the source changed"

step "vell -e with a FILE not made yet: New File, then its first error"
printf 'fresh.c:4:2: error: x\nfresh.c:1: error: y\n' >"$e2e_work/fresh.err"
start 25 "$vell" -e fresh.err fresh.c
wait_for "New File"
wait_status "Error 1: error: x; error: y"  # both on the empty text's end
keys C-k C-q
expect_eq "a new file: exit code" "$(wait_exit)" 0
[ ! -e "$e2e_work/fresh.c" ] || fail "abandoning made the new file"

step "a report that cannot be read: a message, exit code 1"
start 25 "$vell" -e none.err bad.cpp
expect_eq "unreadable report: exit code" "$(wait_exit)" 1
screen | grep -qF "Unable to read error file none.err" || fail "no message for an unreadable report"
finish
