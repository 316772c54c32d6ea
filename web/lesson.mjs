// The lesson of a traced run: which statement printed each line of the output, which call of a
// figure's function computed it and why that function ran, and the run as steps, one for each
// call and each write. Pure: it reads the trace's events (trace.mjs), the bytes the program read,
// and the source text that the page shows, through `source(file, line)`.
//
// records: the trace's events in order, and between them { kind: 'read', bytes } for each read.

import { echoed } from './control-characters.mjs';

const decoder = () => new TextDecoder('ibm866');

// A line as the terminal shows it: tabs stop every eight columns.
function expandTabs(text) {
  let line = '';
  for (const character of text) {
    line += character === '\t' ? ' '.repeat(8 - (line.length % 8)) : character;
  }
  return line;
}

// The text that the records up to `end` put on the screen, as lines, each with the indices of the
// records that wrote a character other than a line break into it.
export function screenLines(records, end = records.length) {
  const lines = [{ text: '', writers: new Set() }];
  const text = decoder();
  records.slice(0, end).forEach((record, index) => {
    if (record.kind === 'call') {
      return;
    }
    for (const character of text.decode(Uint8Array.from(record.bytes), { stream: true })) {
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

const shortName = (name) => /(\w+)::(\w+)\([^)]*\)[^:]*$/.exec(name ?? '') ?? [];

// The calling expression of `call` as its line writes it, and why it ran the function it did: the
// static type through which the line calls it, read from the line's text (a static_cast, or the
// pointer's declaration above it in the same file, or `this` in a figure's own function).
export function why(call, source) {
  const [, bound, method] = shortName(call.function);
  const caller = call.stack[1];
  const text = caller && source(caller.file, caller.line);
  const plain = { expression: `${method}()`, reason: `${bound}::${method} runs.` };
  if (!method || !text) {
    return plain;
  }
  const through = new RegExp(`(?:static_cast<\\s*(\\w+)\\s*\\*\\s*>\\s*\\(\\s*(\\w+)\\s*\\)|(\\w+))\\s*->\\s*${method}\\s*\\(`).exec(text);
  let pointer;
  let object;
  if (through) {
    const name = through[2] ?? through[3];
    for (let line = caller.line; line > 0 && !object; --line) {
      const declared = new RegExp(`(\\w+)\\s*\\*\\s*${name}\\s*=\\s*new\\s+(\\w+)`).exec(source(caller.file, line) ?? '');
      if (declared) {
        pointer = declared[1];
        object = declared[2];
      }
    }
    pointer = through[1] ?? pointer;
  } else {
    pointer = shortName(caller.function)[1]; // a call on the caller's own object
  }
  if (!pointer) {
    return plain;
  }
  const expression = through ? `${through[0]})` : `${method}()`;
  const how = through ? `called through a ${pointer}*` : `called through this, a ${pointer}*`;
  if (pointer !== bound) {
    return { expression, reason: `${how}; ${pointer} has no ${method} of its own, so ${bound}::${method}, which it inherits, runs.` };
  }
  const although = object && object !== pointer ? `, although the object is a ${object}` : '';
  return { expression, reason: `${how}, so ${bound}::${method} runs${although}.` };
}

const where = ({ file, line }) => `${file} line ${line}`;
const shown = (files, frame) => frame && files.includes(frame.file);

const run_file = 'demo/run.cpp'; // the run, whose calls compute what a line shows

// Each line of the run's output: its text, the statements that printed it, and the calls that the
// run made to compute what it shows (each goes with the line of the next write after it).
export function outputLines(records, files) {
  const lines = screenLines(records);
  const lineOfRecord = new Map();
  lines.forEach((line, i) => line.writers.forEach((index) => lineOfRecord.has(index) || lineOfRecord.set(index, i)));
  const ties = lines.map(() => ({ statements: [], calls: [] }));
  let waiting = [];
  records.forEach((record, index) => {
    if (record.kind === 'call' && record.stack[1]?.file === run_file) {
      waiting.push(record);
    } else if (record.kind === 'write' && lineOfRecord.has(index)) {
      const tie = ties[lineOfRecord.get(index)];
      const statement = record.stack.find((frame) => shown(files, frame));
      if (statement && !tie.statements.some((f) => f.file === statement.file && f.line === statement.line)) {
        tie.statements.push(statement);
      }
      tie.calls.push(...waiting);
      waiting = [];
    }
  });
  return lines.map((line, i) => ({ text: line.text, ...ties[i] }));
}

// The marks in the source of a call: the calling line and, where the page shows it, the function.
function callMarks(call, files) {
  const marks = [{ ...call.stack[1], as: 'call' }];
  if (shown(files, call.stack[0])) {
    marks.push({ ...call.stack[0], as: 'bound' });
  }
  return marks;
}

// The marks in the source and the words for a line of the output.
export function explainLine(line, files, source) {
  const marks = line.statements.map((frame) => ({ ...frame, as: 'printed' }));
  const words = [];
  if (line.statements.length > 0) {
    words.push(`Printed by ${line.statements.map(where).join(' and ')}`);
  }
  for (const call of line.calls) {
    marks.push(...callMarks(call, files));
    const { expression, reason } = why(call, source);
    const printed = line.statements.some((frame) => frame.file === call.stack[1].file && frame.line === call.stack[1].line);
    words.push(`${printed ? ', where' : `. At ${where(call.stack[1])},`} ${expression} is ${reason}`);
  }
  const said = words.join('');
  return { marks, words: said === '' ? 'Typed, not printed by the program.' : said.endsWith('.') ? said : `${said}.` };
}

// The run as steps, one for each call and each write: each with its marks and words, and `end`,
// the records that the screen shows up to it.
export function steps(records, files, source) {
  const all = records.flatMap((record, index) => (record.kind === 'read' ? [] : [{ record, index }]));
  return all.map(({ record, index }, step) => {
    const counted = `Step ${step + 1} of ${all.length}: `;
    if (record.kind === 'call') {
      const caller = record.stack[1];
      const from = shown(files, caller) ? where(caller) : caller?.function ?? 'the program';
      const { expression, reason } = why(record, source);
      return { end: index + 1, marks: callMarks(record, files), words: `${counted}${from} calls ${expression}, ${reason}` };
    }
    const written = decoder().decode(Uint8Array.from(record.bytes)).replaceAll('\t', ' ').trim();
    const statement = record.stack.find((frame) => shown(files, frame));
    return { end: index + 1, marks: statement ? [{ ...statement, as: 'printed' }] : [],
             words: `${counted}${statement ? where(statement) : 'the program'} writes ${written ? `“${written}”` : 'a line break'}.` };
  });
}
