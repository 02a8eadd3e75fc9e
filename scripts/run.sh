#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its embedded
# database. Arguments go to the program (for example --data-dir DIR).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
"$here/build.sh"
exec "$here/../${KAIDAN_BUILD_DIR:-build}/app/kaidan" "$@"
