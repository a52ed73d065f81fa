#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# paginor-cli's bash completion offers options, the words an option takes, preset names quoted
# for the shell, and files, as bash asks it to complete a command line.
#   completion_check.sh COMPLETION_SCRIPT
set -u
# shellcheck source=/dev/null
source "$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/book one.pdf" "$folder/book two.pdf" "$folder/cover.png"

failed=0
# completes WORD... EXPECTED: the replies for the command line whose last word is being typed.
completes()
{
    local expected=${*: -1}
    COMP_WORDS=("${@:1:$#-1}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _paginor_cli
    # In any order: files come as the folder lists them.
    local replies=
    if [ ${#COMPREPLY[@]} -gt 0 ]; then
        replies=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' '|')
    fi
    expected=$(tr '|' '\n' <<<"$expected" | sed '/^$/d' | LC_ALL=C sort | tr '\n' '|')
    if [ "$replies" != "$expected" ]; then
        echo "for '${COMP_WORDS[*]}': got '$replies', expected '$expected'"
        failed=1
    fi
}

completes paginor-cli --enc '--encoding|'
completes paginor-cli --no-tr '--no-trim-margins|'
completes paginor-cli --no-con '--no-config|'
completes paginor-cli --encoding g 'gray16|'
completes paginor-cli --order = '' 'name|numeric|folders|'
completes paginor-cli --order = nu 'numeric|'
completes paginor-cli --split-spreads '' 'off|ltr|rtl|rotate|both|'
completes paginor-cli --preset 'kobo\ libra' 'Kobo\ Libra\ 7\"|Kobo\ Libra\ Colour\ 7\"|'
completes paginor-cli --preset 'Kobo Sa' 'Kobo\ Sage\ 8\"|'
# Begun in quotes: the name as it stands inside them.
completes paginor-cli --preset "'kobo sa" 'Kobo Sage 8"|'
completes paginor-cli --preset '"kobo sa' 'Kobo Sage 8\"|'
completes paginor-cli -o "$folder/book" "$folder/book one.pdf|$folder/book two.pdf|"
completes paginor-cli --jobs '' ''
completes paginor-cli -q "$folder/c" "$folder/cover.png|"
[ "$failed" -eq 0 ] && echo "completion offers options, words, presets and files"
exit "$failed"
