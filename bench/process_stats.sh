# What a process has cost so far, read from /proc; sourced by the desktop
# benches. per_minute needs `seconds`, the span measured.

# CPU time in microseconds, summed over the process's threads: schedstat
# counts nanoseconds on the CPU, finer than the 10 ms ticks of /proc/PID/stat.
cpu_us() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print int(sum / 1000) }'; }
switches() {
  cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { sum += $2 } END { print sum }'
}
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
per_minute() { echo $(( $1 * 60 / seconds / 1000 )); }  # microseconds over the span -> ms/min
