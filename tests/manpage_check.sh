#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages render without a warning at 80 columns, with every section a reader looks for.
#   manpage_check.sh DOCS_DIR
set -u
docs=$1
command -v man >/dev/null || { echo "man is not installed"; exit 77; }
failed=0
for page in paginor.1 paginor-cli.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$docs/$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings"
        failed=1
    fi
    text=$(MANWIDTH=80 man -l "$docs/$page" 2>/dev/null | col -b)
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES "SEE ALSO"; do
        grep -q "^$section" <<<"$text" || { echo "$page: no $section"; failed=1; }
    done
    # No line wider than the terminal.
    if awk 'length > 80 { found = 1 } END { exit !found }' <<<"$text"; then
        echo "$page: lines wider than 80 columns"
        failed=1
    fi
done
text=$(MANWIDTH=80 man -l "$docs/paginor-cli.1" 2>/dev/null | col -b)
for expected in OPTIONS EXAMPLES "--no-trim-margins" "--no-config" "--each" "--max-size 50M"; do
    grep -q -- "$expected" <<<"$text" || { echo "paginor-cli.1: no $expected"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "both manual pages render without warnings"
exit "$failed"
