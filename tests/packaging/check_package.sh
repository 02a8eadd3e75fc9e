#!/usr/bin/env bash
# Makes the .deb with CPack from a finished build and checks it as a user's
# system would see it: the files in their standard places, the dependencies
# derived from the shared libraries, a valid desktop entry and AppStream file.
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: '$tool' is not installed, so the package is not built here (scripts/setup.sh installs it)"
    exit 77
  fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack did not make the package"; }
deb=$(ls "$out"/kaidan_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no kaidan_*.deb in $(ls "$out")"
echo "package: $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kaidan \
         ./usr/lib/kaidan/libkaidan_tools.so \
         ./usr/share/applications/cn.yanxi.kaidan.desktop \
         ./usr/share/metainfo/cn.yanxi.kaidan.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/kaidan.svg \
         ./usr/share/icons/hicolor/48x48/apps/kaidan.png \
         ./usr/share/icons/hicolor/256x256/apps/kaidan.png; do
  grep -q " $f\$" <<<"$contents" || fail "$f is missing from the package"
done
# Nothing of the build tree or the tests goes into the package.
if grep -Eq 'tst_|\.a$|/include/' <<<"$contents"; then fail "build leftovers in the package"; fi

info=$(dpkg-deb -I "$deb")
grep -q '^ Package: kaidan$' <<<"$info" || fail "package name is not kaidan"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6core6 libqt6widgets6 libqt6charts6 libqt6printsupport6 libxlsxwriter4 libsqlite3-0 libsodium23 libqt6sql6-sqlite fonts-wqy-microhei; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep"
done

mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out/root/usr/share/applications/cn.yanxi.kaidan.desktop" || fail "desktop entry is not valid"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/cn.yanxi.kaidan.metainfo.xml" || fail "metainfo is not valid"
echo "package checked"
