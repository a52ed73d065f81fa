#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A scanned book given as a PDF, re-fitted to the display: paginor-cli on the PDF itself against
# what one would do without it, pdftoppm drawing every page at the same resolution (the display's
# height) into PNG files, then paginor-cli on those; and the same through uncompressed TIFF files,
# since most of the PNG route's time is pdftoppm's PNG encoder rather than its drawing. All are
# timed in the same run, round after round in turn; the medians are printed.
#   bench/bench_pdfsource.sh BUILD_DIR [PAGES] [ROUNDS] [JOBS]
set -euo pipefail
build=${1:?usage: bench_pdfsource.sh BUILD_DIR [PAGES] [ROUNDS] [JOBS]}
pages=${2:-300}
rounds=${3:-3}
jobs=${4:-$(nproc)}
cli="$build/bin/paginor-cli"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

"$build/bench/bench_scannedpdf" "$folder/scan.pdf" "$pages"
printf 'source: %s pages, %s MB\n' "$pages" "$(($(stat -c %s "$folder/scan.pdf") / 1000000))"
# The default display, 768 x 935: an A4 page fits by its height.
config="$folder/config.ini"
: >"$config"

direct() {
    "$cli" -q --config "$config" -j "$jobs" -o "$folder/direct.pdf" "$folder/scan.pdf"
}
through_png() {
    rm -rf "$folder/png" && mkdir "$folder/png"
    pdftoppm -gray -png -scale-to-x -1 -scale-to-y 935 "$folder/scan.pdf" "$folder/png/p"
    "$cli" -q --config "$config" -j "$jobs" -o "$folder/png.pdf" "$folder/png"
}
through_tiff() {
    rm -rf "$folder/tiff" && mkdir "$folder/tiff"
    pdftoppm -gray -tiff -scale-to-x -1 -scale-to-y 935 "$folder/scan.pdf" "$folder/tiff/p"
    "$cli" -q --config "$config" -j "$jobs" -o "$folder/tiff.pdf" "$folder/tiff"
}

seconds() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}

declare -a direct_times png_times tiff_times
for ((round = 0; round < rounds; ++round)); do
    direct_times+=("$(seconds direct)")
    png_times+=("$(seconds through_png)")
    tiff_times+=("$(seconds through_tiff)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
d=$(median "${direct_times[@]}")
p=$(median "${png_times[@]}")
t=$(median "${tiff_times[@]}")
printf '%-34s %10s %10s\n' "" seconds pages/s
awk -v s="$d" -v n="$pages" 'BEGIN { printf "%-34s %10.2f %10.2f\n", "paginor-cli on the PDF", s, n / s }'
awk -v s="$p" -v n="$pages" 'BEGIN { printf "%-34s %10.2f %10.2f\n", "pdftoppm to PNG, then paginor-cli", s, n / s }'
awk -v s="$t" -v n="$pages" 'BEGIN { printf "%-34s %10.2f %10.2f\n", "pdftoppm to TIFF, then paginor-cli", s, n / s }'
awk -v d="$d" -v p="$p" -v t="$t" 'BEGIN { printf "speed-up: %.2fx against PNG, %.2fx against TIFF\n", p / d, t / d }'
