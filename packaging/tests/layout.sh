# Checks shared by the install and package tests: check_layout ROOT PREFIX checks that the files
# under ROOT/PREFIX are exactly the program and its desktop integration, and that the desktop
# entry, the icons and the AppStream metadata name each other correctly. Sets failed=1 on a fault.

fail() {
  echo "FAIL $*"
  failed=1
}

check_layout() {
  local root=$1 prefix=$2
  local base=$root$prefix
  local id=org.ostrane.Ostrane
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
}
