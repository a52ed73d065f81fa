#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Parts and series at scale, each against a reference in the same run (farm-bench --vs, CPU
# seconds, medians of 5 interleaved rounds):
# - --max-size on a book of many small pages (5,000 pictures of 8 x 8 pixels, in one folder and
#   in 2,500 chapter folders, whose bookmarks each part carries), cut into 3 parts or in one
#   part, against the same book without a limit;
# - --each --skip-existing over 3,000 chapters whose books exist as two parts each, against the
#   same chapters whose books exist as one PDF each.
#   bench/bench_parts.sh BUILD_DIR [OLD_BUILD_DIR]
# With OLD_BUILD_DIR, every case also runs against that build's paginor-cli.
set -euo pipefail
build=${1:?usage: bench_parts.sh BUILD_DIR [OLD_BUILD_DIR]}
old=${2:-}
cli="$build/bin/paginor-cli"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
printf '[General]\nDisplayDpi=72\nDisplayWidth=40\nDisplayHeight=40\n' >config.ini

# Small gray PNGs, one level each, in one folder and two to a chapter folder.
python3 - <<'PY'
import os, struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
def png(gray):
    rows = b''.join(b'\0' + bytes([gray]) * 8 for _ in range(8))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 8, 8, 8, 0, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
os.makedirs('flat')
for i in range(5000):
    data = png(i % 256)
    open('flat/%05d.png' % i, 'wb').write(data)
    os.makedirs('chapters/c%04d' % (i // 2), exist_ok=True)
    open('chapters/c%04d/%05d.png' % (i // 2, i), 'wb').write(data)
for i in range(3000):
    os.makedirs('series/Chapter %04d' % i)
    open('series/Chapter %04d/1.png' % i, 'wb').write(png(i % 256))
os.makedirs('parts'); os.makedirs('whole')
for i in range(3000):
    for n in (1, 2):
        open('parts/Chapter %04d (%d of 2).pdf' % (i, n), 'wb').write(b'%PDF-1.4\n')
    open('whole/Chapter %04d.pdf' % i, 'wb').write(b'%PDF-1.4\n')
PY

compare() { # label, command A, command B
    echo "== $1"
    farm-bench -n 5 --timeout 900 --vs "$3" -- $2 2>&1 | grep -E '^(A cpu|B cpu|A/B cpu)'
}
run="$cli --config config.ini -q"
for book in flat chapters; do
    "$cli" --config config.ini -q -o whole.pdf "$book"
    third=$(($(stat -c %s whole.pdf) / 3))
    for limit in "$third" 1G; do
        compare "$book, --max-size $limit against no limit" \
            "$run --max-size $limit -o cut.pdf $book" "$run -o plain.pdf $book"
        [ -n "$old" ] && compare "$book, --max-size $limit against $old" \
            "$run --max-size $limit -o cut.pdf $book" \
            "$old/bin/paginor-cli --config config.ini -q --max-size $limit -o old.pdf $book"
    done
done
compare "--skip-existing, books as parts against books whole" \
    "$run --each --skip-existing -o parts series" "$run --each --skip-existing -o whole series"
[ -n "$old" ] && compare "--skip-existing, books as parts, against $old" \
    "$run --each --skip-existing -o parts series" \
    "$old/bin/paginor-cli --config config.ini -q --each --skip-existing -o parts series"
exit 0
