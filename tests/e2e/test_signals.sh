# vell asked to end from outside while the text has changes: a hangup, a
# termination, an interrupt or a quit signal writes the text as it stands
# (the cursor line's edits included) to NAME.save, byte for byte what ^K^D
# would have written, says where on standard error after the terminal is
# restored, and ends with exit code 1. An unchanged text writes nothing; a
# NAME.save that exists is kept (NAME.save.1); a directory that will not take
# the copy sends it to the home directory; other signals restore the
# terminal and end vell as they would have. Usage: bash test_signals.sh vell
# On the normal screen, where what vell leaves stays in place to be checked;
# test_alternate_screen.sh checks the alternate one.
export VELL_NO_ALTSCREEN=1
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
chmod 755 "$e2e_work"
original=$'first line\r\n\tsecond line\r\nthird\r\n'
printf '%s' "$original" >"$e2e_work/original.txt"

# edit: the keys of every case, ending inside the cursor line's edits (the
# last line typed is still in the line buffer).
edit() {
  wait_for "first line"
  keys End
  keys -l ' more'
  keys Down Down End
  keys -l 'typed'
  keys BSpace
  keys Up Home
  keys -l 'new   '
  wait_for "new   "
}

step "the reference: what ^K^D writes after the same keys"
printf '%s' "$original" >"$e2e_work/ref.txt"
start 25 "$vell" ref.txt
edit
keys C-k C-d
expect_eq "reference save: exit code" "$(wait_exit)" 0

for ending in TERM HUP INT QUIT; do
  step "SIG$ending with changes writes NAME.save"
  rm -f "$e2e_work"/notes.txt*
  printf '%s' "$original" >"$e2e_work/notes.txt"
  start 25 "$vell" notes.txt
  edit
  kill -s "$ending" "$(program_pid)"
  expect_eq "SIG$ending: exit code" "$(wait_exit)" 1
  expect_modes_restored "SIG$ending"
  cmp -s "$e2e_work/notes.txt.save" "$e2e_work/ref.txt" ||
    fail "SIG$ending: the copy is not what a save writes: $(od -c "$e2e_work/notes.txt.save" 2>&1 | head -4)"
  expect_eq "SIG$ending: the copy's mode" "$(stat -c %a "$e2e_work/notes.txt.save" 2>&1)" 600
  cmp -s "$e2e_work/notes.txt" "$e2e_work/original.txt" || fail "SIG$ending: the file itself changed"
  if [ "$ending" != HUP ]; then  # a hung-up terminal shows nothing
    wait_for "vell: ended by SIG$ending; the unsaved text is in"
    screen | tr -d '\n' | grep -qF "the unsaved text is in $e2e_work/notes.txt.save" ||
      fail "SIG$ending: the message does not name the copy"
  fi
  leftovers="$(find "$e2e_work" -name '*.vell-*')"
  expect_eq "SIG$ending: no temporary file" "$leftovers" ""
done

step "a terminal that goes away ends vell with its copy even where hangups are ignored"
rm -f "$e2e_work"/notes.txt*
printf '%s' "$original" >"$e2e_work/notes.txt"
start 25 sh -c 'trap "" HUP; exec "$0" notes.txt' "$vell"
edit
pid="$(program_pid)"
T kill-session -t e2e
until_true "vell to end after its terminal went away" sh -c "! kill -0 $pid 2>/dev/null"
cmp -s "$e2e_work/notes.txt.save" "$e2e_work/ref.txt" || fail "hung up: the copy is not what a save writes"

step "the copy never replaces an older one"
start 25 "$vell" notes.txt
edit
kill -s TERM "$(program_pid)"
expect_eq "a second copy: exit code" "$(wait_exit)" 1
cmp -s "$e2e_work/notes.txt.save.1" "$e2e_work/ref.txt" || fail "the second copy is not notes.txt.save.1"
cmp -s "$e2e_work/notes.txt.save" "$e2e_work/ref.txt" || fail "the first copy was changed"

step "an unchanged text writes nothing, and still ends with exit code 1"
rm -f "$e2e_work"/notes.txt.save*
start 25 "$vell" notes.txt
wait_for "first line"
kill -s TERM "$(program_pid)"
expect_eq "unchanged: exit code" "$(wait_exit)" 1
expect_modes_restored "unchanged"
[ -e "$e2e_work/notes.txt.save" ] && fail "unchanged: a copy was written"

step "^C is an editor key, not an interrupt: ^K^Q after it ends normally"
start 25 "$vell" notes.txt
wait_for "first line"
keys C-c
keys C-k C-q
expect_eq "^C then ^K^Q: exit code" "$(wait_exit)" 0

# Other signals: the terminal restored, the end as the signal makes it.
for ending in USR1 ALRM; do
  step "SIG$ending restores the terminal and ends as the signal makes it"
  start 25 "$vell" notes.txt
  edit
  kill -s "$ending" "$(program_pid)"
  expect_eq "SIG$ending: exit code" "$(wait_exit)" "$((128 + $(kill -l "$ending")))"
  expect_modes_restored "SIG$ending"
  screen | tail -n 1 | grep -q "^PROMPT>" || fail "SIG$ending: the prompt: $(screen | tail -n 1)"
done

step "a path with control characters: shown escaped on standard error, never raw"
odd=$'odd\e]0;owned\a'
mkdir -p "$e2e_work/$odd"
printf '%s' "$original" >"$e2e_work/$odd/notes.txt"
# (A script names the path: tmux would take its bytes for a command line.)
cat >"$e2e_work/odd.sh" <<ODD
#!/bin/sh
cd "\$(printf 'odd\\033]0;owned\\007')" && exec "$vell" notes.txt 2>"$e2e_work/odd.err"
ODD
start 25 sh "$e2e_work/odd.sh"
edit
kill -s TERM "$(program_pid)"
expect_eq "odd path: exit code" "$(wait_exit)" 1
grep -qF 'odd\e]0;owned\x07/notes.txt.save' "$e2e_work/odd.err" || fail "odd path: not escaped: $(od -c "$e2e_work/odd.err" | head -5)"
if grep -q $'\e' "$e2e_work/odd.err"; then fail "odd path: a raw ESC on standard error"; fi

# A directory that will not take the copy: it goes to the home directory.
# Run as an unprivileged user, for whom directory permissions count.
step "a directory that will not take the copy: it goes to the home directory"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
  mkdir -p "$e2e_work/locked" "$e2e_work/home"
  printf '%s' "$original" >"$e2e_work/locked/notes.txt"
  chmod 666 "$e2e_work/locked/notes.txt"
  chmod 555 "$e2e_work/locked"
  chown 65534:65534 "$e2e_work/home"
  as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
  e2e_env="HOME=$e2e_work/home" start 25 $as_nobody "$vell" "$e2e_work/locked/notes.txt"
  edit
  kill -s TERM "$(program_pid)"
  expect_eq "read-only directory: exit code" "$(wait_exit)" 1
  cmp -s "$e2e_work/home/notes.txt.save" "$e2e_work/ref.txt" ||
    fail "read-only directory: no copy in the home directory: $(ls -la "$e2e_work/home")"
  expect_eq "read-only directory: the copy's owner" "$(stat -c %u "$e2e_work/home/notes.txt.save" 2>&1)" 65534

  # ^K^D there writes the file in place (the directory takes no new file).
  inode="$(stat -c %i "$e2e_work/locked/notes.txt")"
  e2e_env="HOME=$e2e_work/home" start 25 $as_nobody "$vell" "$e2e_work/locked/notes.txt"
  edit
  keys C-k C-d
  expect_eq "read-only directory, ^K^D: exit code" "$(wait_exit)" 0
  cmp -s "$e2e_work/locked/notes.txt" "$e2e_work/ref.txt" || fail "read-only directory: ^K^D did not save"
  expect_eq "read-only directory: written in place" "$(stat -c %i "$e2e_work/locked/notes.txt")" "$inode"
  chmod 755 "$e2e_work/locked"
else
  echo "SKIP: the read-only directory cases need root and setpriv"
fi

finish
