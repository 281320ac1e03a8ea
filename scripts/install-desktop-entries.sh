#!/bin/sh
# Writes the suite's desktop entries for an installed tree (what the installer
# does on other systems): the browser on the user's desktop, and the browser
# and the uninstaller in the menu folder "翠鸣". UnInstall removes the same
# three files.
#
#   scripts/install-desktop-entries.sh INSTALL_ROOT
#
# The desktop folder is `xdg-user-dir DESKTOP`; the menu is
# ${XDG_DATA_HOME:-~/.local/share}/applications.
set -eu

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 INSTALL_ROOT   (the folder holding QXExplorer and UnInstall)" >&2
    exit 2
fi
root=$(cd "$1" && pwd -P)
if [ ! -x "$root/UnInstall" ] || [ ! -d "$root/GXQM" ]; then
    echo "$0: $root holds no UnInstall and GXQM: give the folder of an installed tree" >&2
    exit 1
fi

desktop=$(xdg-user-dir DESKTOP)
menu="${XDG_DATA_HOME:-$HOME/.local/share}/applications/翠鸣"
mkdir -p "$desktop" "$menu"

# A program path as a quoted Exec argument: \ " ` $ escaped inside the quotes,
# then every backslash doubled for the string value, % doubled for field codes.
exec_arg() {
    printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g' -e 's/.*/"&"/'
}

# write_entry FILE NAME PROGRAM ICON [ARGUMENT]
write_entry() {
    tmp="$1.tmp.$$"
    {
        echo "[Desktop Entry]"
        echo "Type=Application"
        echo "Name=$2"
        echo "Exec=$(exec_arg "$3")${5:+ $5}"
        echo "Path=$(dirname "$3")"
        echo "Icon=$4"
        echo "Terminal=false"
    } > "$tmp"
    chmod 755 "$tmp"
    mv -f "$tmp" "$1"
}

write_entry "$desktop/翠鸣互动浏览器.desktop" "翠鸣互动浏览器" "$root/QXExplorer" web-browser %u
write_entry "$menu/翠鸣互动浏览器.desktop" "翠鸣互动浏览器" "$root/QXExplorer" web-browser %u
write_entry "$menu/卸载翠鸣.desktop" "卸载翠鸣" "$root/UnInstall" edit-delete
