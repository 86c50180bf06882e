#!/usr/bin/env bash
# Debian's own package checker on each .deb given: no error and no warning at
# its default level (its informational lines are shown, and pass).
# Usage: lintian_test.sh PACKAGE.deb...
set -uo pipefail
status=0
for deb in "$@"; do
    found=0
    output=$(lintian --tag-display-limit 0 --fail-on error,warning "$deb" 2>&1) || found=$?
    # As root lintian says so once; that line is no finding.
    findings=$(grep -v '^running with root privileges is not recommended!$' <<<"$output")
    if [ "$found" -eq 0 ] && ! grep -q '^[EW]: ' <<<"$findings"; then
        echo "ok: lintian finds no error and no warning in $deb${findings:+; it notes:}"
    else
        echo "FAIL: lintian on $deb (status $found):"
        status=1
    fi
    [ -z "$findings" ] || sed 's/^/  /' <<<"$findings"
done
exit "$status"
