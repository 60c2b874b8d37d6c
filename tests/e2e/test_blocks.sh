# Blocks in a real terminal (tmux): a block marked with the keys shows
# highlighted, in the cursor row as in the other rows, in colour and with
# NO_COLOR; copied to the end of the text and saved, the file on disk holds
# the copy byte for byte. Usage: bash test_blocks.sh path/to/vell
source "$(dirname "$0")/lib.sh"
vell="$(realpath "$1")"
esc=$'\e'

# attribute_of ROW TEXT: the terminal attribute that TEXT on screen row ROW
# (1-based) is drawn in, as "fg=N bg=N bold=N" (SGR numbers; 39 and 49 are
# the defaults), following every attribute escape of the screen up to it.
attribute_of() {
  screen_escapes | awk -v row="$1" -v text="$2" '
    function apply(seq,   n, i, p, parts) {
      seq = substr(seq, 3, length(seq) - 3)
      if (seq == "") seq = "0"
      n = split(seq, parts, ";")
      for (i = 1; i <= n; i++) {
        p = parts[i] + 0
        if (p == 0) { fg = 39; bg = 49; bold = 0 }
        else if (p == 1) bold = 1
        else if (p == 22) bold = 0
        else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39) fg = p
        else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107) || p == 49) bg = p
      }
    }
    function scan(s) {
      while (match(s, /\033\[[0-9;]*m/)) {
        apply(substr(s, RSTART, RLENGTH))
        s = substr(s, RSTART + RLENGTH)
      }
    }
    BEGIN { fg = 39; bg = 49; bold = 0 }
    NR < row { scan($0) }
    NR == row {
      at = index($0, text)
      if (at == 0) { print "missing"; exit }
      scan(substr($0, 1, at - 1))
      print "fg=" fg " bg=" bg " bold=" bold
      exit
    }'
}

# wait_attribute ROW TEXT ATTRIBUTE: until TEXT on row ROW is drawn so (the
# terminal may show a screen update in parts).
attribute_is() { [ "$(attribute_of "$1" "$2")" = "$3" ]; }
wait_attribute() { until_true "row $1 to show '$2' in $3" attribute_is "$1" "$2" "$3"; }

printf 'alpha beta gamma\r\nsecond line\r\nthird line\r\n' >"$e2e_work/blocks.txt"

step "a block in colour: marked, copied to the end of the text, saved"
# Normal text white on blue, the block bright white on black: mark from the
# b of beta (F7) to column 6 of the third line (^K^K, the cursor row); copy
# to the end of the text; save.
normal="fg=37 bg=44 bold=0" block="fg=97 bg=40 bold=0"
start 25 "$vell" blocks.txt
wait_for "alpha beta gamma"
keys Right Right Right Right Right Right F7 Down Down C-k C-k
wait_attribute 3 "beta gamma" "$block"
wait_attribute 3 "alpha" "$normal"
wait_attribute 4 "second line" "$block"
wait_attribute 5 "third " "$block"  # the cursor row
wait_attribute 5 "line" "$normal"
keys C-NPage C-k C-c
wait_row 8 "^│third +│$"
wait_attribute 6 "beta gamma" "$block"  # the cursor row: the copy is the block
wait_attribute 7 "second line" "$block"
wait_attribute 8 "third " "$block"
wait_attribute 3 "beta gamma" "$normal"
wait_attribute 5 "third " "$normal"
keys C-k C-d
expect_eq "saved: exit code" "$(wait_exit)" 0
printf 'alpha beta gamma\r\nsecond line\r\nthird line\r\nbeta gamma\r\nsecond line\r\nthird \032' >"$e2e_work/expected"
cmp -s "$e2e_work/blocks.txt" "$e2e_work/expected" ||
  fail "the saved file: $(od -c "$e2e_work/blocks.txt" | head -6)"

step "without colour: the block is bold, nothing else is, no colour codes"
printf 'alpha beta gamma\r\nsecond line\r\nthird line\r\n' >"$e2e_work/blocks.txt"
normal="fg=39 bg=49 bold=0" block="fg=39 bg=49 bold=1"
e2e_env="NO_COLOR=1" start 25 "$vell" blocks.txt
wait_for "alpha beta gamma"
keys Right Right Right Right Right Right F7 Down Down C-k C-k
wait_attribute 3 "beta gamma" "$block"
wait_attribute 3 "alpha" "$normal"
wait_attribute 4 "second line" "$block"
wait_attribute 5 "third " "$block"
wait_attribute 5 "line" "$normal"
if screen_escapes | grep -qE "${esc}\\[([0-9]*;)*(3[0-7]|4[0-7]|9[0-7]|10[0-7])m"; then
  fail "NO_COLOR: colour codes were sent"
fi
keys C-k C-q  # marking is no change: no question
expect_eq "NO_COLOR: exit code" "$(wait_exit)" 0

finish
