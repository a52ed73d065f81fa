#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of paginor-cli on pictures whose headers claim 16384 x 16384 pixels (RLE BMPs of
# one colour): "tiny" ones of about 1 KB (a claim the file cannot hold) and "full" ones whose
# every row is written (2 MB, a real 268-megapixel picture), with four workers. Several builds
# side by side in one run, e.g. an older one as the reference:
#   bench/bench_memory.sh BUILD_DIR [OTHER_BUILD_DIR...]
# Prints, per build and kind, wall time, peak memory (GNU time) and the exit code.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: bench_memory.sh BUILD_DIR [OTHER_BUILD_DIR...]" >&2; exit 2; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

python3 - "$folder" <<'PY'
import struct, sys
side = 16384
def bmp(rows):
    data = bytearray()
    for _ in range(rows):
        for x in range(0, side, 255):
            data += bytes((min(255, side - x), 0))
        data += b"\0\0"
    data += b"\0\1"
    palette = b"\x28\x28\x28\0" * 256
    offset = 54 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    return header + info + palette + bytes(data)
for kind, rows in (("tiny", 0), ("full", side)):
    picture = bmp(rows)
    for i in range(8):
        with open(f"{sys.argv[1]}/{kind}-{i}.bmp", "wb") as out:
            out.write(picture)
PY

printf '%-40s %-5s %10s %10s %5s\n' build kind seconds "peak MB" exit
for build in "$@"; do
    for kind in tiny full; do
        set +e
        /usr/bin/time -f '%e %M' -o "$folder/time" "$build/bin/paginor-cli" -q -j 4 \
            -o "$folder/out.pdf" "$folder/$kind"-*.bmp 2>/dev/null
        code=$?
        set -e
        read -r seconds kilobytes < <(tail -n 1 "$folder/time")
        awk -v b="$build" -v k="$kind" -v s="$seconds" -v m="$kilobytes" -v c="$code" \
            'BEGIN { printf "%-40s %-5s %10.2f %10.0f %5d\n", b, k, s, m / 1024, c }'
    done
done
