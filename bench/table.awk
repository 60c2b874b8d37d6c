# Prints a benchmark's figures as one Markdown table: each input line is a
# row's label and then one figure per editor, tab-separated, vell's first
# ("-" where an editor has none); `editors` names the columns, space-separated.
# A last column gives vell's figure as a ratio to the best (lowest) peer's.
# Usage: ... | awk -F '\t' -v editors="vell jstar vim nano" -f bench/table.awk
function ratio(v, best) {
  if (best == "" || v == "-") return "-"
  if (best + 0 == 0) return v + 0 == 0 ? "= (0)" : "best is 0"
  return sprintf("%.2f", v / best)
}
{ rows[NR] = $0; if (length($1) > width) width = length($1) }
END {
  n = split(editors, name, " ")
  line = sprintf("| %-" width "s |", "")
  rule = "|" sprintf("%" (width + 2) "s", "") "|"
  for (i = 1; i <= n; i++) { line = line sprintf(" %8s |", name[i]); rule = rule "----------|" }
  gsub(/ /, "-", rule)
  print line " vell / best peer |"
  print rule "------------------|"
  for (r = 1; r <= NR; r++) {
    split(rows[r], f, "\t")
    line = sprintf("| %-" width "s |", f[1])
    best = ""
    for (i = 1; i <= n; i++) {
      v = (i + 1) in f && f[i + 1] != "" ? f[i + 1] : "-"
      line = line sprintf(" %8s |", v)
      if (i > 1 && v != "-" && (best == "" || v + 0 < best + 0)) best = v
    }
    print line sprintf(" %-16s |", ratio(f[2] == "" ? "-" : f[2], best))
  }
}
