# Sourced by the benchmarks that play into PulseAudio.
#
# start_null_sink FOLDER: starts a PulseAudio server of the caller's own (in the caller's
# XDG_RUNTIME_DIR, with HOME as it is) with one null sink, "bench_null", as its default, its log
# in FOLDER/pulseaudio.log; sets pulse_pid. Returns 1, the log on standard error, when the
# server does not answer within 5 s. The caller ends the server (kill -TERM "$pulse_pid").
start_null_sink() {
  pulseaudio --system=false --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load="module-null-sink sink_name=bench_null" --load=module-native-protocol-unix \
    >"$1/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  if ! pactl info >/dev/null 2>&1; then
    echo "PulseAudio did not start:" >&2
    cat "$1/pulseaudio.log" >&2
    return 1
  fi
  pactl set-default-sink bench_null
}
