"""Traditional Chinese household: a young couple in New Taipei with Taiwan shares and a dividend ETF."""

import functools

import holdings

cash = functools.partial(holdings.cash, "元")

SET = {
    "file": "zh-TW.json",
    "currency": "TWD",
    "seed": 0x5EED_7A1B,
    "first_note": "初始設定",
    "institutions": [
        {"group": 1, "name": "晴川商業銀行", "categories": [
            {"name": "活期儲蓄", "assets": [cash("薪轉帳戶", 120000, 165000, ["薪資", "日常開銷"])]},
            {"name": "定期存款", "assets": [
                {"kind": "locked", "name": "一年期定存", "unit": "元", "start": 300000, "end": 306000, "vol": 4,
                 "tags": ["定存", "保本"], "risk": "low"}]},
        ]},
        {"group": 1, "name": "雲嶺銀行", "categories": [
            {"name": "數位帳戶", "assets": [cash("數位活存", 60000, 85000, ["緊急預備金", "高利活存"])]},
        ]},
        {"group": 2, "name": "樂付", "categories": [
            {"name": "電子錢包", "assets": [cash("樂付餘額", 3000, 5000, ["行動支付", "零用"])]},
        ]},
        {"group": 2, "name": "點點付", "categories": [
            {"name": "儲值金", "assets": [cash("點點付儲值金", 1200, 2000, ["儲值", "交通"])]},
        ]},
        {"group": 3, "name": "瀚星證券", "categories": [
            {"name": "台股", "assets": [
                {"kind": "units", "name": "北嶺電子", "unit": "股", "quantity": 1000, "start": 580, "end": 650,
                 "tags": ["台股", "電子", "權值股"], "risk": "high"},
                {"kind": "units", "name": "海峽精密", "unit": "股", "quantity": 2000, "start": 95, "end": 112,
                 "tags": ["台股", "精密機械"], "risk": "high"}]},
        ]},
        {"group": 3, "name": "北辰證券", "categories": [
            {"name": "基金與ETF", "assets": [
                {"kind": "units", "name": "北辰臺灣高股息ETF", "unit": "單位", "quantity": 5000, "start": 34.5,
                 "end": 38, "vol": 70, "tags": ["ETF", "高股息", "定期定額"], "risk": "medium"}]},
        ]},
        {"group": 4, "name": "安家銀行", "categories": [
            {"name": "房屋與房貸", "assets": [
                {"kind": "home", "name": "新北板橋住宅", "unit": "戶", "quantity": 1, "start": 18500000,
                 "end": 19200000, "vol": 15, "tags": ["自住", "不動產"], "risk": "medium"},
                {"kind": "loan", "name": "房屋貸款", "unit": "元", "start": 9800000, "end": 9450000,
                 "tags": ["房貸", "本息平均攤還"], "risk": "low"}]},
        ]},
    ],
    "events": [
        ("2023-02-10", "買下第一間房", "在板橋買下兩房公寓，頭期款約四百萬，其餘申辦三十年房貸。"),
        ("2023-06-01", "開始定期定額", "每月扣款一萬元投資高股息ETF，讓股息慢慢累積。"),
        ("2024-12-20", "年終獎金入帳", "拿到三個月年終獎金，一半存進定存，一半加碼台股。"),
        ("2025-07-10", "台股創新高", "持股跟著大盤創下歷史新高，投資帳戶市值首次突破百萬。"),
        ("2025-10-20", "市場修正", "大盤回檔約一成，維持扣款不停，把修正當作加碼的機會。"),
        ("2026-01-01", "新年財務檢視", "檢視去年收支與投資績效，訂下新一年的存錢與提前還款目標。"),
    ],
}
