#!/usr/bin/env bash
# Runs every fuzz target of a build made with the targets installer_fuzz and engine_fuzz, JOBS at a time
# (1: one after the other), each for SECONDS seconds on its corpus (build/fuzz-corpus/<target>, seeded by
# write_seeds), and says which failed, with each target's executions. A failing input is saved as
# build/fuzz-artifacts/<target>/crash-..., leak-..., oom-... or timeout-...; run the target on that file
# alone to reproduce it. Memory is held to 2 GiB a target, an allocation to 2 GiB.
# Usage: tools/run_fuzz.sh <build folder> [seconds] [jobs]
set -uo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-60}
jobs=${3:-1}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
engine="$build/engine_fuzz-build"
installer="$build/installer_fuzz-build"
corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"

"$engine/write_seeds" "$corpus" || exit 1
# What the targets once found joins the seeds: findings/<target>-*.
for finding in "$source_dir"/tests/fuzz/findings/*-*; do
  case "$finding" in *.md) continue ;; esac
  target=$(basename "$finding"); target=${target%%-*}
  mkdir -p "$corpus/$target" && cp "$finding" "$corpus/$target/"
done

# Targets: name and binary. The engine's targets change into a temporary game folder, so every path
# handed to them is absolute.
targets=(install_script:"$installer/fuzz_install_script" install_picture:"$installer/fuzz_install_picture"
  markup_layout:"$installer/fuzz_markup_layout" install_manifest:"$installer/fuzz_install_manifest")
for t in pack loader project bmp png jpeg gif jpeg_set wav ogg error_texts engine_settings project_config save_load \
  save_walk thread_state csv compiler_link system_discs desktop_entries movie; do
  targets+=("$t:$engine/fuzz_$t")
done

# Runs one target; its log is artifacts/<name>.log, and its status artifacts/<name>.status.
run_target() {
  local name=$1 binary=$2
  mkdir -p "$corpus/$name" "$artifacts/$name"
  # libvorbisfile and FFmpeg have no frame pointers: the Ogg and movie targets unwind the slow way there, so
  # that the leak check's suppressions see the libraries' frames.
  local unwind=1
  case "$name" in ogg | movie) unwind=0 ;; esac
  ORVANE_PLATFORM=headless ASAN_OPTIONS="fast_unwind_on_malloc=$unwind" \
    LSAN_OPTIONS="suppressions=$source_dir/tests/fuzz/lsan_suppressions.txt" \
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -artifact_prefix="$artifacts/$name/" "$corpus/$name" 2>"$artifacts/$name.log"
  echo $? >"$artifacts/$name.status"
}

running=0
for entry in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  echo "== ${entry%%:*}: ${seconds}s"
  run_target "${entry%%:*}" "${entry#*:}" &
  running=$((running + 1))
done
wait

failed=()
for entry in "${targets[@]}"; do
  name=${entry%%:*}
  if [ "$(cat "$artifacts/$name.status")" != 0 ]; then
    failed+=("$name")
    echo "== $name failed:"
    tail -n 30 "$artifacts/$name.log"
  fi
  echo "$name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$artifacts/$name.log" | tail -n 1)"
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs and logs in $artifacts)" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds}s clean"
