#!/bin/sh
# Sets everything up and runs the whole test suite. Tests that need a real window run
# on a private Xvfb server; pixel tests render offscreen through SDL.
#   sh scripts/test.sh [--asan] [ctest options]
# --asan builds into build-asan/ with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer and runs the suite there; leaks that SDL, Mesa and libdbus
# make for themselves are suppressed by tests/lsan.supp. ASAN_TARGETS names the only
# targets to build there (all when unset).
# Without --asan, the suite runs, and then the game's own cases (start-up, menus, levels
# played, won and lost, device resets) run once more under the sanitizers: every ball
# deleted, level changed and return to the menu must leave nothing pointing into freed
# level data. SKIP_ASAN=1 leaves that second run out.
set -e
cd "$(dirname "$0")/.."
if [ "$1" = "--asan" ]; then
    shift
    sh scripts/install-deps.sh
    jobs=${JOBS:-$(nproc)}
    san="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
    # The content tools run during the build: they are checked the same way.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DABYSSARA_BENCH=OFF \
        "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san" >/dev/null
    if [ -n "$ASAN_TARGETS" ]; then
        # shellcheck disable=SC2086
        cmake --build build-asan -j"$jobs" --target $ASAN_TARGETS
    else
        cmake --build build-asan -j"$jobs"
    fi
    # SDL and Mesa unload the X11 libraries and the GL driver they loaded while memory
    # that only those still point to stays allocated, and the sanitizer can then neither
    # see it as reachable nor name the library. Loaded up front, they stay to the end.
    multiarch=$(gcc -print-multiarch)
    preload=""
    for lib in dri/swrast_dri.so libX11.so.6 libGLX_mesa.so.0 libEGL_mesa.so.0; do
        [ -e "/usr/lib/$multiarch/$lib" ] && preload="$preload /usr/lib/$multiarch/$lib"
    done
    export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
    LD_PRELOAD="${preload# }" exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
      ctest --test-dir build-asan --output-on-failure -j"$jobs" "$@"
fi
sh scripts/build.sh
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --test-dir build --output-on-failure -j"$(nproc)" "$@" || status=$?
if [ -z "$SKIP_ASAN" ]; then
    ASAN_TARGETS=test_app sh scripts/test.sh --asan \
      -R '^(GameTest|GameFrameTest|Statistics|LevelStart|LevelState)[.]' || status=$?
fi
exit $status
