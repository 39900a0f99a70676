# Sourced by the run command and the user installation.
# build_programs REPO: configures REPO/build and builds the two programs, vorplex and vorplex-gif.
# The tests and benchmarks are configured too only where their packages are installed (after the
# test command), so that a user who only wants the program needs none of the test bench.
build_programs() {
    local repo=$1 pkg with_tests=ON
    for pkg in libgtest-dev libgmock-dev libbenchmark-dev; do
        [[ $(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true) == "install ok installed" ]] ||
            with_tests=OFF
    done
    cmake --preset dev -S "$repo" -DVP_TESTS=$with_tests -DVP_BENCH=$with_tests >/dev/null
    cmake --build "$repo/build" --target vorplex vorplex-gif
}
