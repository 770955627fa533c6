# shellcheck shell=bash
# A recorder on the null sink's monitor (tests/lib/server.sh), writing raw
# 16-bit mono samples at RATE. Where something happened on the sink is read
# off the recording itself, by its count of samples: the sink's own sample
# clock, which a loaded machine cannot stretch the way it stretches `sleep`.

# Starts recording the sink's monitor into $1 and returns once samples
# arrive; the recorder's messages go to $WORK/recorder.log. Sets RECORDING
# and RECORDER_PID. Returns 1 when no sample arrives within 20 s.
start_recording() {
  RECORDING=$1
  : >"$WORK/recorder.log"
  parec -d null.monitor --raw --format=s16le --rate="$RATE" --channels=1 \
    --latency-msec=20 >"$RECORDING" 2>"$WORK/recorder.log" &
  RECORDER_PID=$!
  track_pid "$RECORDER_PID"
  if ! wait_until 20 test -s "$RECORDING"; then
    echo "the recorder got no samples: $(cat "$WORK/recorder.log")" >&2
    return 1
  fi
}

# Stops the recorder once the sink has played another half second, so that
# the last audio played before the call is in the recording.
stop_recording() {
  if kill -0 "$RECORDER_PID" 2>/dev/null; then
    wait_recorded 0.5 || true
  fi
  kill -TERM "$RECORDER_PID" 2>/dev/null || true
  wait "$RECORDER_PID" 2>/dev/null || true
  forget_pid "$RECORDER_PID"
}

# Bytes in the recording so far: its position on the sink's clock.
recorded_bytes() {
  stat -c %s "$RECORDING"
}

# Seconds of the recording up to the byte position $1.
bytes_to_seconds() {
  awk -v b="$1" -v rate="$RATE" 'BEGIN { printf "%.3f", b / (2 * rate) }'
}

# Returns once the sink has played $1 seconds more, by its own clock (see
# wait_recorded_to).
wait_recorded() {
  wait_recorded_to "$(awk -v b="$(recorded_bytes)" -v s="$1" -v rate="$RATE" \
    'BEGIN { printf "%d", b + s * 2 * rate }')"
}

# Returns once the recording holds $1 bytes; 1, after saying so, when it
# stops growing for 10 s first.
wait_recorded_to() {
  local last
  last=$(recorded_bytes)
  while ((last < $1)); do
    if ! wait_until 10 recording_grew_past "$last"; then
      echo "the recorder stopped taking samples: $(cat "$WORK/recorder.log")" >&2
      return 1
    fi
    last=$(recorded_bytes)
  done
}

# True once the recording holds more than $1 bytes.
recording_grew_past() {
  (($(recorded_bytes) > $1))
}

# True once the recording holds sound after its byte position $1: a sample
# of at least 1% of full scale, as sox's silence effect takes it (the
# keep-awake stream plays nothing but zeros).
heard_since() {
  tail -c +"$(($1 / 2 * 2 + 1))" "$RECORDING" | od -An -v -t d2 |
    awk '!loud { for (i = 1; i <= NF; i++) if ($i >= 328 || $i <= -328) loud = 1 }
      END { exit !loud }'
}

# Seconds of sound (voiced_seconds in measures.sh) in the recording after
# its byte position $1.
voiced_since() {
  voiced_seconds <(tail -c +"$(($1 / 2 * 2 + 1))" "$RECORDING")
}

# Builds bench/sink_clock.c, which records the sink and places a program's
# start, its signals and its end on that recording, as $WORK/sink_clock.
build_sink_clock() {
  local pulse_simple
  read -r -a pulse_simple <<<"$(pkg-config --cflags --libs libpulse-simple)"
  cc -O2 -o "$WORK/sink_clock" bench/sink_clock.c "${pulse_simple[@]}"
}
