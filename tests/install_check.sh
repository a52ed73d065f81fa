#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix, validates the desktop entry and the AppStream
# metadata where the validators are installed, and runs the installed paginor-cli from
# another folder.
#   install_check.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/paginor bin/paginor-cli \
        share/applications/com.orlventa.Paginor.desktop \
        share/metainfo/com.orlventa.Paginor.metainfo.xml \
        share/icons/hicolor/128x128/apps/com.orlventa.Paginor.png \
        share/man/man1/paginor.1.gz share/man/man1/paginor-cli.1.gz \
        share/bash-completion/completions/paginor-cli share/doc/paginor/copyright; do
    [ -e "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/com.orlventa.Paginor.desktop"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/com.orlventa.Paginor.metainfo.xml"
fi
cd /
"$prefix/bin/paginor-cli" --version | grep -q "paginor-cli 1.0"
"$prefix/bin/paginor-cli" --list-presets | grep -q "Kobo Sage"
echo "installed tree is complete and paginor-cli runs from /"
