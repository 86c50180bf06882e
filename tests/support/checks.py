"""The package checks' report: one ok or FAIL line per check, the failures kept
for the check's exit status."""

failures = []


def check(condition, message):
    """Reports one check; answers whether it held."""
    print(("ok: " if condition else "FAIL: ") + message, flush=True)
    if not condition:
        failures.append(message)
    return condition
