#!/usr/bin/env bash
# Runs the whole-program benchmarks one after the other and prints their figures: start-up
# against a bare Qt window (startup.sh), waiting shown and in the tray (idle.sh), the exit after
# SIGTERM with 100,000 entries (exit.sh), and playing the busy 32-channel module beside
# openmpt123 and xmp through PulseAudio (cpu_pulse.sh). Builds nothing.
#
# Usage: bench/program.sh path/to/vorkalin
set -euo pipefail
program=${1:?usage: bench/program.sh path/to/vorkalin}
here=$(dirname "$(realpath "$0")")
figures='^(startup_|rss_|idle_|exit_|cpu_)'
"$here/startup.sh" "$program" 9 | grep -E "$figures"
"$here/idle.sh" "$program" 20 | grep -E "$figures"
"$here/exit.sh" "$program" 7 | grep -E "$figures"
"$here/cpu_pulse.sh" "$program" 15 3 | grep -E "$figures|threads in"
