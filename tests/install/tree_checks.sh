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
    share/bash-completion/completions/tarvin-cli share/zsh/vendor-completions/_tarvin-cli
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
    for key in "Exec=tarvin %f" "Icon=tarvin" "Name=Tarvin" "Comment=$description" "StartupWMClass=$id" \
               "Categories=Graphics;2DGraphics;RasterGraphics;" "MimeType=application/x-sba;"; do
      grep -qxF "$key" "$desktop" || fail "$id.desktop lacks the line '$key'"
    done
  fi

  # The entry's texts in the program's languages besides English.
  if [[ -f $desktop ]]; then
    local language key
    for language in ru de; do
      for key in Name GenericName Comment Keywords; do
        grep -q "^$key\[$language\]=." "$desktop" || fail "$id.desktop has no $key[$language]"
      done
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
    # Each example is a paragraph of its own.
    local examples
    examples=$(grep -c '^Example: ' <<<"$page")
    [[ $examples -ge 7 ]] || fail "the man page has $examples examples, not one for each command"
    [[ $(grep -B1 '^Example: ' <<<"$page" | grep -cx '\.IP') == "$examples" ]] \
      || fail "an example in the man page runs on from the paragraph before it"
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
    # Every English text has its Russian and German translation.
    local element english language
    for element in name summary p li caption; do
      english=$(grep -c "<$element>" "$metainfo")
      for language in ru de; do
        [[ $(grep -c "<$element xml:lang=\"$language\">" "$metainfo") == "$english" ]] \
          || fail "the metainfo's $element texts are not all translated into $language"
      done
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

  check_hardening "$prefix"
  check_help "$prefix"
  check_completion "$prefix"
  check_window_class "$prefix" "$desktop"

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
    [[ -n $(find "$prefix/lib" -name tarvin-cli-convert.so 2>/dev/null) ]] || fail "the conversion module is not installed"
    [[ -n $(find "$prefix/lib" -name tarvin-video.so 2>/dev/null) ]] || fail "the video reader's module is not installed"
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
    # convert from the installed conversion module: a GIF by our reader, a BMP by Qt's through the other.
    out=$("$cli" convert "$copy/a.gif" --mc60 -o "$copy/gif.sba" 2>&1) || fail "tarvin-cli convert of a GIF failed: $out"
    out=$("$cli" convert "$copy/a[1].bmp" --mc60 -o "$copy/bmp.sba" 2>&1) || fail "tarvin-cli convert of a BMP failed: $out"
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
  # As tumbler does it: the output made empty beforehand and read back through a handle held open.
  : >"$output"
  local held
  exec {held}<"$output"
  if ! (cd "$work" && PATH="$prefix/bin:$PATH" "${command[@]}"); then
    fail "the thumbnailer's command failed: ${command[*]}"
    exec {held}<&-
    rm -rf "$work"
    return
  fi
  cat <&"$held" >"$work/read back.png"
  exec {held}<&-
  cmp -s "$output" "$work/read back.png" || fail "the thumbnail read through the output's open handle is not the picture"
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

# check_help PREFIX: both programs answer -h, --help and --version without a display, each within 80
# columns.
check_help() {
  local prefix=$1 program arguments out
  for program in tarvin tarvin-cli; do
    for arguments in "-h" "--help" "--version"; do
      out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$prefix/bin/$program" $arguments 2>&1) \
        || { fail "$program $arguments failed without a display: $out"; continue; }
      [[ $arguments == --version ]] || grep -q "^Usage: $program " <<<"$out" || fail "$program $arguments prints no usage: $out"
      LC_ALL=C.UTF-8 awk -v program="$program $arguments" 'length($0) > 80 { print program ": line " NR " has " length($0) " columns"; bad = 1 } END { exit bad }' <<<"$out" >&2 \
        || fail "the help of $program passes 80 columns (above)"
    done
  done
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$prefix/bin/tarvin" --zoom 2 --help 2>&1) \
    || fail "tarvin --zoom 2 --help failed without a display: $out"
}

# check_completion PREFIX: bash offers each command of tarvin-cli and, for each, exactly the options its
# help lists for it; the zsh completion reads and names them too.
check_completion() {
  local prefix=$1
  local bash_file=$prefix/share/bash-completion/completions/tarvin-cli
  local zsh_file=$prefix/share/zsh/vendor-completions/_tarvin-cli
  [[ -f $bash_file && -f $zsh_file ]] || return
  local help commands command
  help=$("$prefix/bin/tarvin-cli" --help)
  commands=$(sed -n '/^Commands:/,/^Options:/s/^  \([a-z][a-z]*\) .*/\1/p' <<<"$help")
  [[ -n $commands ]] || { fail "no commands found in tarvin-cli --help"; return; }
  local offered
  offered=$(bash --norc -c 'source "$1"; COMP_WORDS=(tarvin-cli ""); COMP_CWORD=1; _tarvin_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$bash_file")
  for command in $commands; do
    grep -qx "$command" <<<"$offered" || fail "bash completion does not offer the command $command"
    # The options the help gives this command: "  --frame N       export: only ..." rows naming it.
    local expected got
    expected=$( (sed -n '/^Options:/,/^$/p' <<<"$help" | sed -n 's/^  \(-[^ ,]*\)\( [^ ]*\)\{0,1\}  *\([a-z, ]*\): .*/\1 \3/p'
                 sed -n '/^Options:/,/^$/{/^  -[^ ]*\( [^ ]*\)\{0,1\}$/{N;s/^  \(-[^ ]*\).*\n  *\([a-z, ]*\): .*/\1 \2/p;}}' <<<"$help") \
               | awk -v c="$command" '{ for (i = 2; i <= NF; i++) { u = $i; sub(/,$/, "", u); if (u == c) print $1 } }' | sort -u)
    expected=$(printf '%s\n' $expected --help | sort -u)
    got=$(bash --norc -c 'source "$1"; for prefix in - --; do COMP_WORDS=(tarvin-cli "$2" "$prefix"); COMP_CWORD=2; _tarvin_cli; printf "%s\n" "${COMPREPLY[@]}"; done' _ "$bash_file" "$command" | sort -u)
    [[ $got == "$expected" ]] || fail "bash completes $command's options as $(echo $got), its help lists $(echo $expected)"
    local block option
    block=$(sed -n "/^  $command)/,/;;/p" "$zsh_file")
    for option in $expected; do
      [[ $option == --help ]] && continue
      grep -qF -- "'${option}" <<<"$block" || grep -qF -- "${option}[" <<<"$block" \
        || fail "zsh completion does not offer $option for $command"
    done
  done
  if command -v zsh >/dev/null; then
    zsh -n "$zsh_file" || fail "zsh cannot read _tarvin-cli"
  fi
}

# check_window_class PREFIX DESKTOP: the window's X11 class is the desktop entry's StartupWMClass, so that
# docks tie the window to its entry. Needs Xvfb and xprop; skipped without them.
check_window_class() {
  local prefix=$1 desktop=$2
  command -v xvfb-run >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null || return
  local expected class
  expected=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  class=$(TARVIN=$prefix/bin/tarvin timeout 60 xvfb-run --auto-servernum bash -c '
    export XDG_CONFIG_HOME=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d)
    unset QT_QPA_PLATFORM
    "$TARVIN" & editor=$!
    for _ in $(seq 100); do
      id=$(xwininfo -root -tree | grep -F "\"Tarvin v1.13 by Ostrel.\"" | awk "{ print \$1 }" | head -n 1)
      [[ -n $id ]] && break
      sleep 0.1
    done
    [[ -n $id ]] && xprop -id "$id" WM_CLASS
    kill $editor; wait $editor 2>/dev/null
    rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"' 2>/dev/null)
  [[ $class == *"\"tarvin\", \"$expected\""* ]] || fail "the window's WM_CLASS is '$class', not tarvin / $expected"
}

# check_hardening PREFIX: the programs and the modules are built as Debian hardens its packages: relocations
# read-only and bound at start (RELRO, BIND_NOW), a stack protector, and in the programs checked
# string and memory functions (_FORTIFY_SOURCE).
check_hardening() {
  local prefix=$1 binary name
  local modules
  modules=$(find "$prefix/lib" -name 'tarvin-cli-*.so' 2>/dev/null)
  for binary in "$prefix/bin/tarvin" "$prefix/bin/tarvin-cli" $modules; do
    [[ -f $binary ]] || continue
    name=${binary#"$prefix"/}
    local segments dynamic symbols
    segments=$(readelf -lW "$binary") dynamic=$(readelf -dW "$binary") symbols=$(nm -D "$binary")
    grep -q GNU_RELRO <<<"$segments" || fail "$name has no RELRO segment"
    grep -qE '\(FLAGS\).*BIND_NOW' <<<"$dynamic" || fail "$name is not linked with BIND_NOW"
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
    [[ $binary == *.so || ${TARVIN_USERS_BUILD:-0} != 1 ]] && continue
    grep -qE ' __[a-z_]+_chk(@|$)' <<<"$symbols" || fail "$name calls no checked functions (_FORTIFY_SOURCE)"
  done
}
