// The discounted-cash-flow valuation: five projected years of free cash flow to the firm plus a
// terminal value, discounted at the cost of equity. Amounts are in millions, rates in percent.
import { lastItem } from '../../lib/listItems';

export type GrowthMode = 'fade' | 'cagr';

export interface DcfInputs {
  baseEbit: number;
  taxRate: number;
  baseDa: number;
  baseCapex: number;
  baseNwc: number;
  cash: number;
  debt: number;
  shares: number;
  growthMode: GrowthMode;
  fadeGrowth: readonly number[];
  cagr: number;
  rf: number;
  beta: number;
  erp: number;
  terminalG: number;
  midYear: boolean;
}

export const DEFAULT_DCF_INPUTS: DcfInputs = {
  baseEbit: 1000,
  taxRate: 25,
  baseDa: 150,
  baseCapex: 200,
  baseNwc: 50,
  cash: 500,
  debt: 1200,
  shares: 100,
  growthMode: 'fade',
  fadeGrowth: [15, 12, 10, 8, 5],
  cagr: 10,
  rf: 3.5,
  beta: 1.2,
  erp: 5.5,
  terminalG: 2.5,
  midYear: true,
};

export interface ProjectionYear {
  year: number;
  ebit: number;
  fcff: number;
  pv: number;
  growthPct: number;
}

export interface SensitivityGrid {
  // discount rates of the rows and growth rates of the columns, as fractions
  waccs: number[];
  growths: number[];
  // values per share, cells[row][column]
  cells: number[][];
}

export interface DcfResult {
  valuePerShare: number;
  wacc: number;
  ke: number;
  ev: number;
  equity: number;
  terminalSharePct: number;
  projection: ProjectionYear[];
  grid: SensitivityGrid;
}

const YEARS = 5;

interface CashFlow {
  fcff: number;
  period: number;
}

// Enterprise value at discount rate w and terminal growth g for fixed projected cash flows; the
// terminal value is discounted over the full five years whatever the convention.
function presentValues(flows: readonly CashFlow[], w: number, g: number) {
  const explicit = flows.reduce((sum, { fcff, period }) => sum + fcff / (1 + w) ** period, 0);
  const terminal = (lastItem(flows).fcff * (1 + g)) / (w - g) / (1 + w) ** YEARS;
  return { explicit, terminal };
}

export function computeDcf(inputs: DcfInputs): DcfResult {
  const t = inputs.taxRate / 100;
  const ke = inputs.rf / 100 + inputs.beta * (inputs.erp / 100);
  const wacc = ke;
  const g = inputs.terminalG / 100;
  const growth = Array.from({ length: YEARS }, (_, i) =>
    inputs.growthMode === 'cagr' ? inputs.cagr / 100 : (inputs.fadeGrowth[i] ?? 0) / 100,
  );

  let { baseEbit: ebit, baseDa: da, baseCapex: capex, baseNwc: nwc } = inputs;
  const flows: CashFlow[] = [];
  const projection: ProjectionYear[] = [];
  growth.forEach((rate, i) => {
    ebit *= 1 + rate;
    da *= 1 + rate;
    capex *= 1 + rate;
    nwc *= 1 + rate;
    const fcff = ebit * (1 - t) + da - capex - nwc;
    const period = inputs.midYear ? i + 0.5 : i + 1;
    flows.push({ fcff, period });
    projection.push({ year: i + 1, ebit, fcff, pv: fcff / (1 + wacc) ** period, growthPct: rate * 100 });
  });

  const perShare = (w: number, h: number) => {
    const { explicit, terminal } = presentValues(flows, w, h);
    return (explicit + terminal + inputs.cash - inputs.debt) / inputs.shares;
  };
  const { explicit, terminal } = presentValues(flows, wacc, g);
  const ev = explicit + terminal;
  const equity = ev + inputs.cash - inputs.debt;

  const waccs = [-0.01, -0.005, 0, 0.005, 0.01].map((step) => wacc + step);
  const growths = [-0.005, 0, 0.005].map((step) => g + step);
  return {
    valuePerShare: equity / inputs.shares,
    wacc,
    ke,
    ev,
    equity,
    terminalSharePct: (terminal / ev) * 100,
    projection,
    grid: { waccs, growths, cells: waccs.map((w) => growths.map((h) => perShare(w, h))) },
  };
}
