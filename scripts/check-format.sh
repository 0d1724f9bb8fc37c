#!/usr/bin/env bash
# Checks that every tracked C++ source and header is formatted as .clang-format says.
# Changes nothing; prints clang-format's complaints and exits non-zero when a file is off.
# To fix: git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# Tracked files still present: one deleted in the work tree but not yet committed is skipped.
files=()
while IFS= read -r -d '' file; do
  if [ -f "$file" ]; then files+=("$file"); fi
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-format: no C++ files tracked" >&2
  exit 1
fi

if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format: files above are not formatted; run clang-format -i on them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
