#!/usr/bin/env bash
# Sets Paginor up on Debian 12 or Ubuntu and then starts it, or runs the test suite.
#   ./setup.sh run    install what is missing, build (Release) and start the application
#   ./setup.sh test   install what is missing, build (Release) and run every test through CTest
# Packages are installed with apt-get (as root, or through sudo); nothing else is downloaded.
set -euo pipefail

cd "$(dirname "$0")"
mode=${1:-run}
build_dir=${PAGINOR_BUILD_DIR:-build}

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-image-formats-plugins      # TIFF reading
    qt6-qpa-plugins                # offscreen and X11 platforms
    libpoppler-qt6-dev             # independent PDF reader for the tests
    poppler-utils                  # pdfimages for the tests; pdfinfo / pdftoppm by hand
    qpdf                           # structural check of the written PDFs in the tests
    zlib1g-dev                     # Flate streams of the PDF pages
    libjpeg-dev                    # libjpeg-turbo: reduced JPEG decoding, JPEG pages
    libarchive-dev                 # comic archives (CBZ, CBR, CB7, CBT)
    qt6-tools-dev qt6-l10n-tools   # translations (plural forms) built with the application
    xvfb xauth libx11-dev          # virtual display for the start-up smoke test
    desktop-file-utils appstream   # validators for the desktop entry and the metadata
)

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

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)"

case "$mode" in
run)
    exec "$build_dir/bin/paginor"
    ;;
test)
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
