#!/bin/sh
# Builds the fuzz targets of the binary readers (.mdl, .gfd, .dds) with clang and runs
# each in turn, starting from seeds made by our own writers.
#   sh scripts/fuzz.sh [SECONDS_EACH] [BUILD_FOLDER]
# Defaults: 60 seconds each, build-fuzz/. Crashing inputs are kept as
# BUILD_FOLDER/crash-<reader>-*; the exit status is non-zero when a target failed.
set -e
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=${2:-build-fuzz}
mkdir -p "$out"
if ! { cmake -S fuzz -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$out" -j4; } >"$out/build.log" 2>&1; then
    # The targets compile the readers with a memory-only device (fuzz/memory_device.cpp):
    # a reader that starts calling another device function needs it added there.
    tail -40 "$out/build.log"
    exit 1
fi
"$out/fuzz_seeds" "$out/seeds"
status=0
for reader in mdl gfd dds; do
    target="$out/fuzz_$reader"
    [ -x "$target" ] || continue
    mkdir -p "$out/corpus/$reader"
    echo "fuzzing $reader for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$out/crash-$reader-" "$out/corpus/$reader" "$out/seeds/$reader" \
            2>"$out/$reader.log"; then
        status=1
        tail -40 "$out/$reader.log"
    else
        grep -E 'stat::number_of_executed_units|cov:' "$out/$reader.log" | tail -2
    fi
done
exit $status
