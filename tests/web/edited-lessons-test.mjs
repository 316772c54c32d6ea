// The lesson as a teacher may rewrite it: each edit below, made on a copy of the source tree, is
// built by the web preset's own build step (the traced module, its line table and its facts),
// run under Node on "2.5\n4\n" with the key wait given at once, and then the first and the second
// group's name and volume lines are checked: what they print, the function that ran, the facts of
// the call that computed them (static type, the function that lookup found, virtual, dispatch),
// and the page's words for them (web/lesson.mjs): what must stand, and the claims that must not.
// FIGURES_DEMO_SOURCE is the project's source folder.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import process from 'node:process';
import { after, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { copySourceTree } from './source-copy.mjs';
import { traceRunOnNode } from './trace-run.mjs';

const source = process.env.FIGURES_DEMO_SOURCE;
const cmake = process.env.CMAKE_COMMAND ?? 'cmake';

// The figures' names as code page 866 writes them, and the volumes of the README's session:
// pi * 2.5^2 * 4 and a third of it.
const cone = [0x8a, 0xae, 0xad, 0xe3, 0xe1]; // Конус
const cylinder = [0x96, 0xa8, 0xab, 0xa8, 0xad, 0xa4, 0xe0]; // Цилиндр
const ascii = (text) => Array.from(text, (c) => c.charCodeAt(0));
const coneVolume = ascii('26.1799');
const cylinderVolume = ascii('78.5398');

// The lesson as it stands: for the first group's name and volume and the second's, the bytes
// printed, the function that ran, and the call's facts.
const bound = { through: 'pointer', qualified: false, virtual: false, dispatch: 'direct' };
const lesson = [
  { printed: cone, ran: 'konus::imya', staticType: 'konus', function: 'konus::imya', ...bound },
  {
    printed: coneVolume,
    ran: 'konus::obem',
    staticType: 'konus',
    function: 'konus::obem',
    ...bound,
  },
  {
    printed: cylinder,
    ran: 'zilindr::imya',
    staticType: 'zilindr',
    function: 'zilindr::imya',
    ...bound,
  },
  {
    printed: cylinderVolume,
    ran: 'zilindr::obem',
    staticType: 'zilindr',
    function: 'zilindr::obem',
    ...bound,
  },
];
const [name1, volume1, name2, volume2] = [0, 1, 2, 3];

// The figures' header made polymorphic: its checks that no object has a table pointer go.
const polymorphic = [
  [
    'lesson/figures.h',
    `static_assert(!std::is_polymorphic_v<okr> && !std::is_polymorphic_v<zilindr> &&
              !std::is_polymorphic_v<konus>);
static_assert(sizeof(okr) == 4 && sizeof(zilindr) == 8 && sizeof(konus) == 8);`,
    '',
  ],
];
const virtualObem = [
  'lesson/figures.h',
  '    Extended obem() const;\n\n    // Asks',
  '    virtual Extended obem() const;\n\n    // Asks',
];
const virtualImya = [
  'lesson/figures.h',
  '    const char* imya() const;\n\nprotected:\n    float h;',
  '    virtual const char* imya() const;\n    virtual ~zilindr() = default;\n\nprotected:\n    float h;',
];
const cast = 'static_cast<zilindr*>(u)';

// Each edit: its replacements, [file, text, replacement] (each text found exactly once, or every
// time with `all`), the lines that differ from the lesson's, the members that konus overrides
// rather than hides, the object, if not the lesson's, and the warning that the build shows and
// builds on.
const edits = [
  { name: 'the lesson as it stands', replace: [], lines: {} },
  {
    name: 'a C-style cast',
    replace: [['lesson/run.cpp', cast, '((zilindr*)u)', 'all']],
    lines: {},
    warns: 'old-style-cast',
  },
  {
    name: 'a reference',
    replace: [
      [
        'lesson/run.cpp',
        '    out << as_cylinder;',
        '    out << as_cylinder;\n    zilindr& z = *u;',
      ],
      ['lesson/run.cpp', `${cast}->`, 'z.', 'all'],
    ],
    lines: { [name2]: { through: 'reference' }, [volume2]: { through: 'reference' } },
  },
  {
    name: 'auto*',
    replace: [['lesson/run.cpp', 'konus* u = new konus{};', 'auto* u = new konus{};']],
    lines: {},
  },
  {
    name: 'a qualified call',
    replace: [['lesson/run.cpp', 'number(u->obem())', 'number(u->zilindr::obem())']],
    lines: {
      [volume1]: {
        printed: cylinderVolume,
        ran: 'zilindr::obem',
        function: 'zilindr::obem',
        qualified: true,
      },
    },
  },
  {
    name: 'a base pointer of its own',
    replace: [
      ['lesson/run.cpp', '    out << as_cylinder;', '    out << as_cylinder;\n    zilindr* z = u;'],
      ['lesson/run.cpp', `${cast}->`, 'z->', 'all'],
    ],
    lines: {},
  },
  {
    name: 'virtual on obem alone',
    replace: [...polymorphic, virtualObem],
    overrides: ['obem'],
    warns: 'non-virtual-dtor',
    lines: {
      [volume1]: { virtual: true, dispatch: 'indirect' },
      [volume2]: { printed: coneVolume, ran: 'konus::obem', virtual: true, dispatch: 'indirect' },
    },
  },
  {
    name: 'virtual on obem and imya, with a virtual destructor',
    replace: [...polymorphic, virtualObem, virtualImya],
    overrides: ['obem', 'imya'],
    lines: {
      [name1]: { virtual: true, dispatch: 'indirect' },
      [volume1]: { virtual: true, dispatch: 'indirect' },
      [name2]: { printed: cone, ran: 'konus::imya', virtual: true, dispatch: 'indirect' },
      [volume2]: { printed: coneVolume, ran: 'konus::obem', virtual: true, dispatch: 'indirect' },
    },
  },
  {
    name: 'virtual on obem, called qualified by the static type itself',
    replace: [
      ...polymorphic,
      virtualObem,
      ['lesson/run.cpp', `number(${cast}->obem())`, `number(${cast}->zilindr::obem())`],
    ],
    overrides: ['obem'],
    lines: {
      [volume1]: { virtual: true, dispatch: 'indirect' },
      [volume2]: { virtual: true, qualified: true },
    },
  },
  {
    name: 'a call split over two lines',
    replace: [['lesson/run.cpp', `number(${cast}->obem())`, `number(${cast}\n        ->obem())`]],
    lines: {},
  },
  {
    name: 'two calls on one line',
    replace: [
      [
        'lesson/run.cpp',
        'number(u->ploshad());\n    out << volume_label',
        'number(u->ploshad()) << volume_label',
      ],
    ],
    lines: {},
  },
  {
    name: 'a function defined in the class body',
    replace: [
      [
        'lesson/figures.h',
        '    Extended obem() const;\n\n    // Asks',
        '    Extended obem() const { return ploshad() * Extended::from_float(h); }\n\n    // Asks',
      ],
      [
        'lesson/figures.cpp',
        'Extended zilindr::obem() const\n{\n    return ploshad() * Extended::from_float(h);\n}\n',
        '',
      ],
    ],
    lines: {},
  },
  {
    name: 'a helper function',
    replace: [
      [
        'lesson/run.cpp',
        '} // namespace\n\nvoid run()',
        'figures::Extended volume(const figures::zilindr* z)\n{\n    return z->obem();\n}\n} // namespace\n\nvoid run()',
      ],
      ['lesson/run.cpp', `number(${cast}->obem())`, `number(volume(${cast}))`],
    ],
    lines: {},
  },
  {
    name: 'a value computed one statement early',
    replace: [
      [
        'lesson/run.cpp',
        `    out << volume_label << number(${cast}->obem());`,
        `    const figures::Extended volume = ${cast}->obem();\n    out << volume_label << number(volume);`,
      ],
    ],
    lines: {},
  },
  {
    name: 'calls on the object itself',
    replace: [
      ['lesson/run.cpp', 'konus* u = new konus{};', 'konus cone{};\n    konus* u = &cone;'],
      ['lesson/run.cpp', 'u->imya() << name_end', 'cone.imya() << name_end'],
      ['lesson/run.cpp', 'number(u->obem())', 'number(cone.obem())'],
    ],
    lines: { [name1]: { through: 'object' }, [volume1]: { through: 'object' } },
    object: { type: 'konus', storage: 'automatic', name: 'cone' },
  },
  {
    name: 'an automatic object',
    replace: [
      ['lesson/run.cpp', 'konus* u = new konus{};', 'konus cone{};\n    konus* u = &cone;'],
    ],
    lines: {},
    object: { type: 'konus', storage: 'automatic', name: 'cone' },
  },
];

// What the words of a line must say, and must not, for its expected facts: the rule that bound
// the call, by the static type as the call writes it, and the object's own type where it differs.
const written = { pointer: '*', reference: '&', object: '' };
function sentences({ ran, staticType, function: found, through, qualified, virtual, dispatch }) {
  const member = found.split('::')[1];
  const type = `${staticType}${written[through]}`;
  const object = staticType === 'konus' ? '.' : ', although the object is a konus.';
  const says = qualified
    ? [
        `${member} is ${virtual ? '' : 'not '}virtual, and the call names ${found} itself, so it is bound to ${found} when the program is compiled${object}`,
      ]
    : !virtual
      ? [
          `${member} is not virtual, so the call is bound when the program is compiled, by the static type ${type}, to ${found}${object}`,
        ]
      : [
          `${member} is virtual, so the object's dynamic type, konus, chooses ${ran} while the program runs.`,
          ...(dispatch === 'indirect'
            ? [`The compiled code finds ${ran} in the object's table of virtual functions.`]
            : []),
        ];
  const dynamic = virtual && !qualified;
  const never = [
    virtual ? 'not virtual' : `${member} is virtual`,
    'demo*',
    'demo has',
    'auto*',
    'auto has',
    `${member}() is`,
    dynamic ? 'bound when the program is compiled' : 'while the program runs',
  ];
  return { says, never };
}

// `text` with the edit's replacements, each of which must find its text.
function edited(text, file, replace) {
  return replace
    .filter(([name]) => name === file)
    .reduce((result, [, before, replacement, all]) => {
      const count = result.split(before).length - 1;
      assert.ok(
        all ? count > 0 : count === 1,
        `${file} holds ${JSON.stringify(before)} ${all ? 'at least' : 'exactly'} once`,
      );
      return result.split(before).join(replacement);
    }, text);
}

// The copies' builds, a few at a time, each with a share of the machine.
const copies = mkdtempSync(join(tmpdir(), 'figures-demo-edited-'));
after(() => rmSync(copies, { recursive: true, force: true }));
const atOnce = 3;
let running = 0;
const waiting = [];
async function build(edit, index) {
  while (running >= atOnce) {
    await new Promise((resolve) => waiting.push(resolve));
  }
  ++running;
  try {
    const copy = join(copies, String(index));
    copySourceTree(source, copy);
    for (const file of new Set(edit.replace.map(([name]) => name))) {
      writeFileSync(
        join(copy, file),
        edited(readFileSync(join(copy, file), 'utf8'), file, edit.replace),
      );
    }
    const folder = join(copy, 'build');
    const execute = promisify(execFile);
    await execute(cmake, ['--preset', 'web', '-B', folder, '-DBUILD_TESTING=OFF'], { cwd: copy });
    const { stdout } = await execute(
      cmake,
      ['--build', folder, '--target', 'figures-demo-traced-web', '--parallel', '2'],
      { cwd: copy },
    );
    return { folder, log: stdout };
  } finally {
    --running;
    waiting.shift()?.();
  }
}
const builds = edits.map((edit, index) => build(edit, index));
builds.forEach((built) => {
  built.catch(() => {});
}); // each test reports its own

// The calls of imya and obem in the order of the run, each with the one call of the facts that
// its caller's frame meets (which every call but a constructor's must), and the output's bytes.
async function run(folder) {
  const facts = JSON.parse(readFileSync(join(folder, 'figures-demo-traced.facts.json')));
  const events = await traceRunOnNode(folder, '2.5\n4\n');
  // A polymorphic class's constructor, which sets the object's table pointer, is called too.
  const isConstructor = (name) => {
    const [type, member] = name.split('(')[0].split('::').slice(-2);
    return type === member;
  };
  const calls = events
    .filter((event) => event.kind === 'call' && !isConstructor(event.function))
    .map((event) => {
      const caller = event.stack[1];
      const sites = facts.calls.filter(
        ({ file, line, column }) =>
          file === caller.file && line === caller.line && column === caller.column,
      );
      assert.equal(
        sites.length,
        1,
        `${event.function}: one call of the facts at ${JSON.stringify(caller)}`,
      );
      return { ran: event.function, at: event.stack[0], fact: sites[0] };
    })
    .filter(({ fact }) => ['imya', 'obem'].includes(fact.member));
  const output = events.filter((event) => event.kind === 'write').flatMap((event) => event.bytes);
  // The words of the output's lines that an imya or an obem computed, by the copy's own lesson.
  const { explainLine, outputLines } = await import(pathToFileURL(join(folder, 'lesson.mjs')));
  const words = outputLines(events, facts)
    .filter((line) => line.calls.some((call) => /::(imya|obem)\(/.test(call.function)))
    .map((line) => explainLine(line, facts).words);
  return { facts, calls, output, words };
}

// Where `part` occurs in `bytes` at or after `from`, or -1.
const find = (bytes, part, from) => {
  for (let at = from; at + part.length <= bytes.length; ++at) {
    if (part.every((byte, i) => bytes[at + i] === byte)) {
      return at;
    }
  }
  return -1;
};

edits.forEach((edit, index) => {
  test(`${edit.name}: the name and volume lines, the functions that ran, their calls' facts and the words`, async () => {
    const { folder, log } = await builds[index];
    if (edit.warns) {
      assert.ok(log.includes(`[-W${edit.warns}]`), `the build shows its warning -W${edit.warns}`);
    }
    const { facts, calls, output, words } = await run(folder);
    const expected = lesson.map((line, i) => ({ ...line, ...edit.lines[i] }));
    assert.equal(calls.length, expected.length, 'one call of imya or obem for each line');
    let at = 0;
    expected.forEach(({ printed, ran, ...fact }, i) => {
      at = find(output, printed, at);
      assert.ok(at >= 0, `line ${i} prints ${printed}`);
      assert.equal(calls[i].ran, `figures::${ran}() const`, `line ${i}: the function that ran`);
      const { file, first, last } = facts.functions.find(({ name }) => name === ran);
      const { file: entered, line } = calls[i].at;
      assert.ok(
        file === entered && first <= line && line <= last,
        `line ${i}: ${ran} entered at ${entered}:${line}, within its lines ${file}:${first}-${last}`,
      );
      const { staticType, function: found, through, qualified, virtual, dispatch } = calls[i].fact;
      assert.deepEqual(
        { staticType, function: found, through, qualified, virtual, dispatch },
        fact,
        `line ${i}: the call's facts`,
      );
    });
    assert.equal(words.length, expected.length, 'the words of each line');
    expected.forEach((line, i) => {
      const { says, never } = sentences(line);
      says.forEach((sentence) => {
        assert.ok(words[i].includes(sentence), `line ${i}: "${sentence}" in: ${words[i]}`);
      });
      never.forEach((claim) => {
        assert.ok(!words[i].includes(claim), `line ${i}: not "${claim}" in: ${words[i]}`);
      });
    });
    // konus's obem and imya: each overrides zilindr's where that one is virtual, or else hides it.
    const overriding = edit.overrides ?? [];
    for (const member of ['obem', 'imya']) {
      const { virtual, overrides, hides } = facts.functions.find(
        ({ name }) => name === `konus::${member}`,
      );
      const base = `zilindr::${member}`;
      assert.deepEqual(
        { virtual, overrides, hides },
        overriding.includes(member)
          ? { virtual: true, overrides: base, hides: null }
          : { virtual: false, overrides: null, hides: base },
        member,
      );
    }
    assert.deepEqual(
      facts.classes.map(({ name, bases, polymorphic }) => [name, bases, polymorphic]),
      [
        ['okr', [], false],
        ['zilindr', ['okr'], overriding.length > 0],
        ['konus', ['zilindr'], overriding.length > 0],
      ],
    );
    assert.deepEqual(
      facts.objects.map(({ type, storage, name }) => ({ type, storage, name })),
      [edit.object ?? { type: 'konus', storage: 'free store', name: 'u' }],
      'the one object',
    );
  });
});
