#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz and runs each for SECONDS.
# Usage: fuzz.sh SECONDS
# Prints one line per target: "fuzz NAME execs=N crashes=C". The inputs that
# crashed are kept in build-fuzz/fuzz-crashes/NAME/, each target's log in
# build-fuzz/fuzz-logs/NAME.log; the grown corpus in build-fuzz/fuzz-corpus/NAME
# is kept for the next run. A crash does not end a target's time: the target
# starts again from its corpus until SECONDS have passed.
# FUZZ_JOBS sets the build's parallelism (default: the core count).
# FUZZ_TARGETS="level music" runs only those targets (two scripts can then
# share the machine's cores, one target each).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz.sh SECONDS}
dir=build-fuzz

# The game's packages and the fuzz build's own compiler and runtime.
bash scripts/deps.sh clang-14 libclang-rt-14-dev >&2

if [ ! -f "$dir/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
        -DHOLLOWMERE_FUZZ=ON -DHOLLOWMERE_TESTS=OFF -DHOLLOWMERE_BENCH=OFF "${launcher[@]}" >/dev/null
fi
# The progress target plays the shipped campaign level: it needs a data root,
# the fuzz tree's own unless HOLLOWMERE_DATA_ROOT names a built one.
targets=(fuzz_all)
[ -n "${HOLLOWMERE_DATA_ROOT:-}" ] || targets+=(hollowmere_data)
cmake --build "$dir" -j "${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}" >"$dir/fuzz-build.log" 2>&1 ||
  { tail -n 40 "$dir/fuzz-build.log" >&2; exit 1; }

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
while read -r name; do
  [ -n "$name" ] || continue
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  corpus=$dir/fuzz-corpus/$name crashes=$dir/fuzz-crashes/$name log=$dir/fuzz-logs/$name.log
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  : >"$log"
  # Seeds: the shipped files fuzz/seeds/NAME.txt names (globs from the
  # repository's root), the inputs kept in fuzz/corpus/NAME, and whatever the
  # target writes itself (the progress target: the game's own save).
  if [ -f "fuzz/seeds/$name.txt" ]; then
    while read -r pattern; do
      [ -n "$pattern" ] || continue
      for f in $pattern; do [ -f "$f" ] && cp "$f" "$corpus/seed-$(basename "$f")"; done
    done <"fuzz/seeds/$name.txt"
  fi
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  export HOLLOWMERE_FUZZ_WRITE_SEED=$corpus/seed-game-save.json
  dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
  execs=0 found=0
  end=$((SECONDS + seconds))
  while ((SECONDS < end)); do
    before=$(find "$crashes" -type f | wc -l)
    run_log=$(mktemp)
    # -close_fd_mask=1: the game's own log lines would drown the fuzzer's.
    "$dir/game/fuzz_$name" "$corpus" "${seeds[@]}" "${dict[@]}" -max_total_time=$((end - SECONDS)) \
      -timeout=30 -rss_limit_mb=4096 -close_fd_mask=1 -print_final_stats=1 \
      -artifact_prefix="$crashes/" >"$run_log" 2>&1 && rc=0 || rc=$?
    cat "$run_log" >>"$log"
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run_log" | tail -n1)
    execs=$((execs + ${n:-0}))
    rm -f "$run_log"
    after=$(find "$crashes" -type f | wc -l)
    found=$((found + after - before))
    # Stopped without leaving an input (it could not start): no point going on.
    if ((rc != 0 && after == before)); then found=$((found + 1)); break; fi
    ((rc == 0)) && break
  done
  ((found == 0)) || status=1
  echo "fuzz $name execs=$execs crashes=$found"
done <"$dir/fuzz_targets.txt"
exit $status
