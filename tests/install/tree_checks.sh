# Checks of an installed tree, shared by the install and the package tests. Each failed check is
# reported by fail; the caller ends with finish.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# check_tree PREFIX VERSION DESCRIPTION SAMPLE: PREFIX is the installation prefix (/usr in a package).
check_tree() {
  local prefix=$1 version=$2 description=$3 sample=$4
  local share=$prefix/share
  local id=org.example.Tarvin
  local desktop=$share/applications/$id.desktop
  local metainfo=$share/metainfo/$id.metainfo.xml
  local thumbnailer=$share/thumbnailers/tarvin.thumbnailer
  local mime=$share/mime/packages/tarvin.xml
  local sizes=(16 24 32 48 64 128 256)

  local expected=(
    bin/tarvin bin/tarvin-cli
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/thumbnailers/tarvin.thumbnailer
    share/mime/packages/tarvin.xml
    share/icons/hicolor/scalable/apps/tarvin.svg
    share/man/man1/tarvin-cli.1.gz share/man/man1/tarvin.1.gz
    share/doc/tarvin/copyright share/doc/tarvin/changelog.gz
    share/doc/tarvin/examples/bounce.sba share/doc/tarvin/examples/sweep.sba
    share/doc/tarvin/examples/ripples.sba
  )
  for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/tarvin.png"); done
  for file in "${expected[@]}"; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
  done
  for program in tarvin tarvin-cli; do
    [[ -x $prefix/bin/$program ]] || { fail "bin/$program is not executable"; continue; }
    # Every library resolves from the system alone, not from the build folder.
    local missing
    missing=$(ldd "$prefix/bin/$program" | grep -F 'not found')
    [[ -z $missing ]] || fail "bin/$program needs libraries that are not there: $missing"
  done

  # The desktop entry: valid, and naming what the tree really holds.
  if [[ -f $desktop ]]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $id.desktop"
    local key
    for key in "Exec=tarvin %f" "Icon=tarvin" "Name=Tarvin" "Comment=$description" \
               "Categories=Graphics;2DGraphics;RasterGraphics;" "MimeType=application/x-sba;"; do
      grep -qxF "$key" "$desktop" || fail "$id.desktop lacks the line '$key'"
    done
  fi

  # The file type: well-formed, and a MIME database made from it maps *.sba to the desktop entry's type.
  if [[ -f $mime ]]; then
    xmllint --noout "$mime" || fail "xmllint refuses tarvin.xml"
    local data db
    data=$(mktemp -d)
    db=$data/mime
    mkdir -p "$db/packages"
    cp "$mime" "$db/packages/"
    # With the folder on the data path, update-mime-database prints only real complaints.
    if XDG_DATA_DIRS=$data update-mime-database "$db" 2>"$data/errors"; then
      grep -qxF "50:application/x-sba:*.sba" "$db/globs2" || fail "the MIME database does not map *.sba to application/x-sba"
      [[ -f $db/application/x-sba.xml ]] || fail "the MIME database has no application/x-sba"
      [[ -s $data/errors ]] && fail "update-mime-database complains: $(cat "$data/errors")"
    else
      fail "update-mime-database refuses tarvin.xml: $(cat "$data/errors")"
    fi
    rm -rf "$data"
  fi

  # Each icon is a picture of its folder's size.
  for size in "${sizes[@]}"; do
    local png=$share/icons/hicolor/${size}x${size}/apps/tarvin.png
    [[ -f $png ]] || continue
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is not a $size x $size PNG: $(file -b "$png")"
  done
  local svg=$share/icons/hicolor/scalable/apps/tarvin.svg
  [[ -f $svg ]] && { xmllint --noout "$svg" || fail "tarvin.svg is not well-formed"; }

  # The man page documents every command.
  local man=$share/man/man1/tarvin-cli.1.gz page
  if [[ -f $man ]]; then
    # Plain text: roff's escaped hyphens and font changes taken out.
    page=$(gzip -dc "$man" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\[,\/]//g')
    grep -q '^\.TH TARVIN-CLI "1"' <<<"$page" || fail "the man page has no .TH line for tarvin-cli in section 1"
    grep -qF "$version" <<<"$page" || fail "the man page does not give the version $version"
    local command
    for command in info export new add delete loop thumbnail; do
      grep -qE "tarvin-cli $command( |$)" <<<"$page" || fail "the man page does not document '$command'"
    done
  fi

  # The window program's man page: its name, version, options and the files it writes.
  man=$share/man/man1/tarvin.1.gz
  if [[ -f $man ]]; then
    page=$(gzip -dc "$man")
    grep -q '^\.TH TARVIN 1 ' <<<"$page" || fail "tarvin.1 has no .TH line for tarvin in section 1"
    grep -qF "tarvin $version" <<<"$page" || fail "tarvin.1 does not give the version $version"
    local section
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES; do
      grep -qx "\.SH $section" <<<"$page" || fail "tarvin.1 has no $section section"
    done
    # Every option the program's own help names is documented.
    local option text
    text=$(sed -e 's/\\-/-/g' <<<"$page")
    for option in $(QT_QPA_PLATFORM=offscreen "$prefix/bin/tarvin" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
      grep -qF -- "$option" <<<"$text" || fail "tarvin.1 does not document $option"
    done
    local errors
    errors=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" 2>&1 >/dev/null)
    [[ -z $errors ]] || fail "man finds faults in tarvin.1: $errors"
  fi

  # The software centre's entry: valid, and naming what the tree holds.
  if [[ -f $metainfo ]]; then
    local report
    report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli refuses the metainfo: $report"
    grep -E '^[EW]: ' <<<"$report" && fail "appstreamcli finds errors or warnings in the metainfo (above)"
    local line
    for line in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
                "<project_license>GPL-3.0-or-later</project_license>" "<binary>tarvin</binary>" \
                "<binary>tarvin-cli</binary>" "<mediatype>application/x-sba</mediatype>" \
                "<release version=\"$version\""; do
      grep -qF "$line" "$metainfo" || fail "the metainfo lacks $line"
    done
  fi

  # The thumbnailer, run as a file manager runs it: its Exec line from the installed file, each %
  # field given as the thumbnail standard says, for a file whose name holds blanks.
  if [[ -f $thumbnailer ]]; then
    local key
    for key in "[Thumbnailer Entry]" "TryExec=tarvin-cli" "MimeType=application/x-sba;"; do
      grep -qxF "$key" "$thumbnailer" || fail "tarvin.thumbnailer lacks the line '$key'"
    done
    check_thumbnailer "$prefix" "$thumbnailer" "$share/doc/tarvin/examples/ripples.sba"
  fi

  # The licence and the changelog as Debian reads them.
  local doc=$share/doc/tarvin
  if [[ -f $doc/copyright ]]; then
    head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
      || fail "the copyright file is not in the machine-readable format"
    grep -qx 'License: GPL-3+' "$doc/copyright" || fail "the copyright file does not give the licence GPL-3+"
    grep -qF '/usr/share/common-licenses/GPL-3' "$doc/copyright" || fail "the copyright file does not point at the GPL-3 text"
  fi
  if [[ -f $doc/changelog.gz ]]; then
    local newest
    newest=$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version 2>&1) || fail "dpkg-parsechangelog refuses the changelog: $newest"
    [[ $newest == "$version" ]] || fail "the changelog's newest entry is '$newest', not $version"
  fi

  # The installed tool runs from its new home.
  local cli=$prefix/bin/tarvin-cli
  if [[ -x $cli ]]; then
    local out
    out=$("$cli" --version 2>&1) || fail "tarvin-cli --version failed: $out"
    grep -qF "$version" <<<"$out" || fail "tarvin-cli --version gives '$out', not $version"
    out=$("$cli" info "$sample" --json 2>&1) || fail "tarvin-cli info failed: $out"
    grep -qE '"width" *: *128' <<<"$out" || fail "tarvin-cli info does not give the sample's width: $out"
    # The animation commands start without the picture libraries, which only the module loads.
    ldd "$cli" | grep -F 'libQt6Gui' && fail "the installed tarvin-cli loads Qt Gui at start (above)"
    [[ -n $(find "$prefix/lib" -name tarvin-cli-pictures.so 2>/dev/null) ]] || fail "the picture commands' module is not installed"
    local copy
    copy=$(mktemp -d)
    cp "$sample" "$copy/a.sba"
    out=$("$cli" loop "$copy/a.sba" off 2>&1) || fail "tarvin-cli loop failed: $out"
    out=$("$cli" delete "$copy/a.sba" 1 2>&1) || fail "tarvin-cli delete failed: $out"
    out=$("$cli" info "$copy/a.sba" 2>&1) || fail "tarvin-cli info of the edited copy failed: $out"
    grep -qx '  Loop:        off' <<<"$out" || fail "tarvin-cli loop off left the loop flag on: $out"
    # The picture commands, from the installed module.
    out=$("$cli" export "$copy/a.sba" --format gif -o "$copy/a.gif" 2>&1) || fail "tarvin-cli export --format gif failed: $out"
    file -b "$copy/a.gif" | grep -q '^GIF image data' || fail "tarvin-cli export wrote no GIF: $(file -b "$copy/a.gif")"
    out=$("$cli" export "$copy/a.sba" --frame 1 2>&1) || fail "tarvin-cli export --frame 1 failed: $out"
    out=$("$cli" new --cf62 -o "$copy/new.sba" "$copy/a[1].bmp" 2>&1) || fail "tarvin-cli new failed: $out"
    out=$("$cli" info "$copy/new.sba" 2>&1) || fail "tarvin-cli info of the new animation failed: $out"
    grep -qx '  Frames:      1' <<<"$out" || fail "tarvin-cli new did not build one frame: $out"
    rm -rf "$copy"
  fi
}

# check_thumbnailer PREFIX THUMBNAILER SAMPLE: runs the thumbnailer's Exec line on a copy of SAMPLE (a
# 101x80 animation) named with blanks, at the large size, and checks the PNG against the frame that
# tarvin-cli exports: enlarged twice, centred, transparent around it and where the frame is.
check_thumbnailer() {
  local prefix=$1 thumbnailer=$2 sample=$3
  local work size=256
  work=$(mktemp -d)
  local input="$work/an animation with blanks.sba" output="$work/thumbnail out.png"
  cp "$sample" "$input"
  local exec
  exec=$(sed -n 's/^Exec=//p' "$thumbnailer")
  # The line is split into words first and the fields replaced inside each word, so a name stays one argument.
  local words=() command=() word
  read -ra words <<<"$exec"
  for word in "${words[@]}"; do
    word=${word//%%/$'\x01'}
    word=${word//%i/$input}
    word=${word//%u/file://$input}
    word=${word//%o/$output}
    word=${word//%s/$size}
    command+=("${word//$'\x01'/%}")
  done
  if ! (cd "$work" && PATH="$prefix/bin:$PATH" "${command[@]}"); then
    fail "the thumbnailer's command failed: ${command[*]}"
    rm -rf "$work"
    return
  fi
  file -b "$output" | grep -q "^PNG image data, $size x $size," || fail "the thumbnail is not a $size x $size PNG: $(file -b "$output")"
  # The frame as the editor shows it (transparent pixels in pure green), against the thumbnail on green.
  "$prefix/bin/tarvin-cli" export "$input" --frame 1 --out-dir "$work" >/dev/null || fail "tarvin-cli export failed"
  local expected="$work/expected.png" got="$work/got.png" differing
  # ImageMagick would read "[1]" in a name as a frame number.
  mv "$work/an animation with blanks[1].bmp" "$work/frame.bmp"
  convert "$work/frame.bmp" -sample 200% -background '#00ff00' -gravity center \
    -extent ${size}x${size} "$expected"
  convert "$output" -background '#00ff00' -flatten "$got"
  differing=$(compare -metric AE "$expected" "$got" null: 2>&1)
  [[ $differing == 0 ]] || fail "the thumbnail differs from the frame in $differing pixels"
  # The square around the frame is transparent, not green.
  local corner
  corner=$(convert "$output" -format '%[fx:int(255*p{0,0}.a)]' info:)
  [[ $corner == 0 ]] || fail "the thumbnail's corner has opacity $corner, not 0"
  rm -rf "$work"
}
