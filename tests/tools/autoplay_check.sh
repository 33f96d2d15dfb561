#!/bin/sh
# Runs the automated player on the first level for half a minute of game time: it must
# end with status 0 and print one line of the agreed form, having fired and scored.
set -u
out=$("$1" --level 1 --minutes 0.5 --seed 7) || { echo "autoplay ended with status $?"; exit 1; }
echo "$out"
line=$(printf '%s\n' "$out" | grep -E '^level 1 (won|lost) [0-9]+\.[0-9] s score -?[0-9]+ shots [0-9]+ combo [0-9]+ fish [0-9]+$')
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "expected exactly one line"; exit 1; }
[ -n "$line" ] || { echo "the line is not of the form 'level N won|lost T s score S shots N combo C fish F'"; exit 1; }
shots=$(echo "$line" | sed -E 's/.* shots ([0-9]+) .*/\1/')
score=$(echo "$line" | sed -E 's/.* score (-?[0-9]+) .*/\1/')
[ "$shots" -gt 0 ] || { echo "no shot was fired"; exit 1; }
[ "$score" -gt 0 ] || { echo "nothing was scored"; exit 1; }
