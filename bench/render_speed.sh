#!/usr/bin/env bash
# Measures the render speed of vorkalin-render beside `openmpt123 --render` on the same module
# in the same run: both write a 44.1 kHz, 16-bit stereo WAV file of one pass through the song
# (openmpt123 with --no-float --dither 0; vorkalin-render with its defaults, which are the
# player's: no filter, volume 64). The two alternate, round after round, so that both see the
# same machine; each one's best (shortest) wall time counts. The module defaults to the busy
# 32-channel extended module of the render benchmark, written by vorkalin-bench --write-busy-xm.
# Builds nothing.
#
# Usage: bench/render_speed.sh path/to/vorkalin-render [rounds] [module]
# Prints:
#   audio_seconds: A              (the length of the rendered song)
#   vorkalin_render_s: V          (best wall time)
#   openmpt123_render_s: O
#   ratio_vorkalin_to_openmpt123: R   (target: not above 1)
# Needs openmpt123 (Debian: openmpt123), which scripts/install-deps.sh does not install.
set -euo pipefail
export LC_ALL=C

usage="usage: bench/render_speed.sh path/to/vorkalin-render [rounds] [module]"
render=$(realpath "${1:?$usage}")
rounds=${2:-5}
module=${3:-}
command -v openmpt123 >/dev/null || { echo "render_speed.sh: openmpt123 is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$module" ]; then
  bench=$(dirname "$render")/../bench/vorkalin-bench
  [ -x "$bench" ] || { echo "render_speed.sh: no module given and no $bench to write one" >&2; exit 1; }
  module="$work/busy.xm"
  "$bench" --write-busy-xm "$module" >/dev/null
else
  cp "$module" "$work/$(basename "$module")"
  module="$work/$(basename "$module")"
fi

# Wall time of "$@" in seconds, with millisecond resolution.
seconds_of() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

best_vorkalin=""
best_openmpt=""
for ((round = 1; round <= rounds; round++)); do
  v=$(seconds_of "$render" "$module" "$work/vorkalin.wav")
  o=$(seconds_of openmpt123 --quiet --render --force --samplerate 44100 --no-float --dither 0 \
    --output-type wav "$module")
  echo "round $round: vorkalin-render $v s, openmpt123 $o s"
  best_vorkalin=$(smaller "$v" "$best_vorkalin")
  best_openmpt=$(smaller "$o" "$best_openmpt")
done

for output in "$work/vorkalin.wav" "$module.wav"; do
  [ -s "$output" ] || { echo "render_speed.sh: nothing was written to $output" >&2; exit 1; }
done
bytes=$(stat -c %s "$work/vorkalin.wav")
echo "audio_seconds: $(awk -v b="$bytes" 'BEGIN { printf "%.1f", (b - 44) / (44100 * 4) }')"
echo "vorkalin_render_s: $best_vorkalin"
echo "openmpt123_render_s: $best_openmpt"
echo "ratio_vorkalin_to_openmpt123: $(awk -v v="$best_vorkalin" -v o="$best_openmpt" \
  'BEGIN { printf "%.3f", v / o }')"
