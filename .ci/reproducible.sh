#!/usr/bin/env bash
# Builds the last commit twice, from checkouts of it in two different
# folders, with no SOURCE_DATE_EPOCH (the packages are then dated from the
# commit), and checks that the shipped rececho and its Debian package come
# out bit for bit the same, and the package's files dated from the commit.
# Usage: .ci/reproducible.sh [WORK_DIR]  (default: build/reproducible)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/reproducible}
unset SOURCE_DATE_EPOCH
commit=$(git rev-parse HEAD)
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
here=$PWD

build() {
  local src=$1 bin=$2
  git clone -q --shared --no-checkout "$here" "$src"
  git -C "$src" checkout -q --detach "$commit"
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

deb=$(ls "$work"/one/build/rececho_*.deb)
day=$(date -u -d "@$(git log -1 --format=%ct "$commit")" '+%Y-%m-%d %H:%M')
others=$(dpkg-deb -c "$deb" | grep -vcF " $day " || true)
if [ "$others" -ne 0 ]; then
  echo "the package's files are not all dated $day (the commit's):" >&2
  dpkg-deb -c "$deb" >&2
  status=1
fi
exit $status
