#!/usr/bin/env bash
# Runs the headless client against the local development server.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The headless client and the development server are not yet available."
