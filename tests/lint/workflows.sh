#!/usr/bin/env bash
# Checks the forge's workflow files against its schema, offline, with @action-validator/cli
# at the version of package-lock.json here (npm ci installs it into build/lint, again only
# when the lock file changed). First it must reject broken-workflow.yml, so that a checker
# that passes everything fails the check.
# Usage: workflows.sh FILE...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
modules=$here/../../build/lint
validator=$modules/node_modules/.bin/action-validator

if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" || [ ! -x "$validator" ]; then
    rm -rf "$modules"
    mkdir -p "$modules"
    cp "$here/package.json" "$here/package-lock.json" "$here/.npmrc" "$modules/"
    (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

if rejected=$("$validator" "$here/broken-workflow.yml" 2>&1) || ! grep -q unresolved_job <<<"$rejected"; then
    echo "action-validator did not reject broken-workflow.yml's job that needs a missing one:" >&2
    echo "$rejected" >&2
    exit 1
fi
status=0
for file in "$@"; do
    "$validator" "$file" || { echo "$file: not a valid workflow (above)" >&2; status=1; }
done
exit "$status"
