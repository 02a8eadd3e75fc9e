#!/usr/bin/env bash
# The program must start without the plugin's libraries, and the plugin must
# find in the program (or in its own libraries) everything it does not hold,
# or the first statistics window of a run fails where no test opened it.
set -euo pipefail
exe=$1
plugin=$2
fail() { echo "FAIL: $*"; exit 1; }

needed=$(readelf -d "$exe" | awk '/NEEDED/ {print $NF}')
for lib in Qt6Charts Qt6PrintSupport Qt6Svg Qt6OpenGL xlsxwriter minizip freexl gsf zint; do
  if grep -qi "$lib" <<<"$needed"; then
    fail "the program itself links $(grep -i "$lib" <<<"$needed" | tr -d '[]')"
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
nm -D --defined-only "$exe" | awk '{print $3}' | sed 's/@.*//' >"$tmp/have"
for lib in $(ldd "$plugin" | awk '/=>/ {print $3}'); do
  nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' >>"$tmp/have"
done
sort -u -o "$tmp/have" "$tmp/have"
nm -D --undefined-only "$plugin" | awk '{print $2}' | sed 's/@.*//' | grep -v '^_ITM_\|^__gmon_start__$' |
  sort -u >"$tmp/want"
missing=$(comm -23 "$tmp/want" "$tmp/have")
if [ -n "$missing" ]; then
  fail "the plugin needs what neither the program nor its libraries define:
$(c++filt <<<"$missing" | head -20)"
fi
echo "plugin and program fit: $(wc -l <"$tmp/want") symbols bound"
