#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game alone and starts it
# (tools/test.sh installs and builds everything else). The working folder is data/run/:
# the game reads ../gfx/, ../snd/, ../themes/ and ../levels/ beside it and writes its
# options, fastest times, log and screenshots there (git ignores it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --game
cd data/run
exec ../../build/quendrel
