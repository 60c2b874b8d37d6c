# Nothing holds the editor for ever: ^K^R of a FIFO whose writer stays
# silent, a printer file that is a FIFO nobody reads, a print spooler that
# never ends; after each the editor still takes keys, and SIGTERM still
# brings the emergency copy (the text as ^K^D would write it) and exit 1.
# Usage: bash test_waits.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
original=$'first line\r\nsecond\r\n'

# edit_and_end NAME: types, sends SIGTERM, checks the copy and the exit.
edit_and_end() {
  wait_row 2 "Line 1 +Col 1 "  # (an Esc just before would make Alt of the next letter)
  keys -l 'typed '
  wait_for "typed first line"
  kill -s TERM "$(program_pid)"
  expect_eq "$1: exit code" "$(wait_exit)" 1
  expect_eq "$1: the copy" "$(cat "$e2e_work/notes.txt.save" 2>&1)" "$(printf 'typed first line\r\nsecond\r\n\032')"
  rm -f "$e2e_work/notes.txt.save"
}

step "^K^R of a FIFO whose writer stays silent"
mkfifo "$e2e_work/pipe.txt"
# (Opened for reading and writing, which does not wait for a reader, and
# holding none of the test's output, which would wait for it.)
sleep 60 1<>"$e2e_work/pipe.txt" 2>/dev/null &
writer=$!
printf '%s' "$original" >"$e2e_work/notes.txt"
start 25 "$vell" notes.txt
wait_for "first line"
keys C-k C-r "pipe" Enter
wait_for "File C:"
shows "PIPE.TXT not found" || fail "FIFO: no refusal"
keys Escape  # the message; the prompt asks again
wait_for "Read block from file: pipe"
keys C-u
wait_for "INTERRUPTED"
keys Escape
edit_and_end "FIFO"
kill "$writer" 2>/dev/null || true

step "VELL_PRINTER naming a FIFO nobody reads"
mkfifo "$e2e_work/printer"
e2e_env="VELL_PRINTER=$e2e_work/printer" start 25 "$vell" notes.txt
wait_for "first line"
keys C-k C-p
wait_for "Unable to print"
keys Escape
edit_and_end "printer FIFO"

step "a print spooler that never ends"
mkdir -p "$e2e_work/bin"
printf '#!/bin/sh\ncat >/dev/null\nexec sleep 60\n' >"$e2e_work/bin/lp"
chmod +x "$e2e_work/bin/lp"
e2e_env="PATH=$e2e_work/bin:/usr/bin:/bin" start 25 "$vell" notes.txt
wait_for "first line"
keys C-k C-p
edit_and_end "spooler"  # back to editing once the job is handed over
pkill -f "$e2e_work/bin/lp" 2>/dev/null || true

finish
