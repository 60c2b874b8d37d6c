# A manual page passes man's own checks: formatted with warnings on, it
# gives no warning. Usage: bash check_manpage.sh PAGE.1
set -euo pipefail
page="$1"
if ! command -v man >/dev/null 2>&1; then
  echo "SKIP: man is not installed (scripts/setup installs it)"
  exit 0
fi
warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" || { echo "FAIL: man failed on $page"; exit 1; }
if [ -n "$warnings" ]; then
  echo "FAIL: $page:"
  echo "$warnings"
  exit 1
fi
echo "$page: no warnings"
