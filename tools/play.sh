#!/usr/bin/env bash
# Sets the machine up, builds the game and starts it. The working folder is data/run/:
# the game reads ../gfx/, ../snd/, ../themes/ and ../levels/ beside it and writes its
# options, fastest times, log and screenshots there (git ignores it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cd data/run
exec ../../build/quendrel
