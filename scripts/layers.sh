#!/usr/bin/env bash
# Checks that the levels below the game only include headers of their own
# level or of the levels under it. From the bottom:
#   platform/host/            the host layer over SDL
#   platform/mem, debug       guarded memory and debug output
#   files/                    folders, archives, configuration, message lists
#   platform/ (the rest)      windows, buttons, text, colour, input, recorder
#   everything else           the game level (world/, int/, game/, ...)
# A call up a level goes through a setter the higher level installs, so no
# include up is needed. An include up that the design still makes is listed
# in `allowed` below as "file:header"; it is the one place for them.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed=(
)

level_of() {
  case "$1" in
    platform/host/*) echo 0 ;;
    platform/mem.* | platform/debug.*) echo 1 ;;
    files/*) echo 2 ;;
    platform/*) echo 3 ;;
    *) echo 4 ;;
  esac
}

bad=0
while IFS= read -r -d '' file; do
  from=$(level_of "$file")
  [ "$from" -lt 4 ] || continue
  while IFS= read -r header; do
    # Only the tree's own headers: a folder of the tree before the slash.
    case "$header" in */*) ;; *) continue ;; esac
    [ -e "$header" ] || continue
    to=$(level_of "$header")
    [ "$to" -le "$from" ] && continue
    ok=0
    for entry in "${allowed[@]+"${allowed[@]}"}"; do
      [ "$entry" = "$file:$header" ] && ok=1
    done
    if [ "$ok" = 0 ]; then
      echo "$file includes $header, a level above it" >&2
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find platform files -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

# SDL is the host layer's alone (it links SDL privately; this also catches
# <SDL2/...>, which the system's include path would find).
while IFS= read -r line; do
  echo "$line: SDL outside the host layer" >&2
  bad=1
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]SDL' \
  platform files world int game rules sound ui screens tools tests fuzz bench 2>/dev/null |
  grep -v '^platform/host/' || true)
exit "$bad"
