#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The libraries see only the rooms they link, so a wrong-way include does not build; two ways
# round that the compiler cannot see are refused here: a path that climbs out of its room
# ("../app/appshell.h", "pdf/../app/appshell.h") and a Qt Widgets header by its module path.
#   rooms_check.sh SOURCE_DIR
set -eu
cd "$1/src"
found=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?\.\./|^[[:space:]]*#[[:space:]]*include[[:space:]]*<QtWidgets/' \
    -r pictures pages pdf settings --include='*.h' --include='*.cpp' || true)
if [ -n "$found" ]; then
    echo "an include that reaches past the rooms this library links:"
    echo "$found"
    exit 1
fi
echo "the libraries include only the rooms they link"
