import { describe, expect, it } from 'vitest';

import { evaluateArithmetic, numberText } from './evaluateArithmetic';

describe('evaluateArithmetic', () => {
  it.each([
    ['500+300*2', 1100],
    [' 12 ', 12],
    ['(1+2)*3', 9],
    ['10/4', 2.5],
    ['8-3-2', 3],
    ['12/3/2', 2],
    ['-5+2', -3],
    ['2*-3', -6],
    ['-(2+3)', -5],
    ['1 - -2', 3],
    ['1+-2', -1],
    ['010', 10],
    ['.5+5.', 5.5],
    ['0.1+0.2', 0.30000000000000004],
  ])('%j is %d', (text, value) => {
    expect(evaluateArithmetic(text)).toBe(value);
  });

  it.each([
    '',
    '   ',
    '2**3',
    '1--2',
    '1++2',
    '1 2',
    '12abc',
    'e5',
    '1e5',
    '1/0',
    '0/0',
    '(1+2',
    '1+2)',
    '()',
    '.',
    '1.2.3',
    '5*',
    'alert(1)',
    'Math.max(1,2)',
    '[]+[]',
    '2^3',
  ])('%j is no number', (text) => {
    expect(evaluateArithmetic(text)).toBeNull();
  });
});

describe('numberText', () => {
  it.each([
    [1100, '1100'],
    [0.1 + 0.2, '0.30000000000000004'],
    [1 / 3, '0.3333333333333333'],
    [0.000001, '0.000001'],
    [0.0000001, '1e-7'],
    [1e21, '1e+21'],
    [123456789012345680000, '123456789012345680000'],
    [-0, '0'],
  ])('%d reads %j', (value, text) => {
    expect(numberText(value)).toBe(text);
    expect(Number(numberText(value))).toBe(value === 0 ? 0 : value);
  });
});
