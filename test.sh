#!/usr/bin/env bash
# Builds and runs every test suite: native, native with sanitizers, the
# Windows build under Wine, a short run of every fuzz target, the Debian
# package of qvn unpacked and used, and the portable package used from
# outside in a fresh Wine prefix. Exits non-zero
# when any suite fails.
set -uo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh all || exit 1

failed=()
run_suite() {
  local preset=$1
  echo "=== $preset ==="
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset"; then
    failed+=("$preset (build)")
    return
  fi
  if [ "$preset" = mingw ]; then
    tools/wine-ctest.sh build/mingw --output-on-failure || failed+=("$preset")
  else
    ctest --preset "$preset" || failed+=("$preset")
  fi
}

for preset in native native-asan mingw; do run_suite "$preset"; done
echo "=== fuzz ==="
tools/run-fuzzers.sh "${QUORVANE_FUZZ_SECONDS:-10}" || failed+=(fuzz)
echo "=== deb ==="
tools/check-deb.sh || failed+=(deb)
echo "=== package ==="
tools/check-package.sh || failed+=(package)

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
