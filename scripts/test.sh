#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the formatting check, the
# windowless and loopback-network tests under AddressSanitizer + UndefinedBehaviorSanitizer, a
# short run of every fuzz target, the threaded tests of the GIF engine, the library's conversion
# thread, the capture, the HTTP agent and the update under
# ThreadSanitizer, then the whole suite
# (windows on Qt's offscreen platform, X11 tests on a private Xvfb display when there is none,
# the screen-cast recording on a private headless Wayland desktop).
# Between the build and the whole suite it installs the build into a scratch folder, and builds,
# installs, starts and purges the Debian package.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh

scripts/install-deps.sh --tests
# The X11 tests record their Xvfb display even when started from a Wayland session; the Wayland
# test names its backend itself.
export VORPLEX_CAPTURE=x11

echo "== formatting"
scripts/check-format.sh

echo "== folders include only the folders below them"
scripts/check-layers.sh

echo "== every shown text of the joined areas in the translations, and translated"
scripts/check-translations.sh

echo "== windowless tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build build-asan
# The full listing goes to a log; on failure it is shown, so the reports are not lost.
if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -L "core|net" --no-tests=error --output-on-failure -j2 >build-asan/ctest.log 2>&1; then
    cat build-asan/ctest.log
    exit 1
fi
grep -E '^(100% tests passed|[0-9]+% tests passed)' build-asan/ctest.log

echo "== fuzz targets, 20 s each from their seeds"
scripts/fuzz.sh --fresh 20

echo "== conversion and capture tests under ThreadSanitizer"
ensure_display
cmake --preset tsan >/dev/null
cmake --build build-tsan --target vp_test_gif_engine vp_test_capture vp_test_library_core
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    build-tsan/tests/gifmaking/vp_test_gif_engine --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    build-tsan/tests/library/vp_test_library_core --gtest_brief=1
# The two-second full-screen recording checks frame timing, which the sanitizer's slowdown of an
# unoptimised build cannot meet; the other recordings exercise the same hand-over.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    build-tsan/tests/recording/vp_test_capture --gtest_brief=1 --gtest_filter=-*TwoSeconds*

echo "== HTTP agent and update tests under ThreadSanitizer"
cmake --build build-tsan --target vp_test_web_net vp_test_web_shutdown vp_test_update_net
for test in web/vp_test_web_net web/vp_test_web_shutdown update/vp_test_update_net; do
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/$test --gtest_brief=1
done

echo "== build"
# In build-ci, a folder of its own: warnings are errors there, and the run command's build/ keeps
# its own flags, so running one command after the other rebuilds nothing the other built.
cmake --preset ci >/dev/null
cmake --build build-ci

echo "== installation"
scripts/check-install.sh build-ci

echo "== Debian package: lintian, install, start, purge"
scripts/check-package.sh build-ci

echo "== recording through the screen-cast portal on headless Wayland desktops (GNOME, sway, KDE)"
# Each test starts its own desktop around it (mutter, sway or KWin, PipeWire, the desktop's
# portal); where one cannot start, CTest reports the test as skipped with the reason.
ctest --test-dir build-ci -L wayland --no-tests=error --output-on-failure

echo "== all tests"
ctest --test-dir build-ci -LE wayland --no-tests=error --output-on-failure -j2
