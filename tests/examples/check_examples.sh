#!/usr/bin/env bash
# check_examples.sh SOURCE_DIR DRAW_PROGRAM CLI: makes the samples afresh into a temporary folder and
# checks that the committed ones are the same bytes, and that each is the animation the README promises.
set -uo pipefail
source_dir=$1
export TARVIN_DRAW_EXAMPLES=$2 TARVIN_CLI=$3

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

bash "$source_dir/scripts/make-examples" "$out" || fail "scripts/make-examples failed"

committed=$(cd "$source_dir/examples" && ls -- *.sba 2>/dev/null)
made=$(cd "$out" && ls -- *.sba 2>/dev/null)
[[ $committed == "$made" ]] || fail "examples/ holds [$(echo $committed)], make-examples makes [$(echo $made)]"
for name in $made; do
  [[ -f $source_dir/examples/$name ]] || continue
  cmp "$source_dir/examples/$name" "$out/$name" ||
    fail "examples/$name differs from what make-examples makes (run scripts/make-examples and commit)"
done

# name, width, height, mode, loop, frames
expected=(
  "bounce 128 128 8bit true 9"
  "sweep 64 64 16bit false 6"
  "ripples 101 80 palette false 9"
)
for row in "${expected[@]}"; do
  read -r name width height mode loop frames <<<"$row"
  file=$source_dir/examples/$name.sba
  json=$("$TARVIN_CLI" info "$file" --json 2>&1) || { fail "tarvin-cli info $name.sba failed: $json"; continue; }
  compact=$(tr -d ' \n\r\t' <<<"$json")
  for fact in "\"width\":$width" "\"height\":$height" "\"mode\":\"$mode\"" "\"loop\":$loop" "\"frames\":$frames"; do
    grep -qF "$fact" <<<"$compact" || fail "$name.sba: expected $fact in $json"
  done
done

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
