#!/usr/bin/env python3
"""Writes the five sandbox seed documents (backup documents in the program's import format) from the
household sets in this folder. Standard library only; its own PRNG and fixed seeds make the output
the same on any interpreter, byte for byte.

    generate.py            rewrite the documents in src/service/sandbox_seeds/
    generate.py --check    exit 1 when a committed document differs from what this script writes
"""
import json
import pathlib
import sys
from decimal import Decimal

sys.dont_write_bytecode = True  # nothing left behind in the checkout

import set_en  # noqa: E402
import set_ja  # noqa: E402
import set_ko  # noqa: E402
import set_zh  # noqa: E402
import set_zh_tw  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent.parent / "src" / "service" / "sandbox_seeds"
SETS = [set_zh.SET, set_zh_tw.SET, set_ja.SET, set_ko.SET, set_en.SET]

TIMESTAMP = "2026-04-06T00:00:00Z"
# The 1st and the 15th of every month from February 2025 to January 2026.
DATES = [f"{y}-{m:02d}-{d:02d}" for y, m in [(2025, m) for m in range(2, 13)] + [(2026, 1)] for d in (1, 15)]
POINTS = len(DATES)

# Slot groups: institution type and icon.
GROUPS = {1: ("bank", "bank"), 2: ("wallet", "wallet"), 3: ("securities", "chart"), 4: ("bank", "home"),
          5: ("crypto_exchange", "chart")}
# Kind of holding: nature, liquidity (as the reader's texts), value pattern.
KINDS = {
    "cash": ("asset", "fluid", "balance"),
    "units": ("asset", "fluid", "price"),
    "locked": ("asset", "low", "balance"),
    "locked_units": ("asset", "low", "price"),
    "home": ("asset", "fixed", "price"),
    "loan": ("liability", "fixed", "falling"),
}


class Rng:
    """splitmix64: small, fixed, integer-only."""

    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.state = seed & self.MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def between(self, low, high):
        return low + self.next() % (high - low + 1)

    def uuid4(self):
        n = (self.next() << 64) | self.next()
        n = (n & ~(0xF << 76)) | (0x4 << 76)  # version 4
        n = (n & ~(0x3 << 62)) | (0x2 << 62)  # RFC 4122 variant
        h = f"{n:032x}"
        return f"{h[:8]}-{h[8:12]}-{h[12:16]}-{h[16:20]}-{h[20:]}"


class Num:
    """A JSON number held in hundredths: at most two decimals, whole values without a point."""

    def __init__(self, hundredths):
        assert hundredths > 0, hundredths
        self.c = hundredths

    def text(self):
        whole, frac = divmod(self.c, 100)
        return str(whole) if frac == 0 else f"{whole}.{frac:02d}".rstrip("0")


def hundredths(value):
    c = Decimal(str(value)) * 100
    assert c == c.to_integral_value(), value
    return int(c)


def round_to(value, step):
    return max(step, (value + step // 2) // step * step)


def series(rng, pattern, start, end, vol_permille, step):
    """24 values in hundredths from `start` to the round `end`: a straight line with a random bridge on top
    (zero at both ends) for a wandering series, a steady fall for a loan."""
    if pattern == "falling":
        return [round_to(start - (start - end) * i // (POINTS - 1), step) if 0 < i < POINTS - 1
                else (start if i == 0 else end) for i in range(POINTS)]
    walk = [0]
    for _ in range(POINTS - 1):
        walk.append(walk[-1] + rng.between(-1000, 1000))
    values = []
    for i in range(POINTS):
        line = start + (end - start) * i // (POINTS - 1)
        bridge = walk[i] - walk[-1] * i // (POINTS - 1)
        value = line + line * vol_permille * bridge // (1000 * 4000)
        values.append(round_to(value, step))
    values[0], values[-1] = round_to(start, step), end
    return values


def slot_ids(group, number):
    g = str(group)
    return (f"{g * 8}-{g * 4}-{g * 4}-{g * 4}-{g * 9}{number:03d}", f"{g * 8}-0000-0000-0000-{g * 9}{number:03d}")


def asset_id(group, number):
    return f"{group}0000000-0000-0000-0000-000000000{group}{number:02d}"


def build(s):
    rng = Rng(s["seed"])
    base = s["currency"]
    institutions, categories, assets, tracks = [], [], [], []
    counters = {}
    for order, inst in enumerate(s["institutions"]):
        group = inst["group"]
        counters.setdefault(group, {"inst": 0, "cat": 0, "asset": 0})
        count = counters[group]
        count["inst"] += 1
        inst_id = slot_ids(group, count["inst"])[0]
        kind, icon = GROUPS[group]
        institutions.append({"id": inst_id, "name": inst["name"], "institution_type": kind, "icon": icon,
                             "sort_order": order, "is_visible": True})
        for cat_order, cat in enumerate(inst["categories"]):
            count["cat"] += 1
            cat_id = slot_ids(group, count["cat"])[1]
            categories.append({"id": cat_id, "institution_id": inst_id, "name": cat["name"], "sort_order": cat_order})
            for a in cat["assets"]:
                count["asset"] += 1
                nature, liquidity, pattern = KINDS[a["kind"]]
                currency = a.get("currency", base)
                minor = 0 if currency in ("JPY", "KRW") else 2
                # Amounts without a minor unit, and prices of a thousand and more, move in whole units.
                whole_step = 100 if minor == 0 else 1
                if pattern == "price":
                    quantity = [hundredths(a.get("quantity", 1))] * POINTS
                    price_step = 100 if minor == 0 or hundredths(a["end"]) >= 100000 else 1
                    price = series(rng, pattern, hundredths(a["start"]), hundredths(a["end"]), a.get("vol", 150),
                                   price_step)
                else:
                    quantity = series(rng, pattern, hundredths(a["start"]), hundredths(a["end"]), a.get("vol", 90),
                                      whole_step)
                    price = [100] * POINTS
                amount = [(q * p + 50) // 100 for q, p in zip(quantity, price)]
                aid = asset_id(group, count["asset"])
                assets.append({"id": aid, "category_id": cat_id, "name": a["name"], "currency": currency,
                               "unit": a["unit"], "current_quantity": Num(quantity[-1]),
                               "current_unit_price": Num(price[-1]), "current_market_value": Num(amount[-1]),
                               "status": "active", "tags": a["tags"], "nature": nature, "liquidity": liquidity,
                               "risk": a["risk"]})
                tracks.append((aid, currency, quantity, price, amount))
    # Units of the base currency per unit of the valuation's: 1 in the base, the set's dated rate otherwise.
    rates = {base: [Num(100)] * POINTS}
    for currency, series_of_rates in s.get("rates", {}).items():
        assert len(series_of_rates) == POINTS, currency
        rates[currency] = [Num(hundredths(rate)) for rate in series_of_rates]
    snapshots = []
    for i, date in enumerate(DATES):
        for aid, currency, quantity, price, amount in tracks:
            stamp = f"{date}T10:00:00Z"
            snapshots.append({"id": rng.uuid4(), "asset_id": aid, "snapshot_date": date, "quantity": Num(quantity[i]),
                              "unit_price": Num(price[i]), "amount": Num(amount[i]), "currency": currency,
                              "exchange_rate": rates[currency][i], "note": s["first_note"] if i == 0 else None,
                              "created_at": stamp, "updated_at": stamp})
    events = []
    for date, title, description in s["events"]:
        stamp = f"{date}T00:00:00Z"
        events.append({"id": rng.uuid4(), "event_date": date, "title": title, "description": description,
                       "created_at": stamp, "updated_at": stamp})
    return {"version": "1.0", "timestamp": TIMESTAMP, "base_currency": base, "institutions": institutions,
            "categories": categories, "assets": assets, "snapshots": snapshots, "life_events": events}


def dump(value, level=0):
    pad, inner = "    " * level, "    " * (level + 1)
    if isinstance(value, dict):
        items = [f"{inner}{json.dumps(k, ensure_ascii=False)}: {dump(v, level + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + f"\n{pad}}}" if items else "{}"
    if isinstance(value, list):
        items = [f"{inner}{dump(v, level + 1)}" for v in value]
        return "[\n" + ",\n".join(items) + f"\n{pad}]" if items else "[]"
    if isinstance(value, Num):
        return value.text()
    if isinstance(value, (bool, int, str)) or value is None:
        return json.dumps(value, ensure_ascii=False)
    raise TypeError(value)


def document_bytes(s):
    return (dump(build(s)) + "\n").replace("\n", "\r\n").encode("utf-8")


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print(__doc__, file=sys.stderr)
        return 2
    stale = []
    for s in SETS:
        path = OUT / s["file"]
        data = document_bytes(s)
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.name)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if stale:
        print("sandbox seeds differ from scripts/sandbox-seeds/generate.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
