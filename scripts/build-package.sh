#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage from a copy of the tree
# in OUT/source, so that its results (.deb, .changes, .buildinfo), which it
# writes to the parent directory, land in OUT and nothing beside the
# repository. The copy holds the files git knows and new ones it does not
# ignore, as they are in the working tree. The copy is removed after a
# build that succeeded and kept after one that failed, to look into.
#
# Usage: scripts/build-package.sh OUT JOBS
# The environment passes on DEB_BUILD_OPTIONS (nocheck skips the tests) and
# QUORVEL_CMAKE_ARGS (extra CMake settings).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OUT JOBS" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1 jobs=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
case "$out/" in
  "$root/"*) ;;
  *) echo "build-package: $out is outside the repository" >&2; exit 2 ;;
esac
source="$out/source"

rm -rf "$source" "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
mkdir "$source"
cd "$root"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    # A file deleted in the working tree is not part of it any more.
    if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
  done |
  tar --null --files-from=- -cf - | tar -xf - -C "$source"

cd "$source"
dpkg-buildpackage -us -uc -b -J"$jobs"
rm -rf "$source"
