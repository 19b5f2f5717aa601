#!/usr/bin/env bash
# check_reproducible.sh BUILD_DIR SOURCE_DIR VERSION CHANGELOG: what makes two builds of the same sources
# in other folders give other bytes, checked in this one build: the folders' paths in the programs (their
# debug information, and so their build ids), the man pages' dates, and the package's file and archive
# times (two packages made at different times). scripts/test-reproducible builds twice and compares.
set -uo pipefail
build=$1 source=$2 version=$3 changelog=$4
source "$(dirname "$0")/tree_checks.sh"

for binary in "$build/src/app/tarvin" "$build/src/cli/tarvin-cli" "$build"/src/cli/tarvin-cli-pictures.so \
  "$build"/src/cli/tarvin-cli-convert.so; do
  [[ -f $binary ]] || { fail "$binary is not built"; continue; }
  for folder in "$source" "$build"; do
    grep -qaF "$folder" "$binary" && fail "${binary#"$build"/} holds the path $folder"
  done
done

# The month of the version's date in CHANGELOG.md, as both man pages give it.
day=$(sed -n "s/^## $version (\([0-9-]*\)).*/\1/p" "$changelog")
month=$(LC_ALL=C date -u -d "$day" '+%B %Y')
for page in tarvin tarvin-cli; do
  gzip -dc "$build/man/$page.1.gz" | grep -q "^\.TH [A-Z-]* \"\{0,1\}1\"\{0,1\} \"$month\"" \
    || fail "$page.1 is not dated $month: $(gzip -dc "$build/man/$page.1.gz" | grep '^\.TH')"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(
  unset SOURCE_DATE_EPOCH
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/one" >"$work/log" 2>&1 || exit 1
  sleep 1.1
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/two" >>"$work/log" 2>&1
) || { cat "$work/log" >&2; fail "cpack -G DEB failed"; finish; }
cmp "$work"/one/*.deb "$work"/two/*.deb || fail "two packages of one build, made a second apart, differ"
finish
