"""Simplified Chinese household: a salaried family in Hangzhou with A shares, overseas shares and coins."""

import functools

import holdings

cash = functools.partial(holdings.cash, "元")

SET = {
    "file": "zh.json",
    "currency": "CNY",
    "seed": 0x5EED_C4E1,
    "first_note": "初始设置",
    # Units of CNY per US dollar on each valuation date.
    "rates": {"USD": [7.29, 7.28, 7.27, 7.25, 7.26, 7.31, 7.24, 7.21, 7.19, 7.18, 7.17, 7.17,
                      7.19, 7.18, 7.13, 7.12, 7.12, 7.13, 7.11, 7.10, 7.07, 7.04, 7.01, 6.98]},
    "institutions": [
        {"group": 1, "name": "华晟银行", "categories": [
            {"name": "活期存款", "assets": [cash("工资卡活期", 38000, 52000, ["工资", "日常开销"])]},
            {"name": "定期存款", "assets": [
                {"kind": "locked", "name": "三年期定期存款", "unit": "元", "start": 100000, "end": 103000,
                 "vol": 4, "tags": ["定期", "保本"], "risk": "low"}]},
        ]},
        {"group": 1, "name": "嘉禾农商银行", "categories": [
            {"name": "储蓄账户", "assets": [cash("家庭备用金", 20000, 26000, ["应急", "家庭"])]},
        ]},
        {"group": 2, "name": "云付", "categories": [
            {"name": "零钱理财", "assets": [cash("云付零钱理财", 8000, 12000, ["随用随取", "理财"])]},
        ]},
        {"group": 2, "name": "小满钱包", "categories": [
            {"name": "钱包零钱", "assets": [cash("小满零钱", 1500, 2000, ["零钱", "支付"])]},
        ]},
        {"group": 3, "name": "恒远证券", "categories": [
            {"name": "A股", "assets": [
                {"kind": "units", "name": "东岳科技", "unit": "股", "quantity": 2000, "start": 18.6, "end": 24,
                 "tags": ["A股", "科技"], "risk": "high"},
                {"kind": "units", "name": "江南新能源", "unit": "股", "quantity": 1500, "start": 31.2, "end": 36,
                 "tags": ["A股", "新能源", "成长"], "risk": "high"}]},
            {"name": "基金", "assets": [
                {"kind": "units", "name": "恒远沪深精选指数基金", "unit": "份", "quantity": 30000, "start": 1.21,
                 "end": 1.35, "vol": 80, "tags": ["指数基金", "定投"], "risk": "medium"}]},
        ]},
        {"group": 3, "name": "海纳国际证券", "categories": [
            {"name": "美股", "assets": [
                {"kind": "units", "name": "松岭半导体", "unit": "股", "currency": "USD", "quantity": 40,
                 "start": 180, "end": 215, "tags": ["美股", "半导体"], "risk": "high"},
                {"kind": "units", "name": "蓝野能源", "unit": "股", "currency": "USD", "quantity": 120,
                 "start": 45, "end": 52, "tags": ["美股", "能源", "分红"], "risk": "medium"},
                {"kind": "units", "name": "全球云计算指数ETF", "unit": "份", "currency": "USD", "quantity": 60,
                 "start": 96, "end": 110, "vol": 90, "tags": ["美股", "ETF", "云计算"], "risk": "medium"}]},
        ]},
        {"group": 4, "name": "安居银行", "categories": [
            {"name": "房产", "assets": [
                {"kind": "home", "name": "杭州滨江住宅", "unit": "套", "quantity": 1, "start": 3600000,
                 "end": 3800000, "vol": 15, "tags": ["自住", "房产"], "risk": "medium"}]},
            {"name": "房贷", "assets": [
                {"kind": "loan", "name": "住房按揭贷款", "unit": "元", "start": 1850000, "end": 1790000,
                 "tags": ["房贷", "等额本息"], "risk": "low"}]},
        ]},
        {"group": 5, "name": "币途交易所", "categories": [
            {"name": "数字货币", "assets": [
                {"kind": "units", "name": "鹰隼币", "unit": "KTC", "currency": "USD", "quantity": 0.35,
                 "start": 61000, "end": 78000, "vol": 250, "tags": ["加密货币", "长期持有"], "risk": "high"},
                {"kind": "units", "name": "新星代币", "unit": "NVX", "currency": "USD", "quantity": 4.2,
                 "start": 2400, "end": 3100, "vol": 280, "tags": ["加密货币", "高波动"], "risk": "high"}]},
        ]},
    ],
    "events": [
        ("2022-09-18", "购入新房", "在杭州滨江买下第一套住房，首付约一百八十万，其余办理了三十年按揭。"),
        ("2023-03-01", "开始每月定投", "每月从工资中拿出三千元定投指数基金，坚持长期投资。"),
        ("2024-07-01", "升职加薪", "晋升为部门经理，月薪上涨两成，家庭储蓄率明显提高。"),
        ("2025-06-15", "账户市值创新高", "股票和基金持仓同步走强，投资账户市值创出历史新高。"),
        ("2025-10-15", "市场回调", "市场连续下跌，权益类资产回撤约一成，按计划继续定投，没有恐慌卖出。"),
        ("2026-01-01", "新年财务复盘", "回顾过去一年的收支与投资，定下新一年的储蓄、提前还贷和资产配置目标。"),
    ],
}
