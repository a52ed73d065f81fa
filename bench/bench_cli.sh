#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The PDF benchmark through paginor-cli: the same generated photos as bench_generate, written
# with one thread and with every core, side by side in one run.
#   bench/bench_cli.sh BUILD_DIR [jpg|png] [WIDTHxHEIGHT] [PAGES]
# Prints wall time, pages per second, peak memory (GNU time) and PDF size per page.
set -euo pipefail
build=${1:?usage: bench_cli.sh BUILD_DIR [jpg|png] [WIDTHxHEIGHT] [PAGES]}
kind=${2:-jpg}
size=${3:-2000x3000}
pages=${4:-300}
cli="$build/bin/paginor-cli"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# bench_generate makes the four distinct pictures once; a one-page run is enough for that.
"$build/bench/bench_generate" "$kind" "$size" 1 1 "$folder" >/dev/null
mapfile -t distinct < <(ls "$folder"/bench-"$size"-*."$kind")
inputs=()
for ((i = 0; i < pages; ++i)); do
    inputs+=("${distinct[i % ${#distinct[@]}]}")
done

printf '%-8s %10s %10s %12s %12s\n' threads seconds pages/s "peak MB" "KB/page"
for jobs in 1 $(nproc); do
    /usr/bin/time -f '%e %M' -o "$folder/time" \
        "$cli" -q --preset 'iRex iLiad 8"' -j "$jobs" --keep-order -o "$folder/out.pdf" "${inputs[@]}"
    read -r seconds kilobytes <"$folder/time"
    bytes=$(stat -c %s "$folder/out.pdf")
    awk -v j="$jobs" -v s="$seconds" -v k="$kilobytes" -v b="$bytes" -v p="$pages" \
        'BEGIN { printf "%-8s %10.2f %10.2f %12.0f %12.0f\n", j, s, p / s, k / 1024, b / p / 1024 }'
done
