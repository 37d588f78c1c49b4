#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs the whole
# suite headless. Ends with CTest's summary.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$top"
scripts/ensure-packages.sh test
# The FHIR validators come from npm; without them (no registry) their test skips
# and says why, unless ORVEL_REQUIRE_FHIR_VALIDATORS=1.
if ! scripts/ensure-fhir-validators.sh && [ "${ORVEL_REQUIRE_FHIR_VALIDATORS:-0}" = 1 ]; then
  exit 1
fi
cmake --preset test >/dev/null
cmake --build --preset test
export QT_QPA_PLATFORM=offscreen
ctest --preset test -j "$(nproc)"
