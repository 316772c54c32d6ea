// The lesson's words and ties (web/lesson.mjs) from facts written here by hand as clang would give
// them for the lesson as it stands and for the ways a teacher might rewrite it, with traces of the
// same runs: each case's words that must stand and the claims that must not.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { explainLine, outputLines, screenLines, steps } from '../../web/lesson.mjs';

const run = 'lesson/run.cpp';
const cpp = 'lesson/figures.cpp';
const header = 'lesson/figures.h';
const vvod = 'lesson/vvod.cpp';

// A function of the lesson's classes where figures.cpp and vvod.cpp define them, in no order of
// the source's.
const member = (name, file, first, last, more = {}) => {
  const [cls, m] = name.split('::');
  return {
    name,
    qualified: `figures::${name}`,
    class: cls,
    member: m,
    virtual: false,
    overrides: null,
    hides: null,
    file,
    first,
    last,
    ...more,
  };
};
const lessonFunctions = [
  member('konus::imya', cpp, 37, 40, { hides: 'zilindr::imya' }),
  member('konus::obem', cpp, 32, 35, { hides: 'zilindr::obem' }),
  member('zilindr::vvod', vvod, 17, 23),
  member('zilindr::imya', cpp, 26, 29),
  member('zilindr::obem', cpp, 21, 24),
  member('okr::ploshad', cpp, 14, 18),
];
const theCone = {
  file: run,
  line: 27,
  column: 16,
  type: 'konus',
  storage: 'free store',
  name: 'u',
};

// The facts of a build: `virtual` names the members declared virtual in zilindr (konus's then
// override them), `functions` replaces some, `objects` are those the program creates.
function factsOf({ virtual = [], functions = [], objects = [theCone], calls = [] } = {}) {
  const all = lessonFunctions
    .map((f) => functions.find((g) => g.name === f.name) ?? f)
    .map((f) =>
      !virtual.includes(f.member)
        ? f
        : {
            ...f,
            virtual: true,
            ...(f.class === 'konus' ? { overrides: `zilindr::${f.member}`, hides: null } : {}),
          },
    );
  const polymorphic = virtual.length > 0;
  return {
    files: [header, cpp, run, vvod],
    classes: [
      { name: 'okr', bases: [], polymorphic: false },
      { name: 'zilindr', bases: ['okr'], polymorphic },
      { name: 'konus', bases: ['zilindr'], polymorphic },
    ],
    functions: all,
    calls,
    reads: [
      { file: vvod, line: 20, column: 5, into: 'r', class: 'okr' },
      { file: vvod, line: 22, column: 5, into: 'h', class: 'zilindr' },
    ],
    objects,
  };
}

// A call's fact: `bound` what lookup found, at run.cpp:40:53 unless told.
const callFact = (bound, more = {}) => {
  const [cls, m] = bound.split('::');
  return {
    file: run,
    line: 40,
    column: 53,
    member: m,
    function: bound,
    staticType: cls,
    through: 'pointer',
    declaredIn: cls,
    virtual: false,
    qualified: false,
    dispatch: 'direct',
    caller: 'demo::run',
    ...more,
  };
};

const frame = (file, line, column, fn) => ({ file, line, column, function: fn });
const traced = (name) => `figures::${name}()${name.endsWith('vvod') ? '' : ' const'}`;
// The trace's event for a call of `ran` (its frame at its definition's first line) from `from`.
const callEvent = (ran, facts, ...from) => {
  const f = facts.functions.find((g) => g.name === ran);
  return {
    kind: 'call',
    function: traced(ran),
    bytes: null,
    stack: [frame(f.file, f.first, 0, traced(ran)), ...from],
  };
};
// Text as the program writes it, in code page 866: ASCII below, the Cyrillic letters above.
const cyrillic = new Map(
  Array.from({ length: 128 }, (_, b) => [
    new TextDecoder('ibm866').decode(Uint8Array.of(128 + b)),
    128 + b,
  ]),
);
const bytes = (text) =>
  Array.from(text, (character) => cyrillic.get(character) ?? character.codePointAt(0));
const writeEvent = (text, ...stack) => ({
  kind: 'write',
  function: stack[0].function,
  bytes: bytes(text),
  stack,
});
const atRun = (line, column) => frame(run, line, column, 'demo::run()');

// The words of a call at `fact`'s site: those of the line it computed and those of its step.
function wordsOf(facts, fact, ran) {
  const site = atRun(fact.line, fact.column);
  const records = [callEvent(ran, facts, site), writeEvent('\n78.5398', site)];
  const { words, marks } = explainLine(outputLines(records, facts)[1], facts);
  return { words, marks, step: steps(records, facts)[0].words };
}

const obemVirtual = factsOf({ virtual: ['obem'] });
const bothVirtual = factsOf({ virtual: ['obem', 'imya'] });
const notVirtual = /is not virtual|bound when the program is compiled/;
const dynamic = /dynamic type|while the program runs/;

const cases = [
  {
    name: "the lesson: u->obem(), through the cone's own pointer",
    facts: factsOf(),
    call: callFact('konus::obem'),
    ran: 'konus::obem',
    says: [
      'lesson/run.cpp line 40 calls obem through a pointer whose static type is konus*.',
      'obem is not virtual, so the call is bound when the program is compiled, by the static type konus*, to konus::obem.',
      'konus::obem hides the zilindr::obem that konus would otherwise inherit.',
    ],
    never: [/although/, /inherits/, dynamic],
  },
  {
    name: 'the lesson: static_cast<zilindr*>(u)->obem()',
    facts: factsOf(),
    call: callFact('zilindr::obem'),
    ran: 'zilindr::obem',
    says: [
      'calls obem through a pointer whose static type is zilindr*.',
      'obem is not virtual, so the call is bound when the program is compiled, by the static type zilindr*, to zilindr::obem, although the object is a konus.',
    ],
    never: [/hides/, /inherits/, dynamic],
  },
  {
    name: 'the lesson: u->ploshad(), which konus inherits',
    facts: factsOf(),
    call: callFact('okr::ploshad', { staticType: 'konus' }),
    ran: 'okr::ploshad',
    says: [
      'by the static type konus*, to okr::ploshad.',
      'konus declares no ploshad of its own; it inherits okr::ploshad.',
    ],
    never: [/although/, /hides/],
  },
  // A C-style cast, a pointer copied into a zilindr*, and auto*: clang gives the same static type.
  {
    name: 'a C-style cast, ((zilindr*)u)->imya(), or zilindr* z = u; z->imya()',
    facts: factsOf(),
    call: callFact('zilindr::imya', { column: 40 }),
    ran: 'zilindr::imya',
    says: [
      'imya is not virtual, so the call is bound when the program is compiled, by the static type zilindr*, to zilindr::imya, although the object is a konus.',
    ],
    never: [/hides/, /inherits/, /konus\*/],
  },
  {
    name: 'auto* u = new konus{}: the static type is the deduced konus*',
    facts: factsOf(),
    call: callFact('konus::imya'),
    ran: 'konus::imya',
    says: ['by the static type konus*, to konus::imya.'],
    never: [/auto/, /although/],
  },
  {
    name: 'a reference, zilindr& z = *u; z.obem()',
    facts: factsOf(),
    call: callFact('zilindr::obem', { through: 'reference' }),
    ran: 'zilindr::obem',
    says: [
      'calls obem through a reference whose static type is zilindr&.',
      'by the static type zilindr&, to zilindr::obem, although the object is a konus.',
    ],
    never: [/pointer/, /zilindr\*/, dynamic],
  },
  {
    name: 'an automatic object, konus k; k.obem()',
    facts: factsOf({ objects: [{ ...theCone, storage: 'automatic', name: 'k' }] }),
    call: callFact('konus::obem', { through: 'object' }),
    ran: 'konus::obem',
    says: [
      'calls obem on an object whose static type is konus.',
      'by the static type konus, to konus::obem.',
    ],
    never: [/although/, /konus\*/, /pointer/],
  },
  {
    name: 'a zilindr of its own beside the cone: which object a zilindr* reaches is not known, so no "although"',
    facts: factsOf({
      objects: [
        theCone,
        { ...theCone, line: 28, type: 'zilindr', storage: 'automatic', name: 'z' },
      ],
    }),
    call: callFact('zilindr::obem'),
    ran: 'zilindr::obem',
    says: ['by the static type zilindr*, to zilindr::obem.'],
    never: [/although/],
  },
  {
    name: 'a circle of its own beside the cone: a zilindr* still reaches the cone',
    facts: factsOf({
      objects: [{ ...theCone, line: 26, type: 'okr', storage: 'automatic', name: 'o' }, theCone],
    }),
    call: callFact('zilindr::obem'),
    ran: 'zilindr::obem',
    says: ['by the static type zilindr*, to zilindr::obem, although the object is a konus.'],
    never: [/a okr/],
  },
  {
    name: 'a qualified call, u->zilindr::obem()',
    facts: factsOf(),
    call: callFact('zilindr::obem', { staticType: 'konus', qualified: true }),
    ran: 'zilindr::obem',
    says: [
      'calls obem through a pointer whose static type is konus*.',
      'obem is not virtual, and the call names zilindr::obem itself, so it is bound to zilindr::obem when the program is compiled.',
    ],
    never: [/inherits/, /by the static type/, /hides/, dynamic],
  },
  {
    name: 'virtual on obem alone: static_cast<zilindr*>(u)->obem() through the table',
    facts: obemVirtual,
    call: callFact('zilindr::obem', { virtual: true, dispatch: 'indirect' }),
    ran: 'konus::obem',
    says: [
      "obem is virtual, so the object's dynamic type, konus, chooses konus::obem while the program runs.",
      "The compiled code finds konus::obem in the object's table of virtual functions.",
      'konus::obem overrides zilindr::obem.',
    ],
    never: [notVirtual, /hides/, /inherits/, /although/],
  },
  {
    name: 'virtual, with a zilindr of its own beside the cone: the dynamic type is not named',
    facts: factsOf({
      virtual: ['obem'],
      objects: [theCone, { ...theCone, type: 'zilindr', name: 'z' }],
    }),
    call: callFact('zilindr::obem', { virtual: true, dispatch: 'indirect' }),
    ran: 'konus::obem',
    says: [
      "obem is virtual, so the object's dynamic type chooses konus::obem while the program runs.",
    ],
    never: [/type, (konus|zilindr),/, notVirtual],
  },
  {
    name: 'virtual, where the objects the facts know cannot be the one reached: no type named',
    facts: factsOf({ virtual: ['obem'], objects: [{ ...theCone, type: 'zilindr', name: 'z' }] }),
    call: callFact('zilindr::obem', { virtual: true, dispatch: 'indirect' }),
    ran: 'konus::obem',
    says: [
      "obem is virtual, so the object's dynamic type chooses konus::obem while the program runs.",
    ],
    never: [/type, (konus|zilindr),/, /although/],
  },
  {
    name: 'virtual on obem alone: imya stays bound by the static type',
    facts: obemVirtual,
    call: callFact('zilindr::imya'),
    ran: 'zilindr::imya',
    says: [
      'imya is not virtual, so the call is bound when the program is compiled, by the static type zilindr*, to zilindr::imya, although the object is a konus.',
    ],
    never: [dynamic, /overrides/],
  },
  {
    name: 'virtual on both: u->imya(), which the compiler calls directly',
    facts: bothVirtual,
    call: callFact('konus::imya', { virtual: true }),
    ran: 'konus::imya',
    says: [
      "imya is virtual, so the object's dynamic type, konus, chooses konus::imya while the program runs.",
      "The compiler could tell the object's type here, so its code calls konus::imya directly.",
    ],
    never: [notVirtual, /hides/, /table/],
  },
  {
    name: 'virtual, where the build could not tell how the code calls it: neither way is claimed',
    facts: obemVirtual,
    call: callFact('konus::obem', { virtual: true, dispatch: null }),
    ran: 'konus::obem',
    says: [
      "obem is virtual, so the object's dynamic type, konus, chooses konus::obem while the program runs. konus::obem overrides zilindr::obem.",
    ],
    never: [/table/, /directly/],
  },
  {
    name: 'virtual, but qualified: u->zilindr::obem() is bound by its name',
    facts: obemVirtual,
    call: callFact('zilindr::obem', { staticType: 'konus', virtual: true, qualified: true }),
    ran: 'zilindr::obem',
    says: [
      'obem is virtual, and the call names zilindr::obem itself, so it is bound to zilindr::obem when the program is compiled.',
    ],
    never: [/dynamic type/, /while the program runs/, /overrides/, /inherits/],
  },
  {
    name: 'a function defined in the class body, in figures.h',
    facts: factsOf({
      functions: [member('konus::imya', header, 63, 63, { hides: 'zilindr::imya' })],
    }),
    call: callFact('konus::imya'),
    ran: 'konus::imya',
    says: ['by the static type konus*, to konus::imya.'],
    never: [/although/],
    bound: { file: header, line: 63, last: 63 },
  },
];

test("a call's words, for the lesson and its rewritings: what must stand and what must not", async (t) => {
  for (const { name, facts, call, ran, says, never, bound } of cases) {
    await t.test(name, () => {
      const all = { ...facts, calls: [call] };
      const { words, marks, step } = wordsOf(all, call, ran);
      for (const said of [words, step]) {
        for (const sentence of says) {
          assert.ok(said.includes(sentence), `"${sentence}" in: ${said}`);
        }
        for (const claim of never) {
          assert.doesNotMatch(said, claim);
        }
        assert.doesNotMatch(
          said,
          /demo has|demo\*|namespace/,
          'never the namespace named as a class',
        );
      }
      const f = all.functions.find((g) => g.name === ran);
      assert.deepEqual(marks, [
        { file: run, line: 40, as: 'printed' },
        { file: run, line: 40, as: 'call' },
        { ...(bound ?? { file: f.file, line: f.first, last: f.last }), as: 'bound' },
      ]);
    });
  }
});

test('two calls on one line, told apart by their columns; a call that meets no fact is not explained', () => {
  const facts = factsOf({
    calls: [
      callFact('konus::obem', { column: 20 }),
      callFact('zilindr::obem', { column: 55 }),
      callFact('zilindr::obem', { file: header, column: 30 }),
    ],
  });
  const records = [
    callEvent('konus::obem', facts, atRun(40, 20)),
    writeEvent('26.1799 ', atRun(40, 10)),
    callEvent('zilindr::obem', facts, atRun(40, 55)),
    callEvent('zilindr::obem', facts, atRun(40, 30)),
    writeEvent('78.5398', atRun(41, 10)),
    writeEvent(' u', frame(header, 41, 5, 'figures::show')),
  ];
  const [first, , second, unknown] = steps(records, facts).map((step) => step.words);
  assert.match(first, /by the static type konus\*, to konus::obem\.( |$)/);
  assert.match(
    second,
    /by the static type zilindr\*, to zilindr::obem, although the object is a konus\./,
  );
  assert.equal(unknown, 'Step 4 of 6: lesson/run.cpp line 40 calls zilindr::obem.');
  const [line] = outputLines(records, facts);
  assert.equal(line.text, '26.1799 78.5398 u');
  assert.equal(line.calls.length, 3);
  assert.match(
    explainLine(line, facts).words,
    /^Printed by lesson\/run\.cpp line 40 and lesson\/run\.cpp line 41 and lesson\/figures\.h line 41\. /,
  );
});

test('where the facts and the trace disagree, or say nothing, the words claim no binding', () => {
  const facts = factsOf({
    calls: [callFact('konus::imya', { column: 20 }), callFact('zilindr::obem', { column: 30 })],
  });
  const outside = {
    ...callEvent('konus::obem', facts),
    stack: callEvent('konus::obem', facts).stack.slice(0, 1),
  };
  const nowhere = {
    ...callEvent('konus::obem', facts),
    stack: [frame(cpp, 45, 0, 'figures::konus::obem() const'), atRun(40, 53)],
  };
  const records = [
    callEvent('konus::obem', facts, atRun(40, 20)), // the fact at the site is of imya
    callEvent('konus::obem', facts, atRun(40, 30)), // a call bound at compile time to another function
    nowhere,
    outside,
    writeEvent('26.1799', atRun(40, 10)),
  ];
  const all = steps(records, facts);
  assert.deepEqual(
    all.slice(0, 4).map((step) => step.words.replace(/^Step \d+ of \d+: /, '')),
    [
      'lesson/run.cpp line 40 calls konus::obem.',
      'lesson/run.cpp line 40 calls obem, and konus::obem runs.',
      'lesson/run.cpp line 40 calls figures::konus::obem() const.',
      'The program calls konus::obem.',
    ],
  );
  assert.deepEqual(all[2].marks, [{ file: run, line: 40, as: 'call' }]);
  assert.deepEqual(all[3].marks, [{ file: cpp, line: 32, last: 35, as: 'bound' }]);
  assert.deepEqual(
    outputLines(records, facts)[0].calls,
    records.slice(0, 2),
    "neither the call of a function that the facts do not know, such as a constructor, nor one from outside the lesson's files",
  );
});

test("the screen up to a record, tabs stopping every eight columns and carriage returns dropped, and a write's words", () => {
  const records = [
    writeEvent('ab\tc\r\n', atRun(42, 9)),
    writeEvent('1\t2', atRun(43, 9)),
    {
      kind: 'write',
      function: null,
      bytes: bytes('\r\nAbnormal program termination\r\n'),
      stack: [],
    },
  ];
  assert.deepEqual(
    screenLines(records, 1).map((line) => line.text),
    ['ab      c', ''],
  );
  assert.deepEqual(
    screenLines(records).map((line) => line.text),
    ['ab      c', '1       2', 'Abnormal program termination', ''],
  );
  const all = steps(records, factsOf());
  assert.equal(all[1].words, 'Step 2 of 3: lesson/run.cpp line 43 writes “1 2”.');
  assert.equal(all[2].words, 'Step 3 of 3: The program writes “Abnormal program termination”.');
  assert.deepEqual(all[2].marks, []);
});

// The lesson's run as the trace gives it for the README's session, 2.5 and 4 typed on two lines.
function session(facts) {
  const inVvod = (line, column) => [
    frame(vvod, line, column, 'figures::zilindr::vvod()'),
    atRun(31, 8),
  ];
  const inObem = (bound, line) => [
    frame(cpp, line, 12, traced(bound)),
    atRun(bound === 'konus::obem' ? 33 : 40, 53),
  ];
  const read = (text, ...stack) => ({
    kind: 'read',
    function: stack[0].function,
    bytes: bytes(text),
    stack,
  });
  return [
    writeEvent('\n', atRun(30, 9)),
    callEvent('konus::imya', facts, atRun(30, 28)),
    writeEvent('Конус', atRun(30, 25)),
    writeEvent(' u', atRun(30, 36)),
    callEvent('zilindr::vvod', facts, atRun(31, 8)),
    writeEvent('\nВведите радиус  ', ...inVvod(19, 32)),
    read('2.5\n', ...inVvod(20, 5)),
    writeEvent('\n        высоту  ', ...inVvod(21, 32)),
    read('4\n', ...inVvod(22, 5)),
    writeEvent('\n\tОбъем             ', atRun(33, 9)),
    callEvent('konus::obem', facts, atRun(33, 53)),
    callEvent('okr::ploshad', facts, ...inObem('konus::obem', 34)),
    writeEvent('26.1799', atRun(33, 24)),
    writeEvent('\n\tОбъем             ', atRun(40, 9)),
    callEvent('zilindr::obem', facts, atRun(40, 53)),
    callEvent('okr::ploshad', facts, ...inObem('zilindr::obem', 23)),
    writeEvent('78.5398', atRun(40, 24)),
  ];
}
const sessionFacts = factsOf({
  calls: [
    callFact('konus::imya', { line: 30, column: 28 }),
    callFact('zilindr::vvod', { line: 31, column: 8, staticType: 'konus' }),
    callFact('konus::obem', { line: 33, column: 53 }),
    callFact('zilindr::obem', { line: 40, column: 53 }),
    callFact('okr::ploshad', {
      file: cpp,
      line: 34,
      column: 12,
      staticType: 'konus',
      through: 'this',
      caller: 'konus::obem',
    }),
    callFact('okr::ploshad', {
      file: cpp,
      line: 23,
      column: 12,
      staticType: 'zilindr',
      through: 'this',
      caller: 'zilindr::obem',
    }),
  ],
});

test("the session's lines: the prompts hold the reads, each volume its call from the run but not the call inside it", () => {
  const lines = outputLines(session(sessionFacts), sessionFacts);
  const shown = lines.map(({ text, statements, calls, reads }) => ({
    text,
    statements: statements.map(({ file, line }) => `${file}:${line}`),
    calls: calls.map((call) => call.function),
    reads: reads.map((read) => read.stack[0].line),
  }));
  assert.deepEqual(shown, [
    { text: '', statements: [], calls: [], reads: [] },
    {
      text: 'Конус u',
      statements: [`${run}:30`],
      calls: ['figures::konus::imya() const'],
      reads: [],
    },
    {
      text: 'Введите радиус  2.5',
      statements: [`${vvod}:19`],
      calls: ['figures::zilindr::vvod()'],
      reads: [20],
    },
    { text: '', statements: [], calls: [], reads: [] },
    { text: '        высоту  4', statements: [`${vvod}:21`], calls: [], reads: [22] },
    { text: '', statements: [], calls: [], reads: [] },
    {
      text: '        Объем             26.1799',
      statements: [`${run}:33`],
      calls: ['figures::konus::obem() const'],
      reads: [],
    },
    {
      text: '        Объем             78.5398',
      statements: [`${run}:40`],
      calls: ['figures::zilindr::obem() const'],
      reads: [],
    },
  ]);
  assert.equal(
    explainLine(lines[4], sessionFacts).words,
    "Printed by lesson/vvod.cpp line 21. lesson/vvod.cpp line 22 reads a number for the object's h. 4 goes into h.",
  );
  assert.deepEqual(explainLine(lines[4], sessionFacts).marks, [
    { file: vvod, line: 21, as: 'printed' },
    { file: vvod, line: 22, as: 'read' },
  ]);
  assert.equal(
    explainLine({ text: 'x', statements: [], calls: [], reads: [] }, sessionFacts).words,
    'Typed, not printed by the program.',
  );
});

test("the session's steps: one for each call, write and read, with its stack, outermost first, and its line", () => {
  const records = session(sessionFacts);
  const all = steps(records, sessionFacts);
  assert.equal(all.length, records.length);
  assert.deepEqual(
    all.map((step) => step.end),
    records.map((_, i) => i + 1),
  );
  assert.deepEqual(
    all.map(({ kind, line }) => `${kind} ${line}`),
    [
      'write null',
      'call 1',
      'write 1',
      'write 1',
      'call 2',
      'write 2',
      'read 2',
      'write 4',
      'read 4',
      'write 6',
      'call 6',
      'call 6',
      'write 6',
      'write 7',
      'call 7',
      'call 7',
      'write 7',
    ],
  );
  const inside = all[15]; // zilindr::obem's own call of ploshad
  assert.deepEqual(inside.stack, [
    { function: 'demo::run()', file: run, line: 40 },
    { function: 'zilindr::obem', file: cpp, line: 23 },
    { function: 'okr::ploshad', file: cpp, line: 14 },
  ]);
  assert.equal(
    inside.words,
    'Step 16 of 17: lesson/figures.cpp line 23 calls ploshad through this, whose static type is zilindr*. ' +
      'ploshad is not virtual, so the call is bound when the program is compiled, by the static type zilindr*, to okr::ploshad, ' +
      'although the object is a konus. zilindr declares no ploshad of its own; it inherits okr::ploshad.',
  );
  assert.deepEqual(inside.marks, [
    { file: cpp, line: 23, as: 'call' },
    { file: cpp, line: 14, last: 18, as: 'bound' },
  ]);
  assert.equal(
    all[6].words,
    "Step 7 of 17: lesson/vvod.cpp line 20 reads a number for the object's r. 2.5 goes into r.",
  );
  assert.deepEqual(all[6].marks, [{ file: vvod, line: 20, as: 'read' }]);
  assert.equal(all[0].words, 'Step 1 of 17: lesson/run.cpp line 30 writes a line break.');
  assert.equal(all.at(-1).words, 'Step 17 of 17: lesson/run.cpp line 40 writes “78.5398”.');
  assert.deepEqual(all.at(-1).marks, [{ file: run, line: 40, as: 'printed' }]);
});

// What the reads of r (and then h) say for the lines typed at the radius prompt, each in its own
// read of standard input: the outcomes as the reader's rules give them.
const reads = [
  { typed: ['12.5\n'], say: ['12.5 goes into r.'] },
  { typed: ['3 4\n'], say: ['3 goes into r. The rest, “4”, stays for the next read.'] },
  {
    typed: ['\n', '5\n'],
    say: ['The line is empty, so the read waits for the next line.', '5 goes into r.'],
  },
  { typed: [' \t7\n'], say: ['7 goes into r.'] },
  { typed: ['- 5\n'], say: ['-5 goes into r.'] },
  {
    typed: ['-\n', '5\n'],
    say: ['“-” may go on in what comes next, so the read waits for more.', '-5 goes into r.'],
  },
  {
    typed: ['12', '3\n'],
    say: ['“12” may go on in what comes next, so the read waits for more.', '123 goes into r.'],
  },
  {
    typed: ['+5\n', '5.\n', '.5\n', '-.5\n'],
    say: ['+5 goes into r.', '5. goes into r.', '.5 goes into r.', '-.5 goes into r.'],
  },
  {
    typed: ['1e3\n', '2.5E-2\n', '1e+3\n'],
    say: ['1e3 goes into r.', '2.5E-2 goes into r.', '1e+3 goes into r.'],
  },
  { typed: ['3,5\n'], say: ['3 goes into r. The rest, “,5”, stays for the next read.'] },
  { typed: ['1.5.3\n'], say: ['1.5 goes into r. The rest, “.3”, stays for the next read.'] },
  { typed: ['0x1A\n'], say: ['0 goes into r. The rest, “x1A”, stays for the next read.'] },
  { typed: ['1\r2\n'], say: ['12 goes into r.'] },
  {
    typed: ['5', ''],
    say: [
      '“5” may go on in what comes next, so the read waits for more.',
      '5 goes into r. The input has ended, so every later read fails at once.',
    ],
  },
  {
    typed: ['5\x1a'],
    say: ['5 goes into r. The input has ended, so every later read fails at once.'],
  },
  { typed: [`${'1'.repeat(5129)}.5e10\n`], say: [`${'1'.repeat(5129)}.5e10 goes into r.`] }, // 5132 digits in all
];
const fails =
  'so the read fails: r keeps the value it had, and every later read fails at once, without waiting.';
const failing = [
  { typed: 'abc\n', say: `“abc” is not a number, ${fails}` },
  { typed: 'inf\n', say: `“inf” is not a number, ${fails}` },
  { typed: '-x\n', say: `“-x” is not a number, ${fails}` },
  { typed: '.e1\n', say: `“.e1” is not a number, ${fails}` },
  { typed: '1e\n', say: `“1e” is not a number, ${fails}` },
  { typed: '1e+\n', say: `“1e+” is not a number, ${fails}` },
  { typed: '1ex\n', say: `“1ex” is not a number, ${fails}` },
  {
    typed: `${'1'.repeat(5130)}.5e10\n`,
    say: `“${'1'.repeat(5130)}.5e10” is not a number, ${fails}`,
  },
  { typed: '', say: `The input has ended before a number, ${fails}` },
  { typed: '\x1a', say: `The input has ended before a number, ${fails}` },
  { typed: ' \x1a', say: `The input has ended before a number, ${fails}` },
  { typed: '-\x1a', say: `“-” is not a number, ${fails}` },
  { typed: null, say: `Standard input could not be read, ${fails}` },
];

test('a read whose stack meets no read of the facts says no field', () => {
  const [step] = steps([{ kind: 'read', bytes: bytes('2.5\n') }], sessionFacts);
  assert.equal(step.words, 'Step 1 of 1: The program reads a number. 2.5 goes into the field.');
  assert.deepEqual([step.marks, step.stack, step.line], [[], [], 0]);
});

test('each read says where the typed number goes, or why none does', async (t) => {
  const readOfR = (text) => ({
    kind: 'read',
    function: 'figures::zilindr::vvod()',
    bytes: text === null ? null : bytes(text),
    stack: [frame(vvod, 20, 5, 'figures::zilindr::vvod()'), atRun(31, 8)],
  });
  const opening = "lesson/vvod.cpp line 20 reads a number for the object's r. ";
  for (const { typed, say } of [
    ...reads,
    ...failing.map(({ typed, say }) => ({ typed: [typed], say: [say] })),
  ]) {
    await t.test(JSON.stringify(typed).slice(0, 40), () => {
      const records = typed.map(readOfR);
      const words = steps(records, sessionFacts).map((step) =>
        step.words.replace(/^Step \d+ of \d+: /, ''),
      );
      assert.deepEqual(
        words,
        say.map((said) => opening + said),
      );
      // A line's words are those of the reads whose typed text it holds.
      for (const line of outputLines(records, sessionFacts).filter(
        (line) => line.reads.length > 0,
      )) {
        const read = line.reads.map((read) =>
          records.findIndex((record) => record.bytes === read.bytes),
        );
        assert.equal(
          explainLine(line, sessionFacts).words,
          read.map((i) => opening + say[i]).join(' '),
        );
      }
    });
  }
});
