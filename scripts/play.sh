#!/bin/sh
# Sets everything up and starts the game.
set -e
cd "$(dirname "$0")/.."
sh scripts/build.sh
exec build/game/abyssara
