#!/usr/bin/env bash
# Builds the fuzz targets twice with clang and libFuzzer: once without
# sanitizers, for speed, and once with AddressSanitizer and
# UndefinedBehaviorSanitizer.  Each target fuzzes for a bounded time in the
# fast build, starting from its corpus in the repository (fuzz/corpus/NAME);
# then every input (the repository's and the new ones) is replayed once in
# the sanitizer build.  Targets: the data-file reader, the conversion of
# logger header and data files, the settings readers, the key scripts.  Prints each target's executions per second.
#   FUZZ_SECONDS        how long the data-file target runs (default 60)
#   FUZZ_OTHER_SECONDS  how long each other target runs (default 15)
#   FUZZ_DIR            build and corpus directory (default build-fuzz)
# Needs clang++ and its fuzzer runtime (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
other_seconds=${FUZZ_OTHER_SECONDS:-15}
# Absolute paths: a target may work in a folder of its own (the conversion
# target does), and libFuzzer opens the corpus folders after it has moved.
out=$(realpath -m "${FUZZ_DIR:-build-fuzz}")
seeds=$PWD/fuzz/corpus
cxx=${FUZZ_CXX:-clang++}
targets=(load_fuzz conversion_fuzz config_fuzz keyscript_fuzz)

if ! command -v "$cxx" >/dev/null; then
  echo "fuzz.sh: $cxx not found; install clang and libclang-rt-14-dev" >&2
  exit 1
fi

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
    -DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}" >/dev/null
}
build "$out/fast"
build "$out/sanitized" -DKORVEL_SANITIZE=ON

declare -A rates
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  corpus=$out/corpus/$name
  mkdir -p "$corpus"
  time=$other_seconds
  extra=()
  if [[ $name == load ]]; then
    time=$seconds
    extra=(-max_len=4096 -dict="$PWD/fuzz/r17.dict")
  elif [[ $name == conversion ]]; then
    extra=(-max_len=4096)
  fi
  log=$out/$name.log
  echo "== $target: $time s on one core, without sanitizers"
  "$out/fast/fuzz/$target" -max_total_time="$time" "${extra[@]}" -artifact_prefix="$out/$name-" \
    -print_final_stats=1 "$corpus" "$seeds/$name" >"$log" 2>&1 || {
    tail -40 "$log" >&2
    echo "fuzz.sh: $target found a failure (input in $out/$name-*)" >&2
    exit 1
  }
  rates[$name]=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  echo "== $target: replaying $(ls "$corpus" "$seeds/$name" | wc -l) inputs with the sanitizers"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "$out/sanitized/fuzz/$target" -runs=0 "${extra[@]}" "$corpus" "$seeds/$name" \
    >"$out/$name-replay.log" 2>&1 || {
    tail -40 "$out/$name-replay.log" >&2
    echo "fuzz.sh: $target fails under the sanitizers" >&2
    exit 1
  }
done

echo "Executions per second (one core, no sanitizers):"
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  printf '  %-10s %s\n' "$name" "${rates[$name]:-?}"
done
