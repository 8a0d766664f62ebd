#!/usr/bin/env bash
# Builds kestrel_<version>_amd64.deb from the build folder and checks it.
# usage: check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb="$work/out/kestrel_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/out" >&2; echo "FAIL: $deb was not built" >&2; exit 1; }

# The file list: every part in its place, nothing copied from font packages,
# the toolkit library in the private folder and not in the public one.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for path in /usr/bin/kestrel /usr/bin/kestrelctl \
    /usr/lib/kestrel/libtaviui.so.0 /usr/lib/kestrel/libtaviui.so.${version} \
    /usr/share/kestrel/config.xml /usr/share/kestrel/layouts/ /usr/share/kestrel/language/ \
    /usr/share/kestrel/skins/theme1/main_bkg.png /usr/share/kestrel/kwin/kestrel-focus.js \
    /usr/share/gnome-shell/extensions/kestrel-focus@kestrel.org/metadata.json \
    /usr/share/gnome-shell/extensions/kestrel-focus@kestrel.org/extension.js \
    /usr/lib/udev/rules.d/70-kestrel.rules \
    /usr/share/applications/org.kestrel.Kestrel.desktop \
    /usr/share/metainfo/org.kestrel.Kestrel.metainfo.xml \
    /usr/share/icons/hicolor/16x16/apps/kestrel.png /usr/share/icons/hicolor/48x48/apps/kestrel.png \
    /usr/share/icons/hicolor/256x256/apps/kestrel.png \
    /usr/share/man/man1/kestrel.1.gz /usr/share/man/man1/kestrelctl.1.gz \
    /usr/share/bash-completion/completions/kestrelctl \
    /usr/share/doc/kestrel/copyright; do
  grep -qxF "$path" "$work/files" || fail "the package lacks $path"
done
if grep -Ei '\.(otf|ttf|ttc)$' "$work/files"; then fail "the package carries font files"; fi
if grep -E '^/usr/lib/[^/]*\.so|^/usr/lib/x86_64-linux-gnu/' "$work/files"; then
  fail "a library lies in a public library folder"
fi
if grep -E '/test_|/taviui-gallery|/kestrel-skin-builder|/kestrel-udev-rules$' "$work/files"; then
  fail "the package carries build or test programs"
fi

depends=$(dpkg-deb -f "$deb" Depends)
# libcurl is loaded by name when a download starts: no library links it,
# so only this line keeps it installed.
for needed in fonts-open-sans fonts-noto-cjk libcurl4; do
  [[ $depends == *"$needed"* ]] || fail "Depends does not name $needed: $depends"
done
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
grep -qx './postinst' <<<"$control" || fail "no postinst (the udev rule is not reloaded)"

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log" >&2
  fail "lintian reports errors"
}
grep -E '^E: ' "$work/lintian.log" && fail "lintian errors"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.kestrel.Kestrel.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kestrel.Kestrel.metainfo.xml" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "appstreamcli validate"
}
published="$build/generated/packaging/published/org.kestrel.Kestrel.metainfo.xml"
grep -q '<screenshot type="default">' "$published" || fail "the published metainfo has no screenshot"
appstreamcli validate --no-net "$published" >"$work/appstream-published.log" 2>&1 || {
  cat "$work/appstream-published.log" >&2
  fail "appstreamcli validate (with home page and screenshot)"
}

# The unpacked programs run from the temporary root: no display, and the
# build folder's library out of reach (the run path must find the private one).
runpath=$(readelf -d "$root/usr/bin/kestrel" | grep -E 'RUNPATH|RPATH' || true)
[[ $runpath == *'$ORIGIN/../lib/kestrel'* ]] || fail "kestrel's run path is '$runpath'"
found=$(env -u LD_LIBRARY_PATH ldd "$root/usr/bin/kestrel" | awk '/libtaviui/ {print $3}')
[ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$root/usr/lib/kestrel/libtaviui.so.0")" ] || fail "kestrel loads libtaviui from '$found'"
for program in kestrel kestrelctl; do
  out=$(env -u DISPLAY -u LD_LIBRARY_PATH HOME="$work/home" "$root/usr/bin/$program" --version 2>&1) ||
    fail "$program --version exits with $?: $out"
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures packaging check(s) failed" >&2
  exit 1
fi
echo "kestrel_${version}_amd64.deb: file list, lintian, desktop entry, metainfo and --version checked"
