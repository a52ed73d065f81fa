#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets Paginor up on Debian 12 or Ubuntu and then starts it, runs the test suite, or packages it.
#   ./setup.sh run      install what is missing, build the application and paginor-cli
#                       (Release) and start the application
#   ./setup.sh test     install what is missing, build everything (Release) and run every test
#                       through CTest
#   ./setup.sh package  install what is missing, build the programs, their manual pages and
#                       completion, and make the Debian package paginor_<version>_<arch>.deb
# Packages are installed with apt-get (as root, or through sudo); nothing else is downloaded.
set -euo pipefail

cd "$(dirname "$0")"
mode=${1:-run}
build_dir=${PAGINOR_BUILD_DIR:-build}

# What the application and paginor-cli are built with.
packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-image-formats-plugins      # TIFF and WebP reading
    zlib1g-dev                     # Flate streams of the PDF pages
    libdeflate-dev                 # Flate streams of clean drawings' pages
    libisal-dev                    # ISA-L's igzip: Flate streams of the filtered rows
    libjpeg-dev                    # libjpeg-turbo: reduced JPEG decoding, JPEG pages
    libarchive-dev                 # comic archives (CBZ, CBR, CB7, CBT)
    libpoppler-qt6-dev             # pages of existing PDFs; the tests' independent PDF reader too
    qt6-tools-dev qt6-l10n-tools   # translations (plural forms) built with the application
)
# What the package is made with.
package_tools=(
    dpkg-dev file                  # CPack's Debian packages: dpkg-shlibdeps finds the dependencies
)
# What the tests need besides.
test_packages=(
    poppler-utils                  # pdfimages and pdfinfo for the tests; pdftoppm by hand
    qpdf                           # structural check of the written PDFs in the tests
    xvfb xauth libx11-dev          # virtual display for the start-up smoke test
    desktop-file-utils appstream   # validators for the desktop entry and the metadata
    lintian                        # the package's check
    man-db                         # the manual pages rendered without warnings
    libjpeg-turbo-progs            # cjpeg for the photos of bench/bench_memory.sh
    "${package_tools[@]}"
)

case "$mode" in
run) ;;
test) packages+=("${test_packages[@]}") ;;
package) packages+=("${package_tools[@]}") ;;
*)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
        || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Tests and benchmarks are configured only for the test run: the other two need neither their
# packages nor their build time. Switching between the modes rebuilds nothing already built.
with_tests=OFF
[ "$mode" = test ] && with_tests=ON
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DPAGINOR_BUILD_TESTS=$with_tests -DPAGINOR_BUILD_BENCH=$with_tests

case "$mode" in
run)
    cmake --build "$build_dir" --parallel "$(nproc)" --target paginor paginor-cli
    exec "$build_dir/bin/paginor"
    ;;
test)
    cmake --build "$build_dir" --parallel "$(nproc)"
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
    ;;
package)
    cmake --build "$build_dir" --parallel "$(nproc)"
    (cd "$build_dir" && cpack -G DEB)
    ls "$build_dir"/paginor_*.deb
    ;;
esac
