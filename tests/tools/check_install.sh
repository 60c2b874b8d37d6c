# cmake --install puts both programs and their manual pages under the
# prefix, and the installed vell-install finds and reads the installed vell
# on PATH. Usage: bash check_install.sh CMAKE BUILD_DIR
set -euo pipefail
cmake="$1"
build="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for program in vell vell-install; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
for page in vell vell-install; do
  [ -s "$prefix/share/man/man1/$page.1" ] || fail "share/man/man1/$page.1 is not installed"
done

listing="$(PATH="$prefix/bin" "$prefix/bin/vell-install" --list)" || fail "vell-install --list on PATH failed"
[ "$(printf '%s\n' "$listing" | head -n 1)" = "$prefix/bin/vell" ] || fail "the vell on PATH: $(printf '%s\n' "$listing" | head -n 1)"
printf '%s\n' "$listing" | grep -qxF " 50  EndEdit           none           ^K^D" || fail "the listing: $listing"

if command -v man >/dev/null 2>&1; then
  MANPATH="$prefix/share/man" MANWIDTH=80 man vell-install 2>/dev/null | grep -q "change the key bindings" ||
    fail "man finds no vell-install page under the prefix"
fi
[ "$failures" -eq 0 ] || exit 1
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
