# SPDX-License-Identifier: MIT
# Checks shared by the install and package tests: check_layout ROOT PREFIX checks that the files
# under ROOT/PREFIX are exactly the program, its desktop integration and its documents, that the
# desktop entry, the icons and the AppStream metadata name each other correctly, and that the
# documents are in Debian's forms. Sets failed=1 on a fault.

fail() {
  echo "FAIL $*"
  failed=1
}

check_layout() {
  local root=$1 prefix=$2
  local base=$root$prefix
  local id=${OSTRANE_APP_ID:?the application id, from the build}
  local expected actual
  expected=$(sort <<EOF2
$prefix/bin/ostrane
$prefix/share/applications/$id.desktop
$prefix/share/metainfo/$id.metainfo.xml
$prefix/share/icons/hicolor/16x16/apps/$id.png
$prefix/share/icons/hicolor/32x32/apps/$id.png
$prefix/share/icons/hicolor/48x48/apps/$id.png
$prefix/share/icons/hicolor/64x64/apps/$id.png
$prefix/share/icons/hicolor/96x96/apps/$id.png
$prefix/share/icons/hicolor/128x128/apps/$id.png
$prefix/share/icons/hicolor/256x256/apps/$id.png
$prefix/share/icons/hicolor/scalable/apps/$id.svg
$prefix/share/man/man1/ostrane.1.gz
$prefix/share/doc/ostrane/copyright
$prefix/share/doc/ostrane/changelog.gz
EOF2
)
  actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\.||' | sort)
  if [ "$actual" != "$expected" ]; then
    fail "installed files differ from the expected ones:"
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/     /'
  fi

  [ -x "$base/bin/ostrane" ] || fail "bin/ostrane is not executable"

  local desktop=$base/share/applications/$id.desktop
  [ -f "$desktop" ] || { fail "no desktop entry"; return; }
  desktop-file-validate "$desktop" || fail "the installed desktop entry does not validate"
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -x "$base/bin/$exec" ] || fail "Exec=$exec names no installed program in bin"
  grep -qx 'Categories=.*Utility;.*' "$desktop" || fail "the desktop entry is not in Utility"
  grep -q '^Comment=.' "$desktop" || fail "the desktop entry has no Comment"

  local size png geometry
  for size in 16 32 48 64 96 128 256; do
    png=$base/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then
      fail "Icon=$icon has no ${size}x${size} PNG in hicolor"
      continue
    fi
    geometry=$(identify -format '%wx%h' "$png")
    [ "$geometry" = "${size}x${size}" ] || fail "$png is $geometry"
  done
  [ -f "$base/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "Icon=$icon has no scalable SVG in hicolor"

  local metainfo=$base/share/metainfo/$id.metainfo.xml
  [ -f "$metainfo" ] || { fail "no AppStream metainfo"; return; }
  appstreamcli validate --no-net "$metainfo" >/dev/null || fail "the installed metainfo does not validate"
  grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
  grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $(basename "$desktop")"
  grep -q "<binary>$exec</binary>" "$metainfo" || fail "the metainfo does not provide the binary $exec"
  if grep -q '@[A-Z_]*@' "$metainfo"; then fail "the metainfo holds unreplaced placeholders"; fi

  check_documents "$base" "$metainfo"
}

# check_documents BASE METAINFO: the manual page, the changelog and the copyright file.
check_documents() {
  local base=$1 metainfo=$2
  local doc=$base/share/doc/ostrane page=$base/share/man/man1/ostrane.1.gz
  local file
  for file in "$page" "$doc/changelog.gz"; do
    [ -f "$file" ] || { fail "no $file"; continue; }
    # gzip -9 sets the "maximum compression" flag byte; -n leaves the time stamp at zero.
    [ "$(od -An -tu1 -j4 -N5 "$file" | tr -s ' ')" = " 0 0 0 0 2" ] ||
      fail "$file is not compressed with gzip -9n"
  done
  if [ -f "$page" ]; then
    local warnings
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "the installed manual page draws groff warnings: $warnings"
  fi

  if [ -f "$doc/changelog.gz" ]; then
    local changelog=$doc/changelog.gz version date release
    version=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)
    date=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Timestamp)
    release=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$metainfo")
    [ "$version $(date -u -d "@$date" +%F)" = "$release" ] ||
      fail "the changelog's first entry ($version, $(date -u -d "@$date" +%F)) is not the" \
           "metainfo's release ($release)"
  fi

  local copyright=$doc/copyright
  [ -f "$copyright" ] || { fail "no $copyright"; return; }
  head -n1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
  grep -qx 'Files: \*' "$copyright" && grep -qx 'License: MIT' "$copyright" ||
    fail "the copyright file does not put every file under the MIT licence"
  grep -qx 'Copyright: [0-9-]* The Ostrane developers' "$copyright" ||
    fail "the copyright file does not name The Ostrane developers with the years"
  if grep -q '@[A-Z_]*@' "$copyright"; then fail "the copyright file holds unreplaced placeholders"; fi
}
