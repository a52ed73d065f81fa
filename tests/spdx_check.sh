#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every tracked source file names its licence in its first lines: C++ and Windows resources
# with //, CMake, shell, desktop entries and the like with #, XML in a comment after its
# declaration. The AppStream metadata is CC0, as its metadata_license says.
#   spdx_check.sh SOURCE_DIR
set -eu
cd "$1"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: nothing to check"
    exit 77
fi

missing=0
while IFS= read -r -d '' file; do
    case $file in
    *.cpp | *.h | *.rc | *.sh | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.desktop | *.xml \
        | *.supp | .clang-format | .gitignore | .ci/*) ;;
    *) continue ;;
    esac
    licence=GPL-3.0-or-later
    case $file in *.metainfo.xml) licence=CC0-1.0 ;; esac
    # The first line, or the second after a #! line or an XML declaration.
    if ! head -n 2 "$file" | grep -q "SPDX-License-Identifier: $licence\( \|$\)"; then
        echo "no SPDX-License-Identifier: $licence line at the top: $file"
        missing=$((missing + 1))
    fi
done < <(git ls-files -z)
# A first line of its own: a #! or <?xml line may come before it, nothing else.
while IFS= read -r -d '' file; do
    case $file in *.cpp | *.h) ;; *) continue ;; esac
    if ! head -n 1 "$file" | grep -q '^// SPDX-License-Identifier: '; then
        echo "the licence line is not the first line: $file"
        missing=$((missing + 1))
    fi
done < <(git ls-files -z)
[ "$missing" -eq 0 ] || exit 1
echo "every tracked source file names its licence"
