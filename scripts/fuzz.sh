#!/bin/sh
# Builds the fuzz targets of the game's readers with clang and runs each in turn: the
# binary readers (.mdl, .gfd, .dds, .a) from seeds made by our own writers (and the scenes
# of the built game when there are any), the menu description, the level table, the
# settings file, "sounds.ini", JPEG textures and Ogg sounds from the shipped files of an
# install folder (plus a few small writer-made JPEGs).
#   sh scripts/fuzz.sh [SECONDS_EACH] [BUILD_FOLDER] [GAME_FOLDER]
# Defaults: 60 seconds each, build-fuzz/, build/game/. Crashing inputs are kept as
# BUILD_FOLDER/crash-<reader>-*; the exit status is non-zero when a target failed.
set -e
cd "$(dirname "$0")/.."
# The targets bring their own sanitizers; libraries the sanitizer suite preloads for its
# tests would only get in the compiler's way.
unset LD_PRELOAD
seconds=${1:-60}
out=${2:-build-fuzz}
game=${3:-build/game}
mkdir -p "$out"
# The targets that open files by name work in a folder of their own: every path they are
# given must not depend on the current folder.
out=$(cd "$out" && pwd)
if ! { cmake -S fuzz -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$out" -j4; } >"$out/build.log" 2>&1; then
    # The targets compile the readers with a memory-only device (fuzz/memory_device.cpp):
    # a reader that starts calling another device function needs it added there.
    tail -40 "$out/build.log"
    exit 1
fi
"$out/fuzz_seeds" "$out/seeds"
for scene in "$game"/Levels/*.a; do
    [ -f "$scene" ] && cp "$scene" "$out/seeds/scene/generated-$(basename "$scene")"
done
# The shipped menu description, and its first two forms alone, a seed small enough to
# mutate quickly.
mkdir -p "$out/seeds/gui"
if [ -f "$game/Data/GUI.xml" ]; then
    cp "$game/Data/GUI.xml" "$out/seeds/gui/"
    awk '{ print } /<\/Form>/ && ++n == 2 { print "</GUI>"; exit }' "$game/Data/GUI.xml" \
        >"$out/seeds/gui/first-forms.xml"
fi
if [ -d "$game" ]; then
    cp "$game/Data/levels.xml" "$out/seeds/levels/" 2>/dev/null || true
    # Its first two levels alone, a seed small enough to mutate quickly.
    awk '{ print } /<\/LEVEL>/ && ++n == 2 { print "</LEVELS>"; exit }' "$game/Data/levels.xml" \
        >"$out/seeds/levels/first-levels.xml" 2>/dev/null || true
    cp "$game/Data/Settings.xml" "$out/seeds/settings/" 2>/dev/null || true
    cp "$game/sounds.ini" "$out/seeds/sounds/" 2>/dev/null || true
    find "$game/Textures" -iname '*.jpg' -exec cp {} "$out/seeds/jpeg/" \; 2>/dev/null || true
    # The effects; the music tracks are far larger than an input may grow.
    find "$game/Sound" -iname '*.ogg' -size -16k -exec cp {} "$out/seeds/ogg/" \; 2>/dev/null || true
fi
status=0
for reader in mdl gfd dds scene gui levels settings sounds jpeg ogg; do
    target="$out/fuzz_$reader"
    [ -x "$target" ] || continue
    # A scene object takes 500 bytes before its keys: whole level scenes need more room;
    # so do the whole shipped menu description and the small effects. The other inputs
    # stay small enough to run quickly.
    case $reader in
        scene) max_len=65536 ;;
        gui) max_len=12288 ;;
        ogg) max_len=16384 ;;
        levels|jpeg) max_len=4096 ;;
        *) max_len=8192 ;;
    esac
    mkdir -p "$out/corpus/$reader"
    echo "fuzzing $reader for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$out/crash-$reader-" "$out/corpus/$reader" "$out/seeds/$reader" \
            2>"$out/$reader.log"; then
        status=1
        tail -40 "$out/$reader.log"
    else
        grep -E 'stat::number_of_executed_units|cov:' "$out/$reader.log" | tail -2
    fi
done
exit $status
