// The value of a typed sum such as "500+300*2": decimal numbers, + - * /, parentheses and unary
// signs with the usual precedence. A small parser, so nothing typed is ever run as script.

type Token = { kind: 'number'; value: number } | { kind: 'op'; op: string };

const ALLOWED = /^[\d\s+\-*/().]*$/;
const NUMBER = /^(?:\d+\.?\d*|\.\d+)/;

function tokenize(text: string): Token[] | null {
  const tokens: Token[] = [];
  let at = 0;
  while (at < text.length) {
    const rest = text.slice(at);
    const blank = /^\s+/.exec(rest);
    if (blank) {
      at += blank[0].length;
      continue;
    }
    const number = NUMBER.exec(rest);
    if (number) {
      tokens.push({ kind: 'number', value: Number(number[0]) });
      at += number[0].length;
      continue;
    }
    const op = rest.charAt(0);
    // "++" and "--" written together are no pair of signs; a lone "." is no number.
    if ((op === '+' || op === '-') && text[at + 1] === op) return null;
    if (op === '.') return null;
    tokens.push({ kind: 'op', op });
    at += 1;
  }
  return tokens;
}

class Parser {
  private at = 0;
  constructor(private readonly tokens: Token[]) {}

  parse(): number | null {
    const value = this.sum();
    return value !== null && this.at === this.tokens.length ? value : null;
  }

  private peekOp(...ops: string[]): string | null {
    const token = this.tokens[this.at];
    return token?.kind === 'op' && ops.includes(token.op) ? token.op : null;
  }

  private sum(): number | null {
    let value = this.product();
    for (let op = this.peekOp('+', '-'); value !== null && op; op = this.peekOp('+', '-')) {
      this.at += 1;
      const right = this.product();
      if (right === null) return null;
      value = op === '+' ? value + right : value - right;
    }
    return value;
  }

  private product(): number | null {
    let value = this.factor();
    for (let op = this.peekOp('*', '/'); value !== null && op; op = this.peekOp('*', '/')) {
      this.at += 1;
      const right = this.factor();
      if (right === null) return null;
      value = op === '*' ? value * right : value / right;
    }
    return value;
  }

  private factor(): number | null {
    const token = this.tokens[this.at];
    if (!token) return null;
    if (token.kind === 'number') {
      this.at += 1;
      return token.value;
    }
    if (token.op === '+' || token.op === '-') {
      this.at += 1;
      const inner = this.factor();
      return inner === null ? null : token.op === '-' ? -inner : inner;
    }
    if (token.op === '(') {
      this.at += 1;
      const inner = this.sum();
      if (inner === null || !this.peekOp(')')) return null;
      this.at += 1;
      return inner;
    }
    return null;
  }
}

// The finite value of the text, or null (empty, a foreign character, no single expression, or a
// division by zero).
export function evaluateArithmetic(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '' || !ALLOWED.test(trimmed)) return null;
  const tokens = tokenize(trimmed);
  if (!tokens) return null;
  const value = new Parser(tokens).parse();
  return value !== null && Number.isFinite(value) ? value : null;
}

// The shortest text that reads back as the same double (exponent form below 1e-6 and from 1e21 up).
export const numberText = (value: number): string => String(value);
