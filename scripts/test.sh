#!/usr/bin/env bash
# Installs what is missing, builds Quillmart with its tests, and runs the whole suite
# twice: a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

jobs=$(nproc)

# Every source in the repository's own style.
(cd "$root" && find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 \
  | xargs -0 clang-format --dry-run -Werror)

export QT_QPA_PLATFORM=offscreen

run_suite() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

# A private CUPS server with a PDF queue for the real-printer test.
source "$root/scripts/cups_server.sh"
cups_start
# A private PostgreSQL server for the shop-server tests.
source "$root/scripts/postgres_server.sh"
pg_start
trap 'cups_stop; pg_stop' EXIT

# The normal build has the flags the package is built with: the package is made from it.
source "$root/scripts/build_flags.sh"
hardened_flags "$root"
run_suite "$root/build" "${hardened[@]}"

# The real program under Xvfb, driven as a user would.
"$root/tests/e2e/e2e.sh" "$root/build"
# Two counters on two displays selling into the private shop server at once.
"$root/tests/e2e/counters.sh" "$root/build" 100
# The desktop keyring, for real: a private GNOME Keyring on a session bus of its own.
"$root/tests/keyring/keyring_test.sh" "$root/build"

# The Debian package, made from that build: checked by lintian and the desktop's validators,
# installed over an older version, started, removed; the shop's data never touched.
"$root/tests/package/package_test.sh" "$root/build"

# The libFuzzer targets, briefly (run them longer by hand: tests/fuzz/run.sh 600).
"$root/tests/fuzz/run.sh" 10

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLMART_SANITIZE=ON -DQUILLMART_BENCH=OFF
