#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a build, checks what it holds and what it depends on, unpacks it
# into a temporary folder and runs paginor-cli from there on a one-page job, then passes the
# package through lintian and its metadata through appstreamcli.
#   package_check.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/paginor_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$work/out"; exit 1; }

# Dependencies come from the binaries' libraries, not from a list kept by hand.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libarchive13 libjpeg62-turbo zlib1g libdeflate0 libisal2; do
    grep -q "$library" <<<"$depends" || { echo "Depends lacks $library"; exit 1; }
done

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/paginor usr/bin/paginor-cli \
        usr/share/applications/com.orlventa.Paginor.desktop \
        usr/share/metainfo/com.orlventa.Paginor.metainfo.xml \
        usr/share/icons/hicolor/48x48/apps/com.orlventa.Paginor.png \
        usr/share/icons/hicolor/256x256/apps/com.orlventa.Paginor.png \
        usr/share/man/man1/paginor.1.gz usr/share/man/man1/paginor-cli.1.gz \
        usr/share/bash-completion/completions/paginor-cli \
        usr/share/doc/paginor/copyright usr/share/doc/paginor/changelog.gz; do
    [ -f "$work/root/$file" ] || { echo "not in the package: $file"; exit 1; }
done

# The unpacked tool runs from anywhere, on no settings but its options.
cd "$work"
"$work/root/usr/bin/paginor-cli" --version | grep -qx "paginor-cli $version"
picture="$source/data/icons/hicolor/64x64/apps/com.orlventa.Paginor.png"
"$work/root/usr/bin/paginor-cli" --no-config -q --preset 'kobo libra 7' -o "$work/one.pdf" \
    "$picture"
if command -v pdfinfo >/dev/null; then
    pdfinfo "$work/one.pdf" | grep -q '^Pages: *1$' || { pdfinfo "$work/one.pdf"; exit 1; }
    # 1264 x 1680 pixels at 300 dpi.
    pdfinfo "$work/one.pdf" | grep -q '^Page size: *303.36 x 403.2 pts' \
        || { pdfinfo "$work/one.pdf"; exit 1; }
else
    head -c 5 "$work/one.pdf" | grep -q '%PDF-'
fi

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.orlventa.Paginor.metainfo.xml"
fi
if command -v lintian >/dev/null; then
    # Errors fail the check; warnings are printed for whoever reads the log.
    lintian --fail-on error --display-level '>=warning' "$deb"
fi
echo "the package installs both programs with their files, and paginor-cli runs from it"
