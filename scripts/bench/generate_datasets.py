#!/usr/bin/env python3
"""Writes kronbel's benchmark datasets: backup documents bench_1.json, bench_10.json and bench_100.json
with about 1k, 10k and 100k dated valuations. Deterministic (fixed seed), Python 3 standard library only.

usage: generate_datasets.py [--out DIR] [--only bench_1|bench_10|bench_100 ...]
"""
import argparse
import datetime
import json
import os
import random
import sys
import uuid
from decimal import Decimal

SEED = 20260301
FIRST_DAY = datetime.date(2026, 3, 1)
LAST_DAY = datetime.date(2026, 7, 1)
# name -> (institutions, categories per institution, assets, valuations per asset)
SIZES = {
    "bench_1": (3, 3, 50, 20),
    "bench_10": (6, 4, 200, 50),
    "bench_100": (10, 5, 1000, 100),
}
OTHER_CURRENCIES = [("EUR", "1.0850"), ("JPY", "0.006700"), ("GBP", "1.2700")]
LIQUIDITY = ["very_high", "high", "medium", "low"]
RISK = ["low", "medium", "high"]


def new_id(rng):
    return str(uuid.UUID(int=rng.getrandbits(128), version=4))


def valuation_days(count):
    """`count` distinct dates from FIRST_DAY to LAST_DAY, both ends included."""
    span = (LAST_DAY - FIRST_DAY).days
    if count == 1:
        return [FIRST_DAY]
    return [FIRST_DAY + datetime.timedelta(days=round(i * span / (count - 1))) for i in range(count)]


def make_asset(rng, index, category_id, currency):
    status = "active"
    if index % 23 == 0:
        status = "hidden"
    nature = "liability" if index % 11 == 0 else "asset"
    return {
        "id": new_id(rng), "category_id": category_id, "name": "Bench Asset %05d" % index,
        "currency": currency, "current_quantity": 0.0, "current_unit_price": 0.0, "current_market_value": 0.0,
        "current_base_market_value": 0.0, "status": status, "nature": nature,
        "liquidity": LIQUIDITY[index % len(LIQUIDITY)], "risk": RISK[index % len(RISK)],
        "tags": ["bench", "group-%d" % (index % 7)], "attributes": None,
        "adjusted_cost_basis": 0.0, "adjusted_cost_basis_base": 0.0, "realized_pnl": 0.0,
        "realized_pnl_base": 0.0, "cumulative_invested": 0.0, "cumulative_invested_base": 0.0,
        "cumulative_withdrawn": 0.0, "cumulative_withdrawn_base": 0.0, "last_snapshot_value": None,
        "last_snapshot_time": None, "latest_snapshot_time": None, "created_at": "2026-02-01 00:00:00",
    }


def make_valuations(rng, asset, index, days, rate):
    """A quantity that grows now and then (so the XIRR has flows of both signs), a drifting price; the
    first asset is by far the largest; every 19th ends sold out, so the import leaves it archived."""
    scale = Decimal(1000) if index == 1 else Decimal(1)
    quantity = Decimal(rng.randint(10, 200)) * scale
    price = Decimal(rng.randint(1000, 50000)) / 100
    rows = []
    for k, day in enumerate(days):
        if k and rng.random() < 0.15:
            quantity += Decimal(rng.randint(1, 20)) * scale
        price = max(Decimal("0.01"), (price * Decimal(1 + rng.uniform(-0.02, 0.021))).quantize(Decimal("0.01")))
        if index % 19 == 0 and k == len(days) - 1:
            quantity = Decimal(0)
        stamp = "%sT18:00:00+00:00" % day.isoformat()
        rows.append({
            "id": new_id(rng), "asset_id": asset["id"], "snapshot_date": day.isoformat(),
            "quantity": str(quantity), "unit_price": str(price), "amount": str(quantity * price),
            "currency": asset["currency"], "exchange_rate": rate, "note": None,
            "created_at": stamp, "updated_at": stamp,
        })
    return rows


def build(name, rng):
    institutions_count, categories_each, assets_count, per_asset = SIZES[name]
    institutions, categories, assets, snapshots = [], [], [], []
    for i in range(institutions_count):
        institution = {"id": new_id(rng), "name": "Bench Institution %02d" % i,
                       "institution_type": ["bank", "securities", "other"][i % 3], "icon": None,
                       "sort_order": i, "is_visible": True}
        institutions.append(institution)
        for c in range(categories_each):
            categories.append({"id": new_id(rng), "institution_id": institution["id"],
                               "name": "Bench Category %02d-%02d" % (i, c), "sort_order": c})
    days = valuation_days(per_asset)
    progress = assets_count >= 1000
    for index in range(1, assets_count + 1):
        currency, rate = ("USD", "1")
        if index % 10 == 0:
            currency, rate = OTHER_CURRENCIES[(index // 10) % len(OTHER_CURRENCIES)]
        asset = make_asset(rng, index, categories[index % len(categories)]["id"], currency)
        assets.append(asset)
        snapshots.extend(make_valuations(rng, asset, index, days, rate))
        if progress and index % 100 == 0:
            print("%s: %d of %d assets" % (name, index, assets_count), file=sys.stderr, flush=True)
    life_events = [{"id": new_id(rng), "event_date": "2026-0%d-15" % month, "title": "Bench event %d" % month,
                    "description": None, "created_at": "2026-02-01T00:00:00+00:00",
                    "updated_at": "2026-02-01T00:00:00+00:00"} for month in range(3, 8)]
    return {"version": "1.0", "timestamp": "2026-07-02T00:00:00+00:00", "base_currency": "USD",
            "institutions": institutions, "categories": categories, "assets": assets,
            "snapshots": snapshots, "life_events": life_events}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "out"))
    parser.add_argument("--only", action="append", choices=sorted(SIZES))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name in SIZES:
        if args.only and name not in args.only:
            continue
        # One generator per dataset, so a dataset is the same whichever others are written.
        document = build(name, random.Random("%d-%s" % (SEED, name)))
        path = os.path.join(args.out, name + ".json")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            json.dump(document, f, ensure_ascii=False, separators=(",", ":"))
        print("%s: %d valuations -> %s" % (name, len(document["snapshots"]), path), file=sys.stderr)


if __name__ == "__main__":
    main()
