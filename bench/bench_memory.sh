#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of paginor-cli, with four workers, on:
#   tiny     eight RLE BMPs whose headers claim 16384 x 16384 pixels in about 1 KB (a page of
#            one colour, by runs that end at once)
#   full     the same with every row written (2 MB, a real 268-megapixel picture)
#   tail     sixteen 2400 x 1800 gray photos (JPEG, by cjpeg) with 128 MB after each picture's
#            end, as a phone's motion photo carries its video (sparse files: no disk is taken)
#   archives 1,100 one-chapter CBZs of one page each, in one book, under the common limit of
#            1,024 open files
# Several builds side by side in one run, e.g. an older one as the reference:
#   bench/bench_memory.sh BUILD_DIR [OTHER_BUILD_DIR...]
# Prints, per build and kind, wall time, peak memory (GNU time), the exit code and the pages of
# the PDF written.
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

# A photo (a gradient under a camera's grain, encoded by cjpeg) and a page of scanned line art.
python3 - "$folder" <<'PY'
import random, struct, sys, zlib
folder = sys.argv[1]
random.seed(5)
width, height = 2400, 1800
rows = []
for y in range(height):
    base = 60 + 120 * y // height
    rows.append(bytes(max(0, min(255, base + 80 * x // width + random.randint(-12, 12))) for x in range(width)))
with open(f"{folder}/photo.pgm", "wb") as out:
    out.write(b"P5 %d %d 255\n" % (width, height) + b"".join(rows))
def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
page = [bytes(230 + random.randint(-8, 8) if (x // 40 + y // 12) % 7 else 30 for x in range(600))
        for y in range(800)]
with open(f"{folder}/page.png", "wb") as out:
    out.write(png(600, 800, page))
PY
cjpeg -quality 88 "$folder/photo.pgm" >"$folder/photo.jpg"
for i in $(seq -w 1 16); do
    cp "$folder/photo.jpg" "$folder/tail-$i.jpg"
    truncate -s +128M "$folder/tail-$i.jpg"
done
mkdir "$folder/chapters"
python3 - "$folder" <<'PY'
import sys, zipfile
folder = sys.argv[1]
page = open(f"{folder}/page.png", "rb").read()
for i in range(1100):
    with zipfile.ZipFile(f"{folder}/chapters/{i:04}.cbz", "w", zipfile.ZIP_DEFLATED) as out:
        out.writestr("001.png", page)
PY

printf '%-40s %-8s %10s %10s %5s %6s\n' build kind seconds "peak MB" exit pages
for build in "$@"; do
    for kind in tiny full tail archives; do
        case $kind in
        tail) inputs=("$folder"/tail-*.jpg) ;;
        archives) inputs=("$folder"/chapters/*.cbz) ;;
        *) inputs=("$folder/$kind"-*.bmp) ;;
        esac
        rm -f "$folder/out.pdf"
        set +e
        (ulimit -n 1024 && exec /usr/bin/time -f '%e %M' -o "$folder/time" \
            "$build/bin/paginor-cli" -q -j 4 -o "$folder/out.pdf" "${inputs[@]}" 2>/dev/null)
        code=$?
        set -e
        pages=$(pdfinfo "$folder/out.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
        read -r seconds kilobytes < <(tail -n 1 "$folder/time")
        awk -v b="$build" -v k="$kind" -v s="$seconds" -v m="$kilobytes" -v c="$code" \
            -v p="${pages:-0}" \
            'BEGIN { printf "%-40s %-8s %10.2f %10.0f %5d %6d\n", b, k, s, m / 1024, c, p }'
    done
done
