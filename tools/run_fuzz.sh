#!/usr/bin/env bash
# Runs every fuzz target of a build made with the targets installer_fuzz and engine_fuzz, one after the
# other, each for SECONDS seconds on its corpus (build/fuzz-corpus/<target>, seeded by write_seeds), and
# says which failed. A failing input is saved as build/fuzz-artifacts/<target>/crash-..., leak-... or
# timeout-...; run the target on that file alone to reproduce it.
# Usage: tools/run_fuzz.sh <build folder> [seconds]
set -uo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-60}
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
  markup_layout:"$installer/fuzz_markup_layout")
for t in pack loader project bmp png jpeg gif jpeg_set wav ogg error_texts engine_settings project_config save_load save_walk thread_state; do
  targets+=("$t:$engine/fuzz_$t")
done

failed=()
for entry in "${targets[@]}"; do
  name=${entry%%:*}
  binary=${entry#*:}
  mkdir -p "$corpus/$name" "$artifacts/$name"
  # The Ogg target's leak check skips libvorbisfile's own leak; the library has no frame pointers, so its
  # stacks are unwound the slow way there to reach the ov_open_callbacks frame.
  unwind=1
  [ "$name" = ogg ] && unwind=0
  echo "== $name: ${seconds}s"
  if ! ORVANE_PLATFORM=headless ASAN_OPTIONS="fast_unwind_on_malloc=$unwind" \
      LSAN_OPTIONS="suppressions=$source_dir/tests/fuzz/lsan_suppressions.txt" \
      "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/$name/" "$corpus/$name" 2>"$artifacts/$name.log"; then
    failed+=("$name")
    tail -n 30 "$artifacts/$name.log"
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$artifacts/$name.log" | tail -n 1
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs and logs in $artifacts)" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds}s clean"
