#!/usr/bin/env bash
# Installs everything VORTELLO needs to build, test and run, from Debian's
# packages. Safe to run again: it only asks apt when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    clang libclang-rt-14-dev clang-format clang-tidy
    libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev libicu-dev zlib1g-dev
    qt6-base-dev qt6-base-dev-tools
    # the keyboard library Qt's CMake files look for: without it every
    # configure says "Could NOT find XKB" once for each use of Qt
    libxkbcommon-dev
    # Qt's own texts (file dialogs, box buttons) in the window's languages
    qt6-translations-l10n
    wamerican locales-all
    # the word lists the other dictionaries beside the programs are made from
    wngerman wfrench wspanish hunspell-ru
    # the English words' commonness beside Dict_eng.txt is made from scowl
    scowl
    # the phrase anagram test compares with an on the large word list
    an wamerican-large
    # the meanings' benchmark reads the installed WordNet and dictd data
    wordnet-base dict-gcide
    fp-utils
    cups cups-bsd printer-driver-cups-pdf poppler-utils
    desktop-file-utils dpkg-dev file
    # the package stage's checks: lintian, the AppStream metadata's validator,
    # and the MIME database of its test desktop
    lintian appstream shared-mime-info
    xvfb dbus-daemon at-spi2-core python3-pyatspi python3-xlib
    # the package stage opens the help through the desktop: in the help
    # viewer, and as HTML pages in a browser where no viewer is known
    xdg-utils xchm dillo
)
if [ "${1:-}" = "--desktop" ]; then
    # What a person needs on top for every command of the window to work:
    # the desktop's opener (Help, the About window's web address) and a
    # viewer for Help.chm.
    packages+=(xdg-utils xchm)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
