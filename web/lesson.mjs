// The lesson of a traced run: which statement printed each line of the output, which call of a
// figure's function computed it and why that function ran, and the run as steps, one for each
// call, each write and each read. Pure: it reads the trace's events (trace.mjs) and the facts that
// the build took from the compiler and the object code (TARGET.facts.json), never the source text.
//
// records: the trace's events in order, { kind: 'call' | 'write' | 'read', function, bytes, stack },
// bytes null for a call and for a read that got nothing from the host.

import { echoed } from './control-characters.mjs';
import { cp866Text } from './key-protocol.mjs';

// A line as the terminal shows it: tabs stop every eight columns.
function expandTabs(text) {
  let line = '';
  for (const character of text) {
    line += character === '\t' ? ' '.repeat(8 - (line.length % 8)) : character;
  }
  return line;
}

// The text that the records up to `end` put on the screen, the typed input among it, as lines,
// each with the indices of the records that wrote a character other than a line break into it.
export function screenLines(records, end = records.length) {
  const lines = [{ text: '', writers: new Set() }];
  records.slice(0, end).forEach((record, index) => {
    if (record.bytes === null) {
      // a call, or a read that failed
      return;
    }
    for (const character of cp866Text(record.bytes)) {
      if (character === '\n') {
        lines.push({ text: '', writers: new Set() });
      } else if (character !== '\r') {
        lines.at(-1).text += echoed(character);
        lines.at(-1).writers.add(index);
      }
    }
  });
  return lines.map((line) => ({ ...line, text: expandTabs(line.text) }));
}

const where = ({ file, line }) => `${file} line ${line}`;
const sameSite = (a, b) => a.file === b.file && a.line === b.line && a.column === b.column;

// The function of the facts whose definition holds `frame`.
const functionAt = (facts, frame) =>
  frame &&
  facts.functions.find(
    (f) => f.file === frame.file && f.first <= frame.line && frame.line <= f.last,
  );

// A call of a function that the facts know (not a constructor that a virtual function makes
// non-trivial), made from outside the figures' own functions: what the run asks for to print a line.
const computes = (record, facts) =>
  functionAt(facts, record.stack[0]) !== undefined &&
  record.stack.length > 1 &&
  !record.stack.slice(1).some((frame) => functionAt(facts, frame)?.class);

// Whether the class `type` is `base` or derives from it.
function isA(facts, type, base) {
  const found = facts.classes.find((c) => c.name === type);
  return type === base || (found?.bases ?? []).some((b) => isA(facts, b, base));
}

// The type of the object that a call reached, where the facts leave only one: every object that
// the program creates of the static type or a class derived from it is of that one type.
function dynamicType(call, facts) {
  const types = new Set(
    facts.objects.map((o) => o.type).filter((type) => isA(facts, type, call.staticType)),
  );
  return types.size === 1 ? [...types][0] : null;
}

const through = {
  pointer: (type) => `through a pointer whose static type is ${type}*`,
  reference: (type) => `through a reference whose static type is ${type}&`,
  object: (type) => `on an object whose static type is ${type}`,
  this: (type) => `through this, whose static type is ${type}*`,
};
const staticType = {
  pointer: (type) => `${type}*`,
  reference: (type) => `${type}&`,
  object: (type) => type,
  this: (type) => `${type}*`,
};

// The words for a call: what it is called through, and why the function that ran is the one.
function callWords(event, facts) {
  const caller = event.stack[1];
  const ran = functionAt(facts, event.stack[0]);
  const call = caller && facts.calls.find((c) => sameSite(c, caller));
  const place = caller ? where(caller) : 'The program';
  if (!ran || !call || call.member !== ran.member) {
    return `${place} calls ${ran?.name ?? event.function}.`;
  }
  const { member } = call;
  const found = facts.functions.find((f) => f.name === call.function);
  const object = dynamicType(call, facts);
  const dynamic = call.virtual && !call.qualified;
  if (!dynamic && ran.name !== call.function) {
    return `${place} calls ${member}, and ${ran.name} runs.`; // the facts and the trace disagree
  }
  const differs =
    object && object !== call.staticType ? `, although the object is a ${object}` : '';
  const words = [`${place} calls ${member} ${through[call.through](call.staticType)}.`];
  if (call.qualified) {
    words.push(
      `${member} is ${call.virtual ? '' : 'not '}virtual, and the call names ${call.function} itself, ` +
        `so it is bound to ${call.function} when the program is compiled${differs}.`,
    );
  } else if (!call.virtual) {
    words.push(
      `${member} is not virtual, so the call is bound when the program is compiled, by the static type ` +
        `${staticType[call.through](call.staticType)}, to ${call.function}${differs}.`,
    );
  } else {
    const known = object && isA(facts, object, ran.class) ? `, ${object},` : '';
    words.push(
      `${member} is virtual, so the object's dynamic type${known} chooses ${ran.name} while the program runs.`,
    );
    words.push(
      ...({
        indirect: [
          `The compiled code finds ${ran.name} in the object's table of virtual functions.`,
        ],
        direct: [
          `The compiler could tell the object's type here, so its code calls ${ran.name} directly.`,
        ],
      }[call.dispatch] ?? []),
    );
  }
  if (!call.qualified && call.declaredIn !== call.staticType) {
    words.push(
      `${call.staticType} declares no ${member} of its own; it inherits ${call.function}.`,
    );
  }
  if (found?.hides && !found.overrides) {
    words.push(
      `${found.name} hides the ${found.hides} that ${found.class} would otherwise inherit.`,
    );
  }
  if (ran.overrides) {
    words.push(`${ran.name} overrides ${ran.overrides}.`);
  }
  return words.join(' ');
}

function callMarks(event, facts) {
  const marks = event.stack.slice(1, 2).map(({ file, line }) => ({ file, line, as: 'call' }));
  const ran = functionAt(facts, event.stack[0]);
  if (ran) {
    marks.push({ file: ran.file, line: ran.first, last: ran.last, as: 'bound' });
  }
  return marks;
}

// What one read of a number takes from `text`, by the reader's rules: { number, rest }, or
// { failed } where the text there is not a number, or { waiting } with the text so far where the
// number, or the blanks before it, run to the end of the text and may go on in what comes next,
// unless the input has `ended`.
const blanks = '[ \\t\\n\\v\\f\\r]*';
const mostDigits = 5132;
function readNumber(text, ended) {
  const [skipped, sign] = new RegExp(`^${blanks}([+-]?)${blanks}`).exec(text);
  const [number, whole, exponent] = /^(\d*\.?\d*)(?:[eE][+-]?(\d*))?/.exec(
    text.slice(skipped.length),
  );
  const rest = text.slice(skipped.length + number.length);
  if (rest === '' && !ended) {
    return { waiting: text };
  }
  if (!/\d/.test(whole) || exponent === '' || number.replace(/\D/g, '').length > mostDigits) {
    return { failed: true };
  }
  return { number: sign + number, rest };
}

const endOfInput = 0x1a; // Ctrl+Z: the input ends there for good

// The words for a read of standard input: which field the number goes into, or why none does,
// and what it leaves for the next read to go on with, after `carried`, what the read before it
// left: blanks, a sign or a number that reached the end of what had come.
function readWords(event, facts, carried) {
  const site = event.stack?.find((frame) => facts.reads.some((r) => sameSite(r, frame)));
  const fact = site && facts.reads.find((r) => sameSite(r, site));
  const field = fact?.into ?? 'the field';
  const opening = `${site ? where(site) : 'The program'} reads a number${fact ? ` for the object's ${field}` : ''}.`;
  const fails = `so the read fails: ${field} keeps the value it had, and every later read fails at once, without waiting.`;
  if (event.bytes === null) {
    return { words: `${opening} Standard input could not be read, ${fails}`, carried: '' };
  }
  const stop = event.bytes.indexOf(endOfInput);
  const ended = event.bytes.length === 0 || stop >= 0;
  const text =
    carried + cp866Text(stop < 0 ? event.bytes : event.bytes.slice(0, stop)).replaceAll('\r', '');
  const read = readNumber(text, ended);
  const typed = text.trim();
  let words;
  if (read.waiting !== undefined) {
    words = typed
      ? `“${typed}” may go on in what comes next, so the read waits for more.`
      : 'The line is empty, so the read waits for the next line.';
  } else if (!typed) {
    words = `The input has ended before a number, ${fails}`;
  } else if (read.failed) {
    words = `“${typed}” is not a number, ${fails}`;
  } else {
    words =
      `${read.number} goes into ${field}.${read.rest.trim() ? ` The rest, “${read.rest.trim()}”, stays for the next read.` : ''}` +
      `${ended ? ' The input has ended, so every later read fails at once.' : ''}`;
  }
  return { words: `${opening} ${words}`, carried: read.waiting ?? '' };
}

const readMarks = (event, facts) =>
  (event.stack ?? [])
    .filter((frame) => facts.reads.some((r) => sameSite(r, frame)))
    .map(({ file, line }) => ({ file, line, as: 'read' }));

// The run's records tied to the output's lines: each write and each read to the line that it
// first put a character into, and each call to the line of the next such write after it.
function tie(records, facts) {
  const lines = screenLines(records);
  const lineOf = new Map();
  lines.forEach((line, i) => {
    line.writers.forEach((index) => {
      if (!lineOf.has(index)) {
        lineOf.set(index, i);
      }
    });
  });
  const ties = lines.map(() => ({ statements: [], calls: [], reads: [] }));
  const carried = new Map(); // what each read had from the one before it
  let pending = '';
  let waiting = [];
  records.forEach((record, index) => {
    if (record.kind === 'call') {
      waiting.push(index);
    } else if (record.kind === 'read') {
      carried.set(index, pending);
      pending = readWords(record, facts, pending).carried;
      if (lineOf.has(index)) {
        ties[lineOf.get(index)].reads.push({ ...record, carried: carried.get(index) });
      }
    } else if (lineOf.has(index)) {
      const tied = ties[lineOf.get(index)];
      const statement = record.stack.find((frame) => facts.files.includes(frame.file));
      if (
        statement &&
        !tied.statements.some((f) => f.file === statement.file && f.line === statement.line)
      ) {
        tied.statements.push(statement);
      }
      for (const call of waiting) {
        lineOf.set(call, lineOf.get(index));
        if (computes(records[call], facts)) {
          tied.calls.push(records[call]);
        }
      }
      waiting = [];
    }
  });
  return { lines: lines.map((line, i) => ({ text: line.text, ...ties[i] })), lineOf, carried };
}

// Each line of the run's output: its text, the statements that printed it, the calls from outside
// the figures' functions that computed what it shows, and the reads whose typed text it holds.
export function outputLines(records, facts) {
  return tie(records, facts).lines;
}

// The marks in the source and the words for a line of the output.
export function explainLine(line, facts) {
  const marks = line.statements.map(({ file, line: at }) => ({ file, line: at, as: 'printed' }));
  const words =
    line.statements.length > 0 ? [`Printed by ${line.statements.map(where).join(' and ')}.`] : [];
  for (const call of line.calls) {
    marks.push(...callMarks(call, facts));
    words.push(callWords(call, facts));
  }
  for (const read of line.reads) {
    marks.push(...readMarks(read, facts));
    words.push(readWords(read, facts, read.carried).words);
  }
  return {
    marks,
    words: words.length > 0 ? words.join(' ') : 'Typed, not printed by the program.',
  };
}

// The call stack at an event, outermost first, each function named as the facts name it.
const stackOf = (record, facts) =>
  [...(record.stack ?? [])].reverse().map((frame) => ({
    function: functionAt(facts, frame)?.name ?? frame.function,
    file: frame.file,
    line: frame.line,
  }));

// The run as steps, one for each call, each write and each read: each with its marks, words, call
// stack and the output line it belongs to, and `end`, the records that the screen shows up to it.
export function steps(records, facts) {
  const { lineOf, carried } = tie(records, facts);
  return records.map((record, index) => {
    let said;
    if (record.kind === 'call') {
      said = { marks: callMarks(record, facts), words: callWords(record, facts) };
    } else if (record.kind === 'read') {
      said = {
        marks: readMarks(record, facts),
        words: readWords(record, facts, carried.get(index)).words,
      };
    } else {
      const written = cp866Text(record.bytes).replaceAll('\t', ' ').trim();
      const statement = record.stack.find((frame) => facts.files.includes(frame.file));
      said = {
        marks: statement ? [{ file: statement.file, line: statement.line, as: 'printed' }] : [],
        words: `${statement ? where(statement) : 'The program'} writes ${written ? `“${written}”` : 'a line break'}.`,
      };
    }
    return {
      kind: record.kind,
      end: index + 1,
      ...said,
      words: `Step ${index + 1} of ${records.length}: ${said.words}`,
      stack: stackOf(record, facts),
      line: lineOf.get(index) ?? null,
    };
  });
}
