#!/usr/bin/env bash
# check-package.sh desktop-files|install|system|packages BUILD_DIR SOURCE_DIR
# LABDESK_VERSION and LABDESK_RELEASE_DATE: the release as the build has it.
set -euo pipefail
part=$1 build=$2 source=$3
version=${LABDESK_VERSION:?} release_date=${LABDESK_RELEASE_DATE:?}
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
  grep -qx 'Exec=sh -c "LABDESK_SHOW=maximized exec /opt/labdesk/labdesk"' "${entries[1]}" \
    || fail "the maximised entry does not pass the show request"
  for e in "${entries[@]}"; do
    for key in 'Name\[ru\]' 'Comment\[ru\]' 'Keywords\[ru\]'; do
      LC_ALL=C.UTF-8 grep -qP "^$key=.*\p{Cyrillic}" "$e" || fail "$e: no Russian $key"
    done
  done
  metainfo=$build/desktop/$app_id.metainfo.xml
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
    || fail "the metainfo launches another entry"
  grep -q "<release version=\"$version\" date=\"$release_date\"" "$metainfo" \
    || fail "the metainfo's release is not the build's $version of $release_date"
  grep -q '<name xml:lang="ru">' "$metainfo" || fail "the metainfo has no Russian name"
  grep -q '<url type="homepage">https://' "$metainfo" || fail "the metainfo has no homepage"
  [ "$(grep -c '<screenshot\b' "$metainfo")" -ge 1 ] || fail "the metainfo has no screenshot"
  # Each screenshot is one of the README's, by name.
  for shot in $(grep -o '[a-z-]*\.png</image>' "$metainfo" | sed 's|</image>||'); do
    [ -f "$source/docs/screenshots/$shot" ] || fail "the metainfo's screenshot $shot is not in docs/"
  done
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

system)
  # The desktop integration installed by hand for a course folder at /srv/course: the
  # commands and the menu entries lead there.
  DESTDIR="$scratch/root" cmake --install "$build" --prefix /srv/course --component system >/dev/null
  root=$scratch/root
  for p in labdesk labdesk-check; do
    [ "$(readlink "$root/usr/bin/$p")" = "/srv/course/$p" ] || fail "/usr/bin/$p does not lead to /srv/course/$p"
  done
  grep -qx "Exec=/srv/course/labdesk" "$root/usr/share/applications/$app_id.desktop" \
    || fail "the menu entry does not follow the prefix: $(grep ^Exec= "$root/usr/share/applications/$app_id.desktop")"
  grep -qx 'Exec=sh -c "LABDESK_SHOW=maximized exec /srv/course/labdesk"' \
    "$root/usr/share/applications/$app_id.Maximized.desktop" || fail "the maximised entry does not follow the prefix"
  desktop-file-validate "$root/usr/share/applications/"*.desktop
  ! find "$root" -path "$root/usr" -prune -o -mindepth 1 -print | grep -q . \
    || fail "the system part installs outside /usr: $(find "$root" -path "$root/usr" -prune -o -mindepth 1 -print)"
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
  for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins \
           qt6-translations-l10n libjpeg62-turbo fonts-liberation fonts-urw-base35; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$p\b" || fail "the .deb does not depend on $p: $depends"
  done
  dpkg-deb -x "$deb" "$scratch/deb"
  (cd "$scratch/deb" && find . -type f | sed 's|^\./||' | sort) >"$scratch/deb.files"
  ! grep -v -e '^opt/labdesk/' -e '^usr/share/' "$scratch/deb.files" \
    || fail "the .deb installs files outside /opt/labdesk and /usr/share"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "the .deb is not version $version-1"
  # The commands on the PATH are links into the course folder, and one started by its link
  # finds the course there.
  for p in labdesk labdesk-check; do
    [ "$(readlink "$scratch/deb/usr/bin/$p")" = "/opt/labdesk/$p" ] || fail "/usr/bin/$p is not a link to /opt/labdesk/$p"
    grep -q "<binary>$p</binary>" "$scratch/deb/usr/share/metainfo/$app_id.metainfo.xml" \
      || fail "the metainfo does not provide $p"
  done
  [ "$(grep -c '<binary>' "$scratch/deb/usr/share/metainfo/$app_id.metainfo.xml")" = 2 ] \
    || fail "the metainfo provides a binary the .deb does not put on the PATH"
  mkdir -p "$scratch/link"
  ln -s "$scratch/deb/opt/labdesk/labdesk-check" "$scratch/link/labdesk-check"
  out=$(cd "$scratch/link" && ./labdesk-check 2>/dev/null || true)
  echo "$out" | grep -q "$scratch/deb/opt/labdesk/" || fail "labdesk-check started by a link checks another folder: $out"
  # The program itself, started by a link from another folder: it reads the catalogue
  # beside its executable (seen in its trace; it is ended once it has).
  if command -v strace >/dev/null; then
    ln -s "$scratch/deb/opt/labdesk/labdesk" "$scratch/link/labdesk"
    cd "$scratch/link"
    QT_QPA_PLATFORM=offscreen strace -f -qq -e trace=openat -o "$scratch/labdesk.trace" \
      ./labdesk >/dev/null 2>&1 &
    tracer=$!
    for _ in $(seq 100); do
      grep -q 'Descript\.map' "$scratch/labdesk.trace" 2>/dev/null && break
      sleep 0.1
    done
    program=$(cat /proc/$tracer/task/$tracer/children 2>/dev/null | cut -d' ' -f1)
    [ -n "$program" ] && kill -TERM "$program"
    wait "$tracer" || true
    cd - >/dev/null
    grep -q "\"$scratch/deb/opt/labdesk/Descript.map\"" "$scratch/labdesk.trace" \
      || fail "labdesk started by a link does not read its own folder's catalogue: $(grep Descript "$scratch/labdesk.trace")"
  fi
  for page in labdesk labdesk-check; do
    gz=$scratch/deb/usr/share/man/man1/$page.1.gz
    [ -f "$gz" ] || fail "the .deb lacks the manual page $page(1)"
    gzip -dc "$gz" | head -1 | grep -q "^\.TH ${page^^} 1" || fail "$gz is not the manual page of $page"
  done
  zcat "$scratch/deb/usr/share/doc/labdesk/changelog.Debian.gz" | head -1 | grep -q "^labdesk ($version-1) " \
    || fail "the changelog's last entry is not $version-1"
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$scratch/deb/usr/share/doc/labdesk/copyright" || fail "the copyright file is not machine-readable"
  # Debian's own check: no error or warning but the overridden ones, which say why.
  if command -v lintian >/dev/null; then
    lintian -I -E --pedantic --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>&1 \
      || { cat "$scratch/lintian.txt"; fail "lintian finds errors or warnings"; }
    cat "$scratch/lintian.txt"
  else
    echo "lintian is not installed (scripts/setup-debian.sh installs it): not run"
  fi
  expect_stripped "$scratch/deb/opt/labdesk/labdesk"
  diff <(course_files) <(sed -n 's|^opt/labdesk/||p' "$scratch/deb.files" \
                         | grep -vx -e labdesk -e labdesk-check) \
    || fail "the .deb's course folder differs from the course"
  for f in "usr/share/applications/$app_id.desktop" "usr/share/applications/$app_id.Maximized.desktop" \
           "usr/share/metainfo/$app_id.metainfo.xml" \
           "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
           "opt/labdesk/labdesk-check"; do
    grep -qx "$f" "$scratch/deb.files" || fail "the .deb lacks $f"
  done
  for size in 16 24 32 48 64 128 256; do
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
