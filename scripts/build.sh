#!/usr/bin/env bash
# Configures (once) and builds into build/ with Ninja. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KAIDAN_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# Qt's moc step does not notice a source file that was added to a module
# after the last build; when the set of sources changes, make it look again.
sources=$(find . -path "./$build_dir" -prune -o -path ./.git -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort | md5sum)
if [ "$(cat "$build_dir/.sources" 2>/dev/null)" != "$sources" ]; then
  find "$build_dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  echo "$sources" > "$build_dir/.sources"
fi
cmake --build "$build_dir" --parallel "${KAIDAN_JOBS:-2}"
