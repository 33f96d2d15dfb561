#!/bin/sh
# A long run of the game under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer: the soak driver plays levels, goes through the menus and the
# map, restarts levels, loses lives, changes the resolution and the full screen through
# the options, forces device resets and saves the profile, until the time is up.
#
#   sh scripts/soak.sh [minutes]          the soak, 60 minutes when not given
#   sh scripts/soak.sh --kill [count]     the kill test, 200 kills when not given
#
# The soak builds into build-asan/ exactly as `scripts/test.sh --asan` does (and shares
# that build), plays in a private home under build-asan/soak/, and ends with the line
#   soak: 212 levels 431 saves 96 resets 0 reports rss 88 MB to 90 MB
# where reports counts the sanitizers' findings (their full text is in the log named
# above the line) and rss is the driver's resident memory after its first level and at
# its end. A driver that dies is started again for the time that is left, and its death
# is one more report.
#
# The kill test runs the same driver, saving the profile often, and kills it with SIGKILL
# at a random moment, over and over; after each kill the game's own settings reader
# (tools/settings_check) must find a complete profile set. It runs the plain build in
# build/, which starts in a second instead of the sanitizers' five, so that the kills
# land in play and saves rather than in start-up. It ends with
#   kill test: 200 kills 0 failures
set -e
cd "$(dirname "$0")/.."
mode=soak
minutes=60
kills=200
case "$1" in
--kill) mode=kill; [ -n "$2" ] && kills=$2 ;;
"") ;;
*) minutes=$1 ;;
esac

sh scripts/install-deps.sh
jobs=${JOBS:-6}
if [ "$mode" = kill ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs" --target soak settings_check game_data >/dev/null
    driver=$(pwd)/build/tools/soak
    checker=$(pwd)/build/tools/settings_check
    work=$(pwd)/build/soak
    preload=""
else
    san="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DABYSSARA_BENCH=OFF \
        "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san" >/dev/null
    cmake --build build-asan -j"$jobs" --target soak settings_check game_data >/dev/null
    # SDL and Mesa unload the X11 libraries and the GL driver they loaded while memory
    # that only those still point to stays allocated (see scripts/test.sh): loaded up
    # front, they stay to the end.
    multiarch=$(gcc -print-multiarch)
    preload=""
    for lib in dri/swrast_dri.so libX11.so.6 libGLX_mesa.so.0 libEGL_mesa.so.0; do
        [ -e "/usr/lib/$multiarch/$lib" ] && preload="$preload /usr/lib/$multiarch/$lib"
    done
    export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
    driver=$(pwd)/build-asan/tools/soak
    checker=$(pwd)/build-asan/tools/settings_check
    work=$(pwd)/build-asan/soak
fi
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
log="$work/$mode.log"
: >"$log"

now() { date +%s; }

# The sanitizers' findings in the log: each report starts with one of these lines.
count_reports() {
    grep -cE '^==[0-9]+==ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" || true
}

if [ "$mode" = soak ]; then
    end=$(( $(now) + minutes * 60 ))
    levels=0 saves=0 resets=0 deaths=0 rss_start="" rss_end=""
    run=0
    while [ "$(now)" -lt "$end" ]; do
        left=$(( end - $(now) ))
        run=$((run + 1))
        status=0
        LD_PRELOAD="${preload# }" "$driver" --seconds "$left" --seed "$run" >"$work/run.out" 2>>"$log" || status=$?
        cat "$work/run.out" >>"$log"
        line=$(grep '^soak driver:' "$work/run.out" | tail -n 1)
        if [ -n "$line" ]; then
            set -- $line
            # soak driver: L levels S saves R resets rss A MB to B MB
            levels=$((levels + $3)) saves=$((saves + $5)) resets=$((resets + $7))
            [ -z "$rss_start" ] && rss_start=${10}
            rss_end=${13}
        fi
        if [ "$status" -ne 0 ]; then
            deaths=$((deaths + 1))
            echo "soak: the driver ended with status $status (run $run)" >>"$log"
            # A driver that cannot even start would only fail again.
            [ -z "$line" ] && [ "$run" -ge 3 ] && [ "$levels" -eq 0 ] && break
        fi
    done
    reports=$(( $(count_reports) + deaths ))
    echo "soak: the log is $log"
    echo "soak: $levels levels $saves saves $resets resets $reports reports rss ${rss_start:-0} MB to ${rss_end:-0} MB"
    exit 0
fi

# The kill test. The players first, made through the login as a player makes them.
LD_PRELOAD="${preload# }" "$driver" --setup >>"$log" 2>&1
"$checker" SOAK SOAK2 >>"$log" 2>&1 || { echo "kill test: the players could not be made (see $log)"; exit 1; }
failures=0
i=0
while [ "$i" -lt "$kills" ]; do
    i=$((i + 1))
    # A moment from the start-up to well into play: 0 to 8 seconds.
    delay=$(awk -v seed="$i" 'BEGIN { srand(seed * 7919); printf "%.3f", rand() * 8 }')
    LD_PRELOAD="${preload# }" "$driver" --seconds 60 --seed "$i" --save-often >/dev/null 2>>"$log" &
    pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! "$checker" SOAK SOAK2 >>"$log" 2>&1; then
        failures=$((failures + 1))
        echo "kill test: kill $i after ${delay}s left an incomplete settings file" >>"$log"
        cp "$XDG_DATA_HOME/Korvath/Vemra/Settings.xml" "$work/failed-$i.xml" 2>/dev/null || true
    fi
done
echo "kill test: the log is $log"
echo "kill test: $kills kills $failures failures"
