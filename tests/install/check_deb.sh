#!/usr/bin/env bash
# check_deb.sh BUILD_DIR VERSION DESCRIPTION SAMPLE: builds the Debian package into a temporary folder,
# checks its control fields, unpacks it there (dpkg-deb -x, nothing is installed) and checks the tree.
set -uo pipefail
build=$1 version=$2 description=$3 sample=$4
source "$(dirname "$0")/tree_checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
  finish
fi
debs=("$work"/out/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  fail "cpack made ${#debs[@]} packages, not one"
  finish
fi
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tarvin ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Section) == graphics ]] || fail "Section is '$(field Section)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || fail "the package names no maintainer"
[[ $(field Description | head -n 1) == "$description" ]] || fail "the summary is '$(field Description | head -n 1)'"
depends=$(field Depends)
# The package names alone, one a line, without their versions.
names=$(tr ',' '\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (].*//')
for package in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libc6 libstdc++6; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done

# The image plugins only widen what convert reads: recommended, not required.
grep -qxF qt6-image-formats-plugins <<<"$names" && fail "Depends names qt6-image-formats-plugins: $depends"
grep -qE '(^|, )qt6-image-formats-plugins($|,| )' <<<"$(field Recommends)" \
  || fail "Recommends lacks qt6-image-formats-plugins: $(field Recommends)"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
check_tree "$work/root/usr" "$version" "$description" "$sample"
# Debian's own checker finds no error and no warning (lintian prints a note on stderr when run as root).
if command -v lintian >/dev/null; then
  report=$(lintian --fail-on error,warning "$deb" 2>/dev/null)
  status=$?
  [[ $status -eq 0 ]] || fail "lintian exits with $status"
  grep -E '^[EW]: ' <<<"$report" >&2 && fail "lintian reports errors or warnings (above)"
else
  fail "lintian is not installed (scripts/install-deps installs it)"
fi
# A package ships no debugging symbols.
file -b "$work/root/usr/bin/tarvin-cli" | grep -q ', stripped' || fail "tarvin-cli in the package is not stripped"
finish
