#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION DESCRIPTION SAMPLE: installs the build into a temporary prefix
# as the README says (stripped) and checks what a desktop needs from it.
set -uo pipefail
build=$1 version=$2 description=$3 sample=$4
source "$(dirname "$0")/tree_checks.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --prefix "$prefix" --strip >"$prefix.log" 2>&1; then
  cat "$prefix.log" >&2
  rm -f "$prefix.log"
  fail "cmake --install failed"
  finish
fi
rm -f "$prefix.log"
check_tree "$prefix" "$version" "$description" "$sample"
for program in tarvin tarvin-cli; do
  file -b "$prefix/bin/$program" | grep -q ', stripped' || fail "bin/$program is not stripped"
done
finish
