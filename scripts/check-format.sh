#!/usr/bin/env bash
# Checks that every C++ file of the project follows .clang-format; names the
# files that do not (clang-format -i FILE mends one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "Formatting checked: $(git ls-files '*.cpp' '*.h' | wc -l) files follow .clang-format."
