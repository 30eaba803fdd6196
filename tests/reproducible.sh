#!/usr/bin/env bash
# Builds the last commit twice, from copies of its sources in two different
# folders, with SOURCE_DATE_EPOCH set from the commit, and checks that the
# shipped rececho and its Debian package come out bit for bit the same.
# Usage: tests/reproducible.sh [WORK_DIR]  (default: build/reproducible)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/reproducible}
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

build() {
  local src=$1 bin=$2
  mkdir -p "$src"
  git archive --format=tar HEAD | tar -x -C "$src"
  cmake -S "$src" -B "$bin" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DRECECHO_TESTS=OFF >/dev/null
  cmake --build "$bin" --target rececho >/dev/null
  (cd "$bin" && cpack -G DEB >/dev/null)
}

build "$work/one/src" "$work/one/build"
build "$work/second/sources" "$work/second/out/build"

status=0
for file in rececho rececho_*.deb; do
  a=$(cd "$work/one/build" && ls $file)
  if cmp "$work/one/build/$a" "$work/second/out/build/$a"; then
    echo "reproducible: $a $(sha256sum <"$work/one/build/$a" | cut -c1-16)"
  else
    echo "not reproducible: $a" >&2
    status=1
  fi
done
exit $status
