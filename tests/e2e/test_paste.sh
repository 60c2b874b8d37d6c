# A paste in a real terminal (tmux's bracketed paste): tab-indented C goes
# in byte for byte with Insert and Indent on and in Overwrite mode, keys in
# it (^K^D, ^Y) are characters, and typing after it is typing again.
# Usage: bash test_paste.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"

code=$'int main(void) {\n\tif (1) {\n\t\treturn 0;\n\t}\n}\n'

for mode in insert overwrite; do
  step "tab-indented C pasted in $mode mode"
  : >"$e2e_work/paste.c"
  e2e_env="VELL_NEW_FILES=unix" start 25 "$vell" paste.c
  wait_row 2 "Line 1 +Col 1 +Insert Indent"
  [ "$mode" = overwrite ] && keys C-v && wait_row 2 "Col 1 +Indent"
  T set-buffer -- "$code"
  T paste-buffer -p -t e2e
  wait_row 2 "Line 6 +Col 1 "
  keys C-k C-d
  expect_eq "$mode: exit code" "$(wait_exit)" 0
  printf '%s' "$code" >"$e2e_work/expected"
  cmp -s "$e2e_work/paste.c" "$e2e_work/expected" || fail "$mode: the file: $(od -c "$e2e_work/paste.c" | head -8)"
done

step "keys in a paste are characters"
printf 'keep\n' >"$e2e_work/keys.txt"
start 25 "$vell" keys.txt
wait_for "keep"
T set-buffer -- $'a\x0bd\x19b'
T paste-buffer -p -t e2e
wait_row 2 "Col 6 "
keys "!" C-k C-d
expect_eq "keys: exit code" "$(wait_exit)" 0
expect_eq "keys: the file" "$(od -An -c "$e2e_work/keys.txt" | tr -s ' ')" "$(printf 'a\vd\031b!keep\n' | od -An -c | tr -s ' ')"

finish
