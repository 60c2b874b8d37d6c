# vell-install on a copy of the built vell, which then runs in a terminal
# (tmux): the new keys work and the old ones no longer do; new word
# delimiters change where Ctrl+Right stops; a refused change leaves the
# program as it was. Usage: bash test_install.sh path/to/vell (vell-install
# is taken from beside it).
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
installer="$(dirname "$vell")/vell-install"
[ -x "$installer" ] || { echo "FAIL: no vell-install beside $vell"; exit 1; }
patched="$e2e_work/vell-patched"
cp "$vell" "$patched"

step "keys: ^K X (typed as ^K x) saves and leaves instead of ^K^D; F2 goes to the end of the line instead of End"
"$installer" "$patched" --bind EndEdit secondary '^Kx' --bind LineEnd primary '<F2>' >"$e2e_work/out" 2>&1 ||
  fail "binding: $(cat "$e2e_work/out")"
grep -qxF "EndEdit (50) secondary: ^K^D -> ^K^X" "$e2e_work/out" || fail "the change shown: $(cat "$e2e_work/out")"
[ -x "$patched" ] || fail "the patched program is no longer executable"

printf 'hello world\r\nsecond line\r\n' >"$e2e_work/notes.txt"
start 25 "$patched" notes.txt
wait_for "hello world"
# The hint row names the keys as bound.
until_true "the hint row to name ^K^X" row_has 25 " ^K^X saves file, ^K^Q abandons, <F10> resizes window"
keys F2
keys -l '!'
wait_for "hello world!"
keys C-k C-d   # the old key: nothing happens
keys -l '?'
wait_for "hello world!?"
keys Home End  # End is bound to nothing now
keys -l '#'
wait_for "#hello world!?"
keys C-k x
expect_eq "^K x: exit code" "$(wait_exit)" 0
printf '#hello world!?\r\nsecond line\r\n\032' >"$e2e_work/expected"
cmp -s "$e2e_work/notes.txt" "$e2e_work/expected" || fail "saved by ^K x: $(od -c "$e2e_work/notes.txt" | head -3)"

step "delimiters: with the built-in list Ctrl+Right stops after the dot; with \"_\" alone after the underscore"
printf 'foo_bar.baz qux\r\n' >"$e2e_work/words.txt"
start 25 "$vell" words.txt
wait_for "foo_bar.baz qux"
keys C-Right
keys -l '#'
wait_for "foo_bar.#baz qux"
keys C-k C-q
wait_for "File modified. Save it? (Y/N)"
keys n
expect_eq "the built vell: exit code" "$(wait_exit)" 0

"$installer" "$patched" --delimiters '_' >"$e2e_work/out" 2>&1 || fail "delimiters: $(cat "$e2e_work/out")"
start 25 "$patched" words.txt
wait_for "foo_bar.baz qux"
keys C-Right
keys -l '#'
wait_for "foo_#bar.baz qux"
keys C-Right
keys -l '@'
wait_for "foo_#bar.baz @qux"
keys C-k x
expect_eq "new delimiters: exit code" "$(wait_exit)" 0
printf 'foo_#bar.baz @qux\r\n\032' >"$e2e_work/expected"
cmp -s "$e2e_work/words.txt" "$e2e_work/expected" || fail "word motion: $(od -c "$e2e_work/words.txt" | head -3)"

step "a refused change: exit code 2, the program untouched"
cp "$patched" "$e2e_work/before"
code=0
"$installer" "$patched" --unbind EndEdit secondary >"$e2e_work/out" 2>&1 || code=$?
expect_eq "unbinding the last key of EndEdit: exit code" "$code" 2
grep -qF "no way to save and leave" "$e2e_work/out" || fail "the refusal: $(cat "$e2e_work/out")"
cmp -s "$patched" "$e2e_work/before" || fail "a refused change wrote the program"

step "two runs at once: both changes land, one after the other"
# 20 rounds, or as many as fit in 30 s where the machine is slow (a run
# takes a fifth of a second under the sanitizers, more on a loaded machine),
# at least two.
rounds="${E2E_INSTALL_ROUNDS:-20}"
began=$SECONDS
for ((i = 0; i < rounds && (i < 2 || SECONDS - began < 30); i++)); do
  "$installer" "$patched" --reset >/dev/null 2>&1 || fail "round $i: --reset failed"
  "$installer" "$patched" --bind LineEnd primary '<F2>' >"$e2e_work/one" 2>&1 & first=$!
  "$installer" "$patched" --bind LineBegin primary '<F3>' >"$e2e_work/two" 2>&1 & second=$!
  code1=0 code2=0
  wait "$first" || code1=$?
  wait "$second" || code2=$?
  expect_eq "round $i: exit codes" "$code1/$code2" "0/0"
  listing="$("$installer" "$patched" --list)"
  grep -qE "LineEnd +<F2>" <<<"$listing" && grep -qE "LineBegin +<F3>" <<<"$listing" ||
    fail "round $i: a change was lost: $(grep -E "Line(End|Begin)" <<<"$listing")"
done

step "back to the defaults: the very bytes that were built"
"$installer" "$patched" --reset >/dev/null 2>&1 || fail "--reset failed"
cmp -s "$patched" "$vell" || fail "--reset did not give back the built program"

finish
