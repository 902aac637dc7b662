#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs what is missing from Debian's
# packages, then configures and builds into build/. With target names as
# arguments only those are built (run.sh: the program); without, everything
# (test.sh: the program, the tests and the benchmarks). Both use the same
# build/ with the same configuration, so a later build reuses what an earlier
# one made.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/install.sh"

targets=()
for target in "$@"; do
  targets+=(--target "$target")
done

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" "${targets[@]}"
