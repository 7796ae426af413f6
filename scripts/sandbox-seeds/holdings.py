"""Helpers the household sets share to describe a holding."""


def cash(unit, name, start, end, tags, vol=90, risk="low"):
    """A cash-like account: unit price 1, the balance as quantity, wandering from `start` to `end`."""
    return {"kind": "cash", "name": name, "unit": unit, "start": start, "end": end, "tags": tags, "risk": risk,
            "vol": vol}
