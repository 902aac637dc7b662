#!/usr/bin/env bash
# Installs what is missing, builds the program alone and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" sorrelby
exec "$root/build/sorrelby" "$@"
