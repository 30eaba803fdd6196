#!/usr/bin/env bash
# The program's implementations chosen by the processor (avx2, ssse3, sse2
# and portable, one set of kernels each, chosen in src/kernels.cpp) give the same
# bytes where each really runs. Builds rececho as shipped (Release, link-time optimization), static,
# for 32-bit x86 and x86-64 (build/cpu-x86, build/cpu-x86-64), and runs each
# on generated workloads, malformed inputs and records at refill boundaries
# under qemu-user's processor models: with neither SSE2 nor SSSE3, SSE2
# alone, SSSE3, AVX2 without the BMI sets, and AVX2 with them. Each run's standard output, standard error and exit
# status must equal the same build's run with no emulator, and
# .ci/cpu_probe.c, run under each model, must say that the model has
# what the check counts on.
#
# Exit status: 0 when every run agrees; 1 when one differs, a model has
# other sets than expected, or a build is not what it should be; 77 when
# something it needs is missing (qemu-i386, qemu-x86_64, cmake, a C or C++
# toolchain that links 32-bit or 64-bit static programs). CI installs all
# of it, so there a 77 fails the run like any other status.
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "cpu_models: skipped: $*"
  exit 77
}
fail() {
  echo "cpu_models: $*"
  exit 1
}

for tool in qemu-i386 qemu-x86_64 cmake readelf "${CC:-cc}" "${CXX:-c++}"; do
  command -v "$tool" >/dev/null || skip "no $tool"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Builds: name, compiler flag. The probe first: it shows whether the
# toolchain links static programs for the build at all.
builds=("x86 -m32" "x86-64 -m64")
printf 'int main() { return 0; }\n' >"$work/empty.cpp"
for b in "${builds[@]}"; do
  read -r name flag <<<"$b"
  "${CC:-cc}" -O2 "$flag" -static -o "$work/probe-$name" .ci/cpu_probe.c \
    2>"$work/probe-$name.log" || skip "no static C toolchain for $name"
  "${CXX:-c++}" "$flag" -static -o "$work/empty-$name" "$work/empty.cpp" \
    2>"$work/empty-$name.log" || skip "no static C++ toolchain for $name"
done

for b in "${builds[@]}"; do
  read -r name flag <<<"$b"
  # The reference is the build run with no emulator.
  native=$("$work/probe-$name" 2>/dev/null) ||
    skip "this machine does not run $name programs"
  printf "%-6s %-14s %s\n" "$name" native "$native"
  dir=build/cpu-$name
  log=$work/build-$name.log
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DRECECHO_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$flag" -DCMAKE_EXE_LINKER_FLAGS="$flag -static" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$log" 2>&1 ||
    ! cmake --build "$dir" --target rececho >>"$log" 2>&1; then
    cat "$log"
    fail "the $name build failed"
  fi
  # As shipped: the program's sources optimized across files.
  grep -qE -- '-flto.* -c [^"]*/src/main\.cpp' "$dir/compile_commands.json" ||
    fail "$name: rececho is built without link-time optimization"
  if readelf -l "$dir/rececho" | grep -q INTERP; then
    fail "$name: rececho is not linked static"
  fi
done

# Inputs: good-* end well (status 0), bad-* in a diagnostic (status 1).
in=$work/in
mkdir "$in"
"${CC:-cc}" -O2 -o "$work/gen" bench/gen.c
for mode in wide mixed short ten-digit; do
  "$work/gen" 3000 "$mode" >"$in/good-$mode"
done
"$work/gen" 400 white-space >"$in/good-white-space"
# A run of spaces across four refills of 128 KiB.
"$work/gen" 600000 space-run >"$in/good-space-run"
printf 'a 00000000000000000042 b -0000000000002147483648\n' >"$in/good-zeros"
# Each diagnostic, alone and after many lines of records.
bad=(
  "found-letter:a 1\nx y\n"
  "found-control:a \001\n"
  "found-minus:b -\n"
  "found-plus:c +x\n"
  "out-of-range:a 2147483648\n"
  "out-of-range-negative:z -2147483649\n"
  "too-many-digits:q 123456789012345 r 1\n"
  "ended:a 1\nb\n"
  "ended-high-byte:\351 \n\n"
)
for entry in "${bad[@]}"; do
  # The format holds no %: printf is given it as such.
  # shellcheck disable=SC2059
  printf "${entry#*:}" >"$in/bad-${entry%%:*}"
  cat "$in/good-mixed" "$in/bad-${entry%%:*}" >"$in/bad-${entry%%:*}-late"
done
# A malformed record after 400 KB of white space and its line ends.
cat "$in/good-white-space" - >"$in/bad-after-white-space" <<<"b x"

# A record starting at every distance from -2 to 40 bytes before a refill
# boundary (the input is a file, so every read but the last fills the
# 128 KiB buffer), one boundary each; then one cut in its digits.
boundary() {
  local file=$1 last=$2 size=0 k=1 d pad record
  local records=("a 1" "Q -2147483648" $'z\t+0000000007' "m  2147483647" "7-9")
  : >"$file"
  for d in $(seq -2 40) last; do
    if [ "$d" = last ]; then
      d=4
      record=$last
    else
      record=${records[$((k % ${#records[@]}))]}
    fi
    pad=$((k * 131072 - d - size))
    {
      head -c "$((pad - 1))" /dev/zero | tr '\0' ' '
      printf '\n%s' "$record"
    } >>"$file"
    size=$((size + pad + ${#record}))
    k=$((k + 1))
  done
  printf '\n' >>"$file"
}
boundary "$in/good-boundaries" "b -12"
boundary "$in/bad-boundaries" "c 4294967296"

# The same build with no emulator gives the bytes each model must give.
run() {  # result folder, input, command
  local r=$1 input=$2 status=0
  shift 2
  "$@" <"$input" >"$r/out" 2>"$r/err" || status=$?
  echo "$status" >"$r/status"
}
# qemu's word on features that it does not emulate, which the program
# never uses.
unwarned() {
  sed -i "/^qemu-[a-z0-9_]*: warning: TCG doesn't support requested feature: /d" "$1"
}

inputs=$(cd "$in" && ls)
for b in "${builds[@]}"; do
  read -r name _ <<<"$b"
  for input in $inputs; do
    r=$work/native-$name/$input
    mkdir -p "$r"
    run "$r" "$in/$input" "build/cpu-$name/rececho"
    want=0
    [[ $input = bad-* ]] && want=1
    if [ "$(cat "$r/status")" != "$want" ] ||
      { [ "$want" = 1 ] && ! grep -q '^rececho: line ' "$r/err"; } ||
      { [ "$want" = 0 ] && [ -s "$r/err" ]; }; then
      head -c 300 "$r/err"
      fail "$name: the native run on $input ends with status $(cat "$r/status"), not $want"
    fi
  done
done

# Models: build, qemu's name, the sets it must have; each run shows the best
# implementation they choose.
no=avx2-no-bmi-no-bmi2-no
models=(
  "x86 pentium2 sse2-no-ssse3-no-$no"
  "x86 coreduo sse2-yes-ssse3-no-$no"
  "x86 core2duo sse2-yes-ssse3-yes-$no"
  "x86 Skylake-Client sse2-yes-ssse3-yes-avx2-yes-bmi-yes-bmi2-yes"
  "x86-64 qemu64 sse2-yes-ssse3-no-$no"
  "x86-64 core2duo sse2-yes-ssse3-yes-$no"
  "x86-64 Skylake-Client,-bmi1,-bmi2 sse2-yes-ssse3-yes-avx2-yes-bmi-no-bmi2-no"
  "x86-64 Skylake-Client sse2-yes-ssse3-yes-avx2-yes-bmi-yes-bmi2-yes"
)
failed=0
count=$(wc -w <<<"$inputs")
for m in "${models[@]}"; do
  read -r name model expected <<<"$m"
  emulator=qemu-i386
  [ "$name" = x86-64 ] && emulator=qemu-x86_64
  said=$("$emulator" -cpu "$model" "$work/probe-$name" 2>/dev/null | tr ' ' -) ||
    said="(the probe failed)"
  case $said in
    *avx2-yes-bmi-yes-bmi2-yes) best=avx2 ;;
    *ssse3-yes*) best=ssse3 ;;
    sse2-yes*) best=sse2 ;;
    *) best=portable ;;
  esac
  line=$(printf '%-6s %-34s %-46s %-8s' "$name" "$model" "${said//-/ }" "$best")
  if [ "$said" != "$expected" ]; then
    echo "$line: FAILED, expected ${expected//-/ }"
    failed=1
    continue
  fi
  differ=()
  first=
  for input in $inputs; do
    r=$work/$name-$model/$input
    mkdir -p "$r"
    run "$r" "$in/$input" "$emulator" -cpu "$model" "build/cpu-$name/rececho"
    unwarned "$r/err"
    parts=
    for part in err out status; do
      if ! cmp -s "$work/native-$name/$input/$part" "$r/$part"; then
        parts+=${parts:+,}$part
        [ -n "$first" ] || first=$input/$part
      fi
    done
    [ -z "$parts" ] || differ+=("$input ($parts)")
  done
  if [ ${#differ[@]} -eq 0 ]; then
    echo "$line: $count inputs as native"
    continue
  fi
  failed=1
  list=${differ[*]:0:4}
  [ ${#differ[@]} -le 4 ] || list+=" and $((${#differ[@]} - 4)) more"
  echo "$line: FAILED, ${#differ[@]} of $count inputs differ: $list"
  # The first lines that differ: < native, > under the model.
  diff "$work/native-$name/$first" "$work/$name-$model/$first" |
    grep -m 4 '^[<>]' | cut -c 1-100 | sed "s|^|    ${first%/*}: |" || true
done
exit "$failed"
