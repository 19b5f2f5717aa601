#!/usr/bin/env bash
# check_light_start.sh TARVIN_CLI MODULE SAMPLE: the tool itself needs no picture library (those are the
# module's), and without its module, or with a broken one, it still runs info, an enlarging thumbnail,
# new, add and the BMP export, but refuses a picture command that needs it by naming the module.
set -uo pipefail
cli=$1 module=$2 sample=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

needed=$(readelf -d "$cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || fail "readelf lists no NEEDED entry of $cli"
grep -E 'Qt6Gui|Qt6Widgets|libgif|libwebp|libpng|libjpeg' <<<"$needed" && fail "$cli needs picture libraries (above)"
# Nor through a library it loads at start.
ldd "$cli" | grep -E 'Qt6Gui|libgif|libwebp' && fail "$cli loads picture libraries at start (above)"
grep -q 'Qt6Gui' < <(readelf -d "$module") || fail "the module $module does not need Qt Gui: is it the picture commands?"
# Nor does it set up the C++ streams at start (an <iostream> in one of its sources): they took longer
# than info's whole work. Its lines go through C's streams.
nm -D --undefined-only "$cli" | grep -q '_ZNSt8ios_base4InitC1Ev' &&
  fail "$cli sets up the C++ standard streams at start: print through cli/console_stream.h"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cp "$cli" "$work/bin/tarvin-cli"
cp "$sample" "$work/sample.sba"
out=$("$work/bin/tarvin-cli" info "$work/sample.sba" 2>&1) || fail "info without the module failed: $out"
grep -qF 'Frames:' <<<"$out" || fail "info without the module prints no frame count: $out"
# A thumbnail that enlarges the frame (what file managers ask for) needs no module either.
out=$("$work/bin/tarvin-cli" thumbnail "$work/sample.sba" "$work/light.png" --size 256 2>&1) ||
  fail "thumbnail without the module failed: $out"
file -b "$work/light.png" | grep -q '^PNG image data, 256 x 256,' || fail "thumbnail without the module: $(file -b "$work/light.png")"
# BMP frames out and animations from BMP pictures: the tool's own work.
bmp_commands() { # FOLDER: exports the sample's frames into it, builds an animation of them, adds one
  local dir=$1 out
  mkdir -p "$dir/one"
  out=$("$work/bin/tarvin-cli" export "$work/sample.sba" --out-dir "$dir" 2>&1) || fail "export in $dir failed: $out"
  [[ -f "$dir/sample[1].bmp" ]] || fail "export in $dir wrote no picture: $out"
  out=$("$work/bin/tarvin-cli" export "$work/sample.sba" --format bmp --scale 1 --frame 1 --out-dir "$dir/one" 2>&1)
  [[ -f "$dir/one/sample[1].bmp" ]] || fail "export --format bmp --scale 1 in $dir wrote no picture: $out"
  out=$("$work/bin/tarvin-cli" new --cf62 -o "$dir/new.sba" "$dir/sample[1].bmp" "$dir/sample[2].bmp" 2>&1) ||
    fail "new in $dir failed: $out"
  out=$("$work/bin/tarvin-cli" add "$dir/new.sba" --after 2 "$dir/sample[1].bmp" 2>&1) || fail "add in $dir failed: $out"
  out=$("$work/bin/tarvin-cli" info "$dir/new.sba" 2>&1)
  grep -qE 'Frames: *3' <<<"$out" || fail "new and add in $dir did not make 3 frames: $out"
}
bmp_commands "$work/bare"
out=$("$work/bin/tarvin-cli" export "$work/sample.sba" --format png --out-dir "$work/bare" 2>&1)
status=$?
[[ $status -eq 1 ]] || fail "export --format png without the module exits with $status, not 1"
grep -qF "$(basename "$module")" <<<"$out" || fail "export --format png without the module does not name it: $out"
compgen -G "$work/bare/*.png" >/dev/null && fail "export --format png without the module wrote pictures"

# A broken module is refused the same way, by its name: a thumbnail smaller than the frame is reduced by it.
echo 'not a library' >"$work/bin/$(basename "$module")"
out=$("$work/bin/tarvin-cli" thumbnail "$work/sample.sba" "$work/out.png" --size 16 2>&1)
status=$?
[[ $status -eq 1 ]] || fail "thumbnail with a broken module exits with $status, not 1"
grep -qF "$(basename "$module")" <<<"$out" || fail "thumbnail with a broken module does not name it: $out"
[[ -e $work/out.png ]] && fail "thumbnail with a broken module wrote its output"
out=$("$work/bin/tarvin-cli" export "$work/sample.sba" --scale 2 --out-dir "$work" 2>&1)
status=$?
[[ $status -eq 1 ]] || fail "export --scale 2 with a broken module exits with $status, not 1"
grep -qF "$(basename "$module")" <<<"$out" || fail "export --scale 2 with a broken module does not name it: $out"
# The BMP commands never load it.
bmp_commands "$work/broken"

# With the module beside it, the picture commands run.
cp "$module" "$work/bin/"
out=$("$work/bin/tarvin-cli" export "$work/sample.sba" --frame 1 2>&1) || fail "export with the module failed: $out"
[[ -f "$work/sample[1].bmp" ]] || fail "export with the module wrote no picture: $out"
out=$("$work/bin/tarvin-cli" export "$work/sample.sba" --format png --frame 1 2>&1) ||
  fail "export --format png with the module failed: $out"
[[ -f "$work/sample[1].png" ]] || fail "export --format png with the module wrote no picture: $out"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
