#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything three times (plain, with ASan+UBSan and with
# TSan) and runs every test in each build. Exit code 0 only when all passed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# Each stage says how long it took, and the run ends with the list of them.
timings=()
stage_started=$SECONDS
stage_name=""
begin_stage() {
  end_stage
  stage_name=$1
  stage_started=$SECONDS
  echo "== $stage_name"
}
end_stage() {
  if [ -n "$stage_name" ]; then
    local took=$((SECONDS - stage_started))
    echo "== $stage_name: $((took / 60)) min $((took % 60)) s"
    timings+=("$(printf '%-34s %4d s' "$stage_name" "$took")")
  fi
  stage_name=""
}

begin_stage "set-up (Debian packages)"
tools/setup-debian.sh

jobs=$(nproc)
status=0
for variant in release asan tsan; do
  dir=build-$variant
  runner=()
  case $variant in
    release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DVQ_SANITIZE=ON -DVQ_BUILD_BENCH=OFF) ;;
    # -O1 keeps TSan's stacks readable and its runs quick.
    tsan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" -DVQ_SANITIZE_THREAD=ON -DVQ_BUILD_BENCH=OFF)
          # gcc 12's TSan cannot place its shadow memory under the larger address randomisation
          # of some kernels; without randomisation it always can.
          runner=(setarch "$(uname -m)" -R) ;;
  esac
  begin_stage "configure and build ($variant)"
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  begin_stage "tests ($variant)"
  # TSan reports also go to files, so that one in a child process whose exit status no test
  # looks at still fails the run.
  rm -f "$dir"/tsan-report.*
  # The virtual cooler is preloaded into sanitized programs after the sanitizer runtime.
  if ! ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
       LSAN_OPTIONS=suppressions=$top/tools/lsan-suppressions.txt \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       TSAN_OPTIONS="suppressions=$top/tools/tsan-suppressions.txt halt_on_error=1 second_deadlock_stack=1 log_path=$top/$dir/tsan-report" \
       "${runner[@]}" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300; then
    status=1
  fi
  if compgen -G "$dir/tsan-report.*" >/dev/null; then
    echo "== ThreadSanitizer reports ($variant)"
    cat "$dir"/tsan-report.*
    status=1
  fi
done

# The archive extraction under libFuzzer (clang), from the seed corpus, for a bounded time; a
# crash or a sanitizer report fails the run.
begin_stage "fuzz ExtractArchive (60 s)"
fuzz=build-fuzz
if CC=clang CXX=clang++ cmake -S tests/fuzz -B "$fuzz" >/dev/null && cmake --build "$fuzz" -j "$jobs"; then
  rm -rf "$fuzz/corpus" && mkdir -p "$fuzz/corpus"
  if ! { "$fuzz/make_extract_seeds" "$fuzz/corpus" &&
         UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
         "$fuzz/extract_archive_fuzz" -max_total_time=60 -timeout=20 -rss_limit_mb=2048 \
           -artifact_prefix="$fuzz/" "$fuzz/corpus"; }; then
    status=1
  fi
else
  status=1
fi
end_stage
echo "== stage times"
printf '%s\n' "${timings[@]}"
echo "== total: $((SECONDS / 60)) min $((SECONDS % 60)) s, $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
