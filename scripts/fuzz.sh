#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time: the data file
# reader, seeded with the demo survey, and the conversion of logger files,
# seeded with small pairs (fuzz/conversion_seeds).
#   FUZZ_SECONDS   how long to run each target (default 60)
#   FUZZ_DIR       build and corpus directory (default build-fuzz)
# Needs clang++ and its fuzzer runtime (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
out=${FUZZ_DIR:-build-fuzz}
cxx=${FUZZ_CXX:-clang++}

if ! command -v "$cxx" >/dev/null; then
  echo "fuzz.sh: $cxx not found; install clang and libclang-rt-14-dev" >&2
  exit 1
fi
mkdir -p "$out/corpus" "$out/seeds"
cp demo/*.R17 "$out/seeds/"
# Inputs that once broke a check stay in the seeds.
cp fuzz/regressions/* "$out/seeds/"

# The reader and the number conversion carry the fuzzer's coverage; the
# platform's file channel is built with the sanitizers only, so that the
# fuzzer spends its time on the format rather than on reading bytes.
flags=(-std=c++20 -O1 -g -Wall -Wextra -Isrc -fno-omit-frame-pointer
       -fsanitize=address,undefined -fno-sanitize-recover=undefined)
"$cxx" "${flags[@]}" -c src/platform/files.cpp -o "$out/files.o"
"$cxx" "${flags[@]}" -c src/platform/errors.cpp -o "$out/errors.o"
"$cxx" "${flags[@]}" -fsanitize=fuzzer \
  fuzz/load_fuzz.cpp \
  src/store/data_file.cpp src/store/survey_store.cpp \
  src/ui/numtext.cpp \
  "$out/files.o" "$out/errors.o" \
  -o "$out/load_fuzz"

UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
ASAN_OPTIONS=detect_leaks=1 \
  "$out/load_fuzz" -max_total_time="$seconds" -max_len=4096 -dict=fuzz/r17.dict \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" "$out/seeds"

# The conversion of logger header and data files (the target works in a
# temporary directory of its own, so its paths are absolute).
mkdir -p "$out/conv-corpus"
"$cxx" "${flags[@]}" -fsanitize=fuzzer \
  fuzz/conversion_fuzz.cpp \
  src/logger/conversion.cpp \
  src/store/data_file.cpp src/store/survey_store.cpp \
  src/ui/numtext.cpp \
  "$out/files.o" "$out/errors.o" \
  -o "$out/conversion_fuzz"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
ASAN_OPTIONS=detect_leaks=1 \
  "$out/conversion_fuzz" -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix="$(realpath "$out")/conv-" -print_final_stats=1 \
  "$(realpath "$out/conv-corpus")" "$PWD/fuzz/conversion_seeds"
