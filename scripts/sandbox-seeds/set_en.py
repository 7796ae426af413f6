"""English household: a family in the Midwest with a brokerage account, retirement funds and two coins."""

import functools

import holdings

cash = functools.partial(holdings.cash, "dollars")

SET = {
    "file": "en.json",
    "currency": "USD",
    "seed": 0x5EED_E4A5,
    "first_note": "Initial setup",
    "institutions": [
        {"group": 1, "name": "Harbor Lane Bank", "categories": [
            {"name": "Checking", "assets": [cash("Everyday Checking", 6200, 8500, ["salary", "bills"])]},
            {"name": "Savings", "assets": [cash("High-Yield Savings", 18000, 24000, ["emergency fund", "savings"])]},
        ]},
        {"group": 1, "name": "Cedar Valley Credit Union", "categories": [
            {"name": "Certificates", "assets": [
                {"kind": "locked", "name": "12-Month Certificate of Deposit", "unit": "dollars", "start": 15000,
                 "end": 15500, "vol": 3, "tags": ["fixed term", "insured"], "risk": "low"}]},
        ]},
        {"group": 2, "name": "Tally Wallet", "categories": [
            {"name": "Wallet balance", "assets": [cash("Tally Balance", 450, 600, ["payments", "everyday"])]},
        ]},
        {"group": 2, "name": "Ferrypay", "categories": [
            {"name": "Wallet balance", "assets": [cash("Ferrypay Balance", 220, 300, ["transfers", "shopping"])]},
        ]},
        {"group": 3, "name": "Granite Peak Brokerage", "categories": [
            {"name": "Stocks", "assets": [
                {"kind": "units", "name": "Pinecrest Semiconductors", "unit": "shares", "quantity": 60,
                 "start": 142, "end": 175, "tags": ["stocks", "technology"], "risk": "high"},
                {"kind": "units", "name": "Bluefield Energy", "unit": "shares", "quantity": 150, "start": 38.4,
                 "end": 45, "tags": ["stocks", "energy", "dividends"], "risk": "medium"}]},
            {"name": "Index funds", "assets": [
                {"kind": "units", "name": "Total Market Index Fund", "unit": "units", "quantity": 220,
                 "start": 248, "end": 275, "vol": 80, "tags": ["index fund", "long term"], "risk": "medium"}]},
        ]},
        {"group": 3, "name": "Lakeshore Invest", "categories": [
            {"name": "Retirement accounts", "assets": [
                {"kind": "locked_units", "name": "Target Retirement 2055 Fund", "unit": "units", "quantity": 900,
                 "start": 52, "end": 58, "vol": 70, "tags": ["retirement", "tax deferred"], "risk": "medium"},
                {"kind": "locked_units", "name": "Tax-Free Balanced Growth Fund", "unit": "units",
                 "quantity": 400, "start": 31, "end": 35, "vol": 60, "tags": ["retirement", "tax free", "balanced"],
                 "risk": "medium"}]},
        ]},
        {"group": 4, "name": "Hearthstone Mortgage Bank", "categories": [
            {"name": "Real estate", "assets": [
                {"kind": "home", "name": "Maple Street House", "unit": "property", "quantity": 1, "start": 465000,
                 "end": 480000, "vol": 15, "tags": ["home", "real estate"], "risk": "medium"}]},
            {"name": "Mortgage", "assets": [
                {"kind": "loan", "name": "30-Year Fixed Mortgage", "unit": "dollars", "start": 312000,
                 "end": 304000, "tags": ["mortgage", "fixed rate"], "risk": "low"}]},
        ]},
        {"group": 5, "name": "Coinvale Exchange", "categories": [
            {"name": "Digital assets", "assets": [
                {"kind": "units", "name": "Kestrel Coin", "unit": "KTC", "quantity": 0.42, "start": 61000,
                 "end": 78000, "vol": 250, "tags": ["crypto", "long term"], "risk": "high"},
                {"kind": "units", "name": "Novix Token", "unit": "NVX", "quantity": 3.5, "start": 2400,
                 "end": 3100, "vol": 280, "tags": ["crypto", "volatile"], "risk": "high"}]},
        ]},
    ],
    "events": [
        ("2022-08-12", "Bought our home", "Closed on the Maple Street house with 20% down and a 30-year fixed mortgage."),
        ("2023-01-15", "Started investing every month", "Set up an automatic $500 monthly transfer into index and retirement funds."),
        ("2024-03-01", "Promotion and raise", "Promoted to senior engineer with a 15% raise; most of it goes to savings."),
        ("2025-06-30", "Portfolio at an all-time high", "Stocks and funds both climbed and the investment accounts reached a new high."),
        ("2025-10-24", "Market correction", "The market fell about 10%; kept the monthly contributions going instead of selling."),
        ("2026-01-01", "New year review", "Looked back at last year's income, spending and returns, and set this year's savings and payoff goals."),
    ],
}
