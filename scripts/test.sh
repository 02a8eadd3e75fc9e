#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite with CTest
# (offscreen, each test on its own temporary data folder).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
"$here/build.sh"
cd "$here/../${KAIDAN_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --timeout 900 -j "${KAIDAN_TEST_JOBS:-2}" "$@"
