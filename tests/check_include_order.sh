#!/usr/bin/env bash
# Keeps the source tree's layering: every file under src/ lies in one room,
# and includes only files of its own room or of rooms below it. From the
# ground up:
#   drawing platform files palettes settings generator display dialog startup
# Inside platform/, the seams (the files directly in it) include no backend,
# and a backend (a folder of platform/) includes no other backend, but for
# the Qt dialog's, which sits on X11 and shows its pictures through the xcb
# backend's server picture (qt may include xcb). Toolkit
# and window-system headers are included only by the backends that speak to
# them: Qt by platform/qt, windows.h by platform/win32, xcb, X11 and Wayland
# by a backend of platform/, emscripten's browser glue by platform/web.
#   bash tests/check_include_order.sh [SRC]      (default: src beside tests/)
# Prints each include that runs the wrong way and exits 1; exits 0 when none.
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
rooms=(drawing platform files palettes settings generator display dialog startup)

rank_of() {  # room name -> its floor, or nothing when it names no room
    local i
    for i in "${!rooms[@]}"; do
        if [ "${rooms[$i]}" = "$1" ]; then
            echo "$i"
            return
        fi
    done
}

# The backend of a path inside platform/ ("qt" for platform/qt/...), or
# nothing for a seam.
backend_of() {
    case "$1" in
        platform/*/*) local rest=${1#platform/}; echo "${rest%%/*}" ;;
    esac
}

faults=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}

while IFS= read -r -d '' file; do
    rel=${file#"$src"/}
    room=${rel%%/*}
    own_rank=$(rank_of "$room")
    if [ -z "$own_rank" ] || [ "$room" = "$rel" ]; then
        fault "src/$rel: lies in no room (${rooms[*]})"
        continue
    fi
    own_backend=$(backend_of "$rel")
    line_no=0
    while IFS= read -r line; do
        line_no=$((line_no + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
        target=${BASH_REMATCH[2]}
        if [ "${BASH_REMATCH[1]}" = '<' ]; then
            where="src/$rel:$line_no: #include <$target>"
        else
            where="src/$rel:$line_no: #include \"$target\""
        fi
        # Toolkit and window-system headers.
        case "$target" in
            Q[A-Za-z]* | Qt*/*)
                [[ $rel == platform/qt/* ]] || fault "$where: Qt only in platform/qt" ;;
            windows.h | windowsx.h | commctrl.h)
                [[ $rel == platform/win32/* ]] || fault "$where: Windows headers only in platform/win32" ;;
            xcb/* | X11/* | wayland-*)
                [ -n "$own_backend" ] || fault "$where: window-system headers only in a backend of platform/" ;;
            emscripten.h | emscripten/*)
                [[ $rel == platform/web/* ]] || fault "$where: the browser's glue only in platform/web" ;;
            systemd/*)
                [[ $rel == platform/sdbus/* ]] || fault "$where: the session bus's headers only in platform/sdbus" ;;
        esac
        [[ $target == */* ]] || continue
        target_room=${target%%/*}
        target_rank=$(rank_of "$target_room")
        [ -n "$target_rank" ] || continue
        if [ "$target_rank" -gt "$own_rank" ]; then
            fault "$where: $room may not include $target_room, a room above it"
            continue
        fi
        if [ "$room" = platform ] && [ "$target_room" = platform ]; then
            target_backend=$(backend_of "$target")
            if [ -n "$target_backend" ] && [ "$target_backend" != "$own_backend" ] &&
                [ "$own_backend:$target_backend" != qt:xcb ]; then
                if [ -z "$own_backend" ]; then
                    fault "$where: a platform seam may not include a backend"
                else
                    fault "$where: backend $own_backend may not include backend $target_backend"
                fi
            fi
        fi
    done < "$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.c' \) -print0 | sort -z)

if [ "$faults" -gt 0 ]; then
    echo "$faults include(s) run against the layering"
    exit 1
fi
echo "the includes under $src keep the layering"
