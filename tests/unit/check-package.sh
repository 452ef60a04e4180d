#!/usr/bin/env bash
# check-package.sh desktop-files|install|packages BUILD_DIR SOURCE_DIR
set -euo pipefail
part=$1 build=$2 source=$3
app_id=org.labdesk.Labdesk
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
entries=("$build/desktop/$app_id.desktop" "$build/desktop/$app_id.Maximized.desktop")

# The course folder's files, relative, sorted: what every installed form must hold.
course_files() { (cd "$source/course" && find . -type f | sed 's|^\./||' | sort); }

# An executable without debug information or symbol table.
expect_stripped() {
  file -b "$1" | grep -q ', stripped' || fail "$1 is not stripped: $(file -b "$1")"
  ! readelf -S "$1" | grep -q '\.debug_info' || fail "$1 keeps debug information"
}

case $part in
desktop-files)
  desktop-file-validate "${entries[@]}"
  appstreamcli validate --no-net "$build/desktop/$app_id.metainfo.xml"
  for e in "${entries[@]}"; do
    grep -qx "StartupWMClass=labdesk" "$e" || fail "$e: StartupWMClass is not the WM_CLASS"
    grep -qx "Icon=$app_id" "$e" || fail "$e: Icon is not the installed icon's name"
  done
  grep -qx "Exec=env LABDESK_SHOW=maximized /opt/labdesk/labdesk" "${entries[1]}" \
    || fail "the maximised entry does not pass the show request"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$build/desktop/$app_id.metainfo.xml" || fail "the metainfo launches another entry"
  ;;

install)
  DESTDIR="$scratch/root" cmake --install "$build" --prefix /srv/course >/dev/null
  # Nothing outside the prefix.
  outside=$(cd "$scratch/root" && find . -mindepth 1 -not -path './srv' -not -path './srv/course' \
            -not -path './srv/course/*')
  [ -z "$outside" ] || fail "installed outside the prefix: $outside"
  folder="$scratch/root/srv/course"
  expect_stripped "$folder/labdesk"
  expect_stripped "$folder/labdesk-check"
  [ -x "$folder/labdesk" ] || fail "the installed program is not executable"
  [ -x "$folder/labdesk-check" ] || fail "the installed course checker is not executable"
  diff <(course_files) <(cd "$folder" && find . -type f ! -name labdesk ! -name labdesk-check \
                         | sed 's|^\./||' | sort) \
    || fail "the installed folder differs from the course"
  # The folder is portable: moved elsewhere, the program still finds its course (it has
  # no path of the build or the prefix in it).
  ! grep -q "$build" "$folder/labdesk" || fail "the program names the build folder"
  ;;

packages)
  (cd "$build" && cpack -B "$scratch/out" >"$scratch/cpack.log" 2>&1) \
    || { cat "$scratch/cpack.log"; fail "cpack failed"; }
  tgz=$(ls "$scratch"/out/labdesk-*-Linux.tar.gz)
  deb=$(ls "$scratch"/out/labdesk_*.deb)

  mkdir "$scratch/tgz"
  tar xzf "$tgz" -C "$scratch/tgz"
  top=$(ls "$scratch/tgz")
  [ "$(echo "$top" | wc -l)" = 1 ] || fail "the archive has more than one top folder: $top"
  expect_stripped "$scratch/tgz/$top/labdesk"
  expect_stripped "$scratch/tgz/$top/labdesk-check"
  diff <(course_files) <(cd "$scratch/tgz/$top" && find . -type f ! -name labdesk ! -name labdesk-check \
                         | sed 's|^\./||' | sort) || fail "the archive's folder differs from the course"

  depends=$(dpkg-deb -f "$deb" Depends)
  for p in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libjpeg62-turbo \
           fonts-liberation fonts-urw-base35; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$p\b" || fail "the .deb does not depend on $p: $depends"
  done
  dpkg-deb -x "$deb" "$scratch/deb"
  (cd "$scratch/deb" && find . -type f | sed 's|^\./||' | sort) >"$scratch/deb.files"
  ! grep -v -e '^opt/labdesk/' -e '^usr/share/' "$scratch/deb.files" \
    || fail "the .deb installs outside /opt/labdesk and /usr/share"
  expect_stripped "$scratch/deb/opt/labdesk/labdesk"
  diff <(course_files) <(sed -n 's|^opt/labdesk/||p' "$scratch/deb.files" \
                         | grep -vx -e labdesk -e labdesk-check) \
    || fail "the .deb's course folder differs from the course"
  for f in "usr/share/applications/$app_id.desktop" "usr/share/applications/$app_id.Maximized.desktop" \
           "usr/share/metainfo/$app_id.metainfo.xml" \
           "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
           "opt/labdesk/labdesk-check" "usr/share/man/man1/labdesk-check.1"; do
    grep -qx "$f" "$scratch/deb.files" || fail "the .deb lacks $f"
  done
  for size in 32 48 64 128 256; do
    png="$scratch/deb/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
    [ -f "$png" ] || fail "the .deb lacks the $size-pixel icon"
    file -b "$png" | grep -q "$size x $size" || fail "$png is not $size x $size: $(file -b "$png")"
  done
  # The menu entry starts what the package installed.
  exec_line=$(grep '^Exec=' "$scratch/deb/usr/share/applications/$app_id.desktop")
  [ -x "$scratch/deb/${exec_line#Exec=/}" ] || fail "$exec_line is not the packaged program"
  ;;
*)
  fail "unknown part $part"
  ;;
esac
