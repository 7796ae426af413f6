"""Korean household: a couple in Seoul with domestic shares, one overseas ETF and a pension fund."""

import functools

import holdings

cash = functools.partial(holdings.cash, "원")

SET = {
    "file": "ko.json",
    "currency": "KRW",
    "seed": 0x5EED_0C0E,
    "first_note": "초기 설정",
    # Units of KRW per US dollar on each valuation date.
    "rates": {"USD": [1461, 1443, 1460, 1452, 1470, 1422, 1420, 1399, 1380, 1362, 1357, 1386,
                      1398, 1389, 1391, 1383, 1403, 1425, 1425, 1457, 1469, 1473, 1440, 1466]},
    "institutions": [
        {"group": 1, "name": "한빛누리은행", "categories": [
            {"name": "입출금 통장", "assets": [cash("급여 통장", 3200000, 4500000, ["급여", "생활비"])]},
            {"name": "정기예금", "assets": [
                {"kind": "locked", "name": "1년 정기예금", "unit": "원", "start": 10000000, "end": 10300000,
                 "vol": 3, "tags": ["예금", "원금보장"], "risk": "low"}]},
        ]},
        {"group": 1, "name": "새솔은행", "categories": [
            {"name": "파킹 통장", "assets": [cash("비상금 통장", 1500000, 2000000, ["비상금", "파킹"])]},
        ]},
        {"group": 2, "name": "다온페이", "categories": [
            {"name": "페이 머니", "assets": [cash("다온페이 머니", 150000, 200000, ["간편결제", "쇼핑"])]},
        ]},
        {"group": 2, "name": "루미페이", "categories": [
            {"name": "충전금", "assets": [cash("루미페이 충전금", 50000, 80000, ["충전", "교통"])]},
        ]},
        {"group": 3, "name": "누리증권", "categories": [
            {"name": "국내 주식", "assets": [
                {"kind": "units", "name": "한결반도체", "unit": "주", "quantity": 50, "start": 71000, "end": 82000,
                 "tags": ["국내주식", "반도체"], "risk": "high"},
                {"kind": "units", "name": "푸른바이오", "unit": "주", "quantity": 30, "start": 128000,
                 "end": 145000, "tags": ["국내주식", "바이오", "성장주"], "risk": "high"}]},
            {"name": "해외 주식", "assets": [
                {"kind": "units", "name": "글로벌 기술주 ETF", "unit": "주", "currency": "USD", "quantity": 25,
                 "start": 410, "end": 460, "vol": 90, "tags": ["해외주식", "ETF", "달러"], "risk": "medium"}]},
        ]},
        {"group": 3, "name": "해솔투자증권", "categories": [
            {"name": "연금저축", "assets": [
                {"kind": "locked_units", "name": "연금저축 인덱스펀드", "unit": "좌", "quantity": 1000,
                 "start": 15200, "end": 17000, "vol": 80, "tags": ["연금", "세액공제", "장기"], "risk": "medium"}]},
        ]},
        {"group": 4, "name": "든든주택은행", "categories": [
            {"name": "부동산과 대출", "assets": [
                {"kind": "home", "name": "서울 마포구 아파트", "unit": "채", "quantity": 1, "start": 850000000,
                 "end": 880000000, "vol": 15, "tags": ["실거주", "부동산"], "risk": "medium"},
                {"kind": "loan", "name": "주택담보대출", "unit": "원", "start": 320000000, "end": 305000000,
                 "tags": ["대출", "원리금균등"], "risk": "low"}]},
        ]},
    ],
    "events": [
        ("2022-10-22", "첫 내 집 마련", "마포구 아파트를 매수했다. 계약금과 중도금은 저축으로, 나머지는 30년 주택담보대출로."),
        ("2023-03-02", "적립식 투자 시작", "매달 50만 원씩 인덱스펀드와 연금저축에 자동이체를 걸었다."),
        ("2024-12-27", "승진과 성과급", "팀장으로 승진하며 연봉이 오르고 연말 성과급도 받았다."),
        ("2025-06-20", "주가 사상 최고치", "보유 주식과 펀드가 함께 올라 투자 계좌 평가액이 최고치를 기록했다."),
        ("2025-10-17", "시장 조정", "증시가 10% 가까이 하락했지만 적립식 매수는 그대로 이어 갔다."),
        ("2026-01-01", "새해 재무 점검", "지난해 수입과 지출, 투자 성과를 돌아보고 올해 저축과 대출 상환 목표를 정했다."),
    ],
}
