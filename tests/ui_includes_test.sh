#!/usr/bin/env bash
# The window code's folders are layered, top to bottom:
#   app → flows → dialogs → models → controls → state → texts
# A file includes from its own folder and those below it, never from one
# above: a control knows no dialog, the state knows no control. Fails
# naming each include that runs up, each folder of ui/ not in the order and
# each source left directly in ui/; prints how many include lines run
# between each pair of folders.
set -euo pipefail
root=${1:?usage: ui_includes_test.sh SOURCE_ROOT}
cd "$root/ui"

order=(app flows dialogs models controls state texts)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

failed=0
for dir in */; do
  dir=${dir%/}
  if [ -z "${rank[$dir]+set}" ]; then
    echo "ui/$dir/ has no place in the order (${order[*]}): add it there" >&2
    failed=1
  fi
done
if loose=$(find . -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) | sort) && [ -n "$loose" ]; then
  echo "sources directly in ui/, in no folder:" >&2
  echo "$loose" >&2
  failed=1
fi

declare -A between
seen=0
for from in "${order[@]}"; do
  [ -d "$from" ] || continue
  while IFS=: read -r file line to; do
    seen=$((seen + 1))
    [ "$to" = "$from" ] && continue
    between["$from → $to"]=$((${between["$from → $to"]:-0} + 1))
    if [ -z "${rank[$to]+set}" ] || [ "${rank[$to]}" -lt "${rank[$from]}" ]; then
      echo "ui/$file:$line includes ui/$to/, above ui/$from/" >&2
      failed=1
    fi
  done < <(grep -rnoE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"ui/[a-z_]+/' "$from" |
           sed -E 's#^([^:]+):([0-9]+):.*"ui/([a-z_]+)/$#\1:\2:\3#')
done

# The pattern must still see the includes the folders have.
if [ "$seen" -eq 0 ]; then
  echo "no include of ui/ found: the pattern no longer matches" >&2
  exit 1
fi

for pair in "${!between[@]}"; do echo "$pair: ${between[$pair]}"; done | sort
[ "$failed" -eq 0 ] || exit 1
echo "every include in ui/ runs down: ${order[*]}"
