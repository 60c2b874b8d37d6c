# ^K^P in a terminal, with a spooler that takes its time: the status row
# reads "Printing" while the spooler has the job, and the status line comes
# back when it is done; the spooler gets the text's bytes unchanged.
# Usage: bash test_print.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"

step "a spooler that holds the job until it is let go"
mkdir "$e2e_work/bin"
cat >"$e2e_work/bin/lp" <<'SPOOLER'
#!/bin/sh
cat >"$SPOOL_DIR/job.part" && mv "$SPOOL_DIR/job.part" "$SPOOL_DIR/job"
n=0  # let go at the latest after a minute, so that no spooler outlives a failed test
until [ -e "$SPOOL_DIR/go" ] || [ "$n" -ge 1200 ]; do sleep 0.05; n=$((n + 1)); done
SPOOLER
chmod +x "$e2e_work/bin/lp"
printf 'one\r\n\ttwo\r\n' >"$e2e_work/p.txt"

status_row() { row 2 | cut -c4- | sed 's/ *│$//'; }  # without the frame's edge
status_is() { [ "$(status_row)" = "$1" ]; }
status_has() { status_row | grep -qF -- "$1"; }

step "^K^P: \"Printing\" while the spooler runs, the status line after it"
e2e_env="PATH=$e2e_work/bin:/usr/bin:/bin SPOOL_DIR=$e2e_work"
start 25 "$vell" p.txt
until_true "the status line" status_has "Line 1"
keys C-k C-p
until_true "the spooler to have the job" test -e "$e2e_work/job"
until_true "the status row to read \"Printing\"" status_is "Printing"
touch "$e2e_work/go"
until_true "the status line after the print" status_has "Line 1"
expect_eq "the printed bytes" "$(od -An -c "$e2e_work/job" | tr -s ' ')" \
  "$(printf 'one\r\n\ttwo\r\n\r' | od -An -c | tr -s ' ')"
keys C-k C-q
expect_eq "^K^Q: exit code" "$(wait_exit)" 0
finish
