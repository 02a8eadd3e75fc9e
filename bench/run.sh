#!/usr/bin/env bash
# Every benchmark that holds our work against a baseline, in one command.
# Builds a Release tree with the benchmarks (build-bench/), makes or reuses
# the data folders (200,000 and 1,000,000 notes under $KAIDAN_BENCH_DIR),
# runs each pair (ours and the baseline alternating) and prints one table:
# benchmark, ours, baseline, median ratio, min–max, target, met.
#
#   bench/run.sh                 everything
#   bench/run.sh delivery ledger only these executables (bench_<name>)
#   KAIDAN_BENCH_SIZES=200000 bench/run.sh   one folder size only
#
# The server benchmark needs PostgreSQL's server binaries (it starts its own
# throw-away server); it is left out when they are missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${KAIDAN_BENCH_BUILD:-$root/build-bench}
export KAIDAN_BENCH_DIR=${KAIDAN_BENCH_DIR:-/tmp/kaidan-bench}
sizes=${KAIDAN_BENCH_SIZES:-200000 1000000}
all=(delivery ledger stats server import grid masterdata database startup)
wanted=("$@")
[ ${#wanted[@]} -eq 0 ] && wanted=("${all[@]}")

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
targets=()
for w in "${wanted[@]}"; do
  if [ "$w" = server ] && [ ! -x "$pg_bin/initdb" ]; then
    echo "bench_server left out: no PostgreSQL server binaries" >&2
    continue
  fi
  targets+=("bench_$w")
done

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAIDAN_BUILD_BENCH=ON -DKAIDAN_BUILD_TESTS=OFF
fi
cmake --build "$build" --target "${targets[@]}"

out=$(mktemp -d /tmp/kaidan-bench-run.XXXXXX)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
run() { # name size filter
  local name=$1 size=$2 filter=$3
  echo "== $name ${size:+($size notes)}" >&2
  KAIDAN_BENCH_NOTES=$size "$build/bench/$name" --benchmark_filter="$filter" \
    --benchmark_format=console --benchmark_out_format=json \
    --benchmark_out="$out/$name-${size:-0}.json" >&2
}
for t in "${targets[@]}"; do
  case $t in
    bench_delivery)
      for n in $sizes; do run "$t" "$n" 'BM_Store50Lines|BM_ProductSearch|BM_HistoryOpen|BM_HistoryJump|BM_Backup'; done ;;
    bench_ledger)
      for n in $sizes; do run "$t" "$n" 'BM_PickerKeystroke|BM_Statement'; done ;;
    bench_stats|bench_server)
      for n in $sizes; do run "$t" "$n" 'BM_(Server_)?(SalesYear|Store50Lines|HistoryOpen)(_Window)?/?'; done ;;
    bench_startup) run "$t" "" 'BM_Startup' ;;
    bench_import) run "$t" "" 'BM_ImportProducts/' ;;
    *) run "$t" "" '.' ;;
  esac
done
python3 "$root/bench/tools/table.py" "$out"/*.json | tee "$out/table.txt"
echo "(results kept in $out)" >&2
