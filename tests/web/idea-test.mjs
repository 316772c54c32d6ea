// The idea's sentences about a build (web/idea-view.mjs), from facts written here by hand as the
// compiler gives them for the lesson, with `virtual` on obem, and with a qualified call: each
// case's sentences that must stand and the claims that must not.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { foundInBuild } from '../../web/idea-view.mjs';

const fn = (name, more = {}) => {
  const [cls, member] = name.split('::');
  return {
    name,
    qualified: `figures::${name}`,
    class: cls,
    member,
    virtual: false,
    overrides: null,
    hides: null,
    file: 'lesson/figures.cpp',
    first: 1,
    last: 4,
    ...more,
  };
};
const call = (fun, staticType, more = {}) => {
  const [cls, member] = fun.split('::');
  return {
    file: 'lesson/run.cpp',
    line: 30,
    column: 5,
    member,
    function: fun,
    staticType,
    through: 'pointer',
    declaredIn: cls,
    virtual: false,
    qualified: false,
    dispatch: 'direct',
    caller: 'demo::run',
    ...more,
  };
};
const lesson = ({ polymorphic = false, obem = {}, calls = [] } = {}) => ({
  files: ['lesson/figures.cpp', 'lesson/run.cpp'],
  classes: [
    { name: 'okr', bases: [], polymorphic: false },
    { name: 'zilindr', bases: ['okr'], polymorphic },
    { name: 'konus', bases: ['zilindr'], polymorphic },
  ],
  functions: [
    fn('okr::ploshad'),
    fn('zilindr::obem', obem.zilindr),
    fn('konus::obem', { hides: 'zilindr::obem', ...obem.konus }),
  ],
  calls: [
    call('okr::ploshad', 'konus'),
    call('okr::ploshad', 'zilindr'),
    call('konus::obem', 'konus'),
    call('zilindr::obem', 'zilindr'),
    ...calls,
  ],
  reads: [],
  objects: [],
});

const cases = [
  {
    name: 'the lesson: konus hides obem, and both groups find okr::ploshad',
    facts: lesson(),
    says: [
      'okr declares ploshad; zilindr, derived from okr, declares obem; konus, derived from zilindr, declares obem.',
      'okr, zilindr and konus have no virtual function, so their objects hold their data and nothing else.',
      'konus::obem hides zilindr::obem.',
      'A call of ploshad with the static type konus or zilindr finds okr::ploshad: neither declares a ploshad of its own.',
    ],
    never: [/overrides/, /polymorphic/, /Virtual: /, /finds (konus|zilindr)::obem/],
  },
  {
    name: 'obem virtual: konus::obem overrides it, and the classes that have it hold a table pointer',
    facts: lesson({
      polymorphic: true,
      obem: {
        zilindr: { virtual: true },
        konus: { virtual: true, hides: null, overrides: 'zilindr::obem' },
      },
    }),
    says: [
      'zilindr and konus are polymorphic: each of their objects holds a pointer to a table of virtual functions. Virtual: zilindr::obem and konus::obem.',
      'konus::obem overrides zilindr::obem.',
      'okr has no virtual function, so its objects hold their data and nothing else.',
    ],
    never: [/hides/],
  },
  {
    name: "a qualified call of a base's function through konus* is no lookup: it is not said to find it",
    facts: lesson({ calls: [call('zilindr::obem', 'konus', { qualified: true })] }),
    says: ['A call of ploshad with the static type konus or zilindr finds okr::ploshad'],
    never: [/A call of obem/],
  },
  {
    name: 'a function found from one static type alone',
    facts: { ...lesson(), calls: [call('okr::ploshad', 'konus')] },
    says: [
      'A call of ploshad with the static type konus finds okr::ploshad: it declares no ploshad of its own.',
    ],
    never: [/neither/],
  },
];

test('the idea says what the build declares, hides, overrides and finds in a base, and no more', () => {
  for (const { name, facts, says, never } of cases) {
    const said = foundInBuild(facts);
    for (const sentence of says) {
      assert.ok(said.includes(sentence), `${name}: "${sentence}" in "${said}"`);
    }
    for (const claim of never) {
      assert.doesNotMatch(said, claim, name);
    }
  }
});
