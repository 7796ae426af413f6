"""Japanese household: a family near Yokohama with domestic shares, an index fund and a pension account."""

import functools

import holdings

cash = functools.partial(holdings.cash, "円")

SET = {
    "file": "ja.json",
    "currency": "JPY",
    "seed": 0x5EED_1A9A,
    "first_note": "初期設定",
    "institutions": [
        {"group": 1, "name": "みなと光銀行", "categories": [
            {"name": "普通預金", "assets": [cash("給与受取口座", 850000, 1200000, ["給与", "生活費"])]},
            {"name": "定期預金", "assets": [
                {"kind": "locked", "name": "スーパー定期（1年）", "unit": "円", "start": 2000000, "end": 2010000,
                 "vol": 3, "tags": ["定期預金", "元本保証"], "risk": "low"}]},
        ]},
        {"group": 1, "name": "ひばり信用銀行", "categories": [
            {"name": "普通預金", "assets": [cash("家計用口座", 300000, 380000, ["家計", "引き落とし"])]},
        ]},
        {"group": 2, "name": "コロペイ", "categories": [
            {"name": "残高", "assets": [cash("コロペイ残高", 20000, 30000, ["キャッシュレス", "買い物"])]},
        ]},
        {"group": 2, "name": "ミルペイ", "categories": [
            {"name": "残高", "assets": [cash("ミルペイ残高", 8000, 10000, ["ポイント", "日用品"])]},
        ]},
        {"group": 3, "name": "あさぎり証券", "categories": [
            {"name": "国内株式", "assets": [
                {"kind": "units", "name": "北斗精機", "unit": "株", "quantity": 300, "start": 2450, "end": 2900,
                 "tags": ["日本株", "製造業"], "risk": "high"},
                {"kind": "units", "name": "瀬戸内電鉄", "unit": "株", "quantity": 500, "start": 1320, "end": 1500,
                 "tags": ["日本株", "株主優待", "配当"], "risk": "medium"}]},
            {"name": "確定拠出年金", "assets": [
                {"kind": "locked_units", "name": "全世界株式インデックス（年金口座）", "unit": "口", "quantity": 150,
                 "start": 18500, "end": 21000, "vol": 80, "tags": ["年金", "非課税", "長期"], "risk": "medium"}]},
        ]},
        {"group": 3, "name": "北斗ネット証券", "categories": [
            {"name": "投資信託", "assets": [
                {"kind": "units", "name": "日本株式インデックスファンド", "unit": "口", "quantity": 80,
                 "start": 14200, "end": 16000, "vol": 80, "tags": ["投資信託", "積立"], "risk": "medium"}]},
        ]},
        {"group": 4, "name": "すまい銀行", "categories": [
            {"name": "住まいと住宅ローン", "assets": [
                {"kind": "home", "name": "横浜市のマンション", "unit": "戸", "quantity": 1, "start": 42000000,
                 "end": 43500000, "vol": 15, "tags": ["自宅", "不動産"], "risk": "medium"},
                {"kind": "loan", "name": "住宅ローン（変動金利）", "unit": "円", "start": 31500000, "end": 30600000,
                 "tags": ["住宅ローン", "変動金利"], "risk": "low"}]},
        ]},
    ],
    "events": [
        ("2022-11-05", "マンション購入", "横浜市にマンションを購入。頭金は一千万円、残りは三十五年の住宅ローン。"),
        ("2023-04-01", "積立投資を開始", "毎月三万円でインデックスファンドの積立を始め、年金口座にも拠出。"),
        ("2024-06-28", "夏のボーナス", "昇格後初めての賞与。半分を定期預金に、半分を投資に回した。"),
        ("2025-07-01", "株価が最高値を更新", "保有株と投資信託がそろって上昇し、投資口座の評価額が過去最高に。"),
        ("2025-10-10", "相場の調整", "株式市場が一割ほど下落。積立は止めずに淡々と続けることにした。"),
        ("2026-01-01", "新年の家計見直し", "昨年の収支と資産を振り返り、今年の貯蓄額と繰上げ返済の目標を決めた。"),
    ],
}
