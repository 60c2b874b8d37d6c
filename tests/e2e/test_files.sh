# Linux files in a real terminal (tmux): a shell script with LF lines edited
# and saved still runs, with no CR and no ^Z; a file named without an
# extension (Makefile) is the one opened; git takes vell as its editor and
# the commit message comes through byte for byte; UTF-8 text shows as its
# characters, Find finds them and typed ones are written as UTF-8; a file
# the user may read but not write opens for viewing, one he may not read is
# refused as unreadable. Usage: bash test_files.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"

hint_has() { row_has 25 "$1"; }

step "a shell script with LF lines: a line added, saved, still runs"
printf '#!/bin/sh\necho one\n' >"$e2e_work/run.me"
start 25 "$vell" run.me
wait_for "echo one"
keys C-q C-c "echo two"
wait_for "echo two"
keys C-k C-d
expect_eq "the script: exit code" "$(wait_exit)" 0
printf '#!/bin/sh\necho one\necho two' >"$e2e_work/expected"
cmp -s "$e2e_work/run.me" "$e2e_work/expected" || fail "the script on disk: $(od -c "$e2e_work/run.me" | head -5)"
expect_eq "the script runs" "$(sh "$e2e_work/run.me" | tr '\n' ' ')" "one two "

step "vell Makefile opens the Makefile"
mkdir "$e2e_work/make"
printf 'all:\n\techo made\n' >"$e2e_work/make/Makefile"
cp "$e2e_work/make/Makefile" "$e2e_work/make.before"
start 25 sh -c "cd make && exec \"$vell\" Makefile"
wait_for "echo made"
keys C-k C-d
expect_eq "Makefile: exit code" "$(wait_exit)" 0
cmp -s "$e2e_work/make/Makefile" "$e2e_work/make.before" || fail "the Makefile changed: $(od -c "$e2e_work/make/Makefile")"
expect_eq "Makefile: the files" "$(ls "$e2e_work/make")" "Makefile"

step "git commit with vell as its editor"
if command -v git >/dev/null 2>&1; then
  repo="$e2e_work/repo"
  git init -q "$repo"
  echo content >"$repo/file"
  git -C "$repo" add file
  start 25 sh -c "cd repo && GIT_EDITOR=\"$vell\" git -c user.name=Tester -c user.email=t@example.org commit -q"
  wait_for "# Please enter the commit message"
  keys "Add a file"
  wait_for "Add a file"
  keys C-k C-d
  expect_eq "git commit: exit code" "$(wait_exit)" 0
  expect_eq "the commit's message" "$(git -C "$repo" log -1 --format=%B | od -An -c | tr -s ' ')" \
    "$(printf 'Add a file\n\n' | od -An -c | tr -s ' ')"
else
  echo "SKIP: git is not installed"
fi

step "UTF-8 text: shown as its characters, found, and typed as UTF-8"
printf 'Caf\303\251 \303\274ber \342\224\200\n' >"$e2e_work/utf8.txt"
start 25 "$vell" utf8.txt
wait_for "Café über ─"
keys C-q C-f "über" Enter Enter
wait_row 2 "Line 1 +Col 10 "  # just after the match
keys "é" C-k C-d
expect_eq "UTF-8: exit code" "$(wait_exit)" 0
printf 'Caf\303\251 \303\274ber\303\251 \342\224\200\n' >"$e2e_work/expected"
cmp -s "$e2e_work/utf8.txt" "$e2e_work/expected" || fail "the UTF-8 file: $(od -c "$e2e_work/utf8.txt")"

if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
  as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
  chmod 755 "$e2e_work"
  step "a file that may be read but not written opens for viewing"
  printf 'look only\n' >"$e2e_work/ro.txt"
  chmod 644 "$e2e_work/ro.txt"
  start 25 $as_nobody "$vell" ro.txt
  wait_for "Read-only file"
  wait_for "look only"
  keys C-k C-d
  until_true "the save to be refused" hint_has "Read-only file, not saved:"
  keys Escape C-k C-q
  expect_eq "read-only: exit code" "$(wait_exit)" 1
  expect_eq "read-only: the file" "$(cat "$e2e_work/ro.txt")" "look only"

  step "a file that may not be read is refused as unreadable"
  printf 'secret\n' >"$e2e_work/secret.txt"
  chmod 600 "$e2e_work/secret.txt"
  start 25 $as_nobody "$vell" secret.txt
  expect_eq "unreadable: exit code" "$(wait_exit)" 1
  shows "Unable to read file C:" || fail "no message for an unreadable file"
else
  echo "SKIP: the permission cases need root and setpriv"
fi

finish
