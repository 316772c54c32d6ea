// The lesson's header made over at build time, from clang's AST of it, into the variants that the
// page sets beside the lesson:
//
//   node header-variants.mjs SOURCE_DIR HEADER VIRTUAL_DIR OVERRIDE_DIR CHANGES.json OVERRIDDEN
//        COMPILER FLAG...
//
// HEADER (relative to SOURCE_DIR) is parsed by COMPILER with FLAGs. A member function that a
// derived class declares again under its name is hidden by it; in VIRTUAL_DIR/HEADER each such
// function of the base is declared virtual, the class where that starts gets a virtual destructor
// (as -Wnon-virtual-dtor asks) or its own destructor is made virtual, and each static_assert of
// the header's namespaces, which hold for the classes without a table pointer, is turned the other
// way (where no class has one yet). In OVERRIDE_DIR/HEADER the hiding function named OVERRIDDEN
// says `override`, which the compiler refuses while it is not virtual.
// CHANGES.json lists the virtual variant's changed lines, with the words added:
//
//   { file: HEADER, lines: [{ line, parts: [[{ text, added }]...] }] }
//
// line is the line of HEADER, parts the lines it became, each as its pieces of text.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';

const [sourceDir, header, virtualDir, overrideDir, changesFile, overridden, compiler, ...flags] =
  process.argv.slice(2);
const path = resolve(sourceDir, header);
const text = readFileSync(path);

const unit = JSON.parse(
  execFileSync(
    compiler,
    [...flags, '-fsyntax-only', '-x', 'c++-header', path, '-Xclang', '-ast-dump=json'],
    { maxBuffer: 1 << 30 },
  ),
);

// The header's own declarations: a location names its file only where that changes from the
// location printed before it, so the file is followed through the nodes in their order.
const nodes = [];
let file = null;
function walk(node, parent) {
  for (const at of [node.loc, node.range?.begin, node.range?.end]) {
    file = at?.file ?? at?.expansionLoc?.file ?? file;
  }
  if (file === path) {
    nodes.push({ node, parent });
  }
  for (const child of node.inner ?? []) {
    walk(child, node);
  }
}
walk(unit, null);

const end = (at) => at.offset + at.tokLen;
const classes = nodes
  .filter(({ node }) => node.kind === 'CXXRecordDecl' && node.completeDefinition)
  .map(({ node }) => ({
    name: node.name,
    tag: node.tagUsed,
    loc: node.loc,
    bases: (node.bases ?? []).map((base) => base.type.qualType.replace(/^.*::/, '')),
    body: node.inner ?? [],
    methods: (node.inner ?? []).filter(
      (member) => member.kind === 'CXXMethodDecl' && !member.isImplicit,
    ),
  }));
const byName = new Map(classes.map((c) => [c.name, c]));
const ancestors = (c) =>
  c.bases.flatMap((name) =>
    byName.has(name) ? [byName.get(name), ...ancestors(byName.get(name))] : [],
  );

// Each base function that a derived class hides, once, from the highest base that declares it;
// and each hiding function.
const hidden = new Set();
const hiding = [];
for (const derived of classes) {
  for (const method of derived.methods) {
    const base = ancestors(derived)
      .reverse()
      .find((c) => c.methods.some((m) => m.name === method.name));
    if (base) {
      hidden.add(base.methods.find((m) => m.name === method.name));
      hiding.push(method);
    }
  }
}
if (hidden.size === 0) {
  throw new Error(`${header}: no derived class hides a function of its base`);
}

// An insertion is { offset, text }; the text with all of them made at once.
const inserted = (edits) => {
  const pieces = [];
  let at = 0;
  for (const edit of [...edits].sort((a, b) => a.offset - b.offset)) {
    pieces.push(text.subarray(at, edit.offset), Buffer.from(edit.text));
    at = edit.offset;
  }
  return Buffer.concat([...pieces, text.subarray(at)]);
};

const virtualEdits = [...hidden]
  .filter((m) => !m.virtual)
  .map((m) => ({ offset: m.range.begin.offset, text: 'virtual ' }));
// A virtual destructor where the table pointer comes in, first in its class's public part.
for (const c of classes) {
  const starts =
    c.methods.some((m) => hidden.has(m)) &&
    !ancestors(c).some((a) => a.methods.some((m) => hidden.has(m)));
  const declared = c.body.find(
    (member) => member.kind === 'CXXDestructorDecl' && !member.isImplicit,
  );
  if (starts && declared && !declared.virtual) {
    virtualEdits.push({ offset: declared.range.begin.offset, text: 'virtual ' });
  } else if (starts && !declared) {
    // After `public:`, or in a struct without one after the brace that opens its body.
    const access = c.body.find(
      (member) => member.kind === 'AccessSpecDecl' && member.access === 'public',
    );
    const opening = access
      ? end(access.range.end)
      : c.tag === 'struct'
        ? text.indexOf('{', c.loc.offset) + 1
        : -1;
    const first = c.methods.find((m) => m.range.begin.offset > opening);
    if (opening <= 0 || !first) {
      throw new Error(`${header}: ${c.name} has no public part to put its destructor in`);
    }
    const indent = ' '.repeat(first.range.begin.col - 1);
    virtualEdits.push({
      offset: opening,
      text:
        `\n${indent}// Virtual, so that deleting through a base pointer runs the whole object's destructor.\n` +
        `${indent}virtual ~${c.name}() = default;\n`,
    });
  }
}
// The header's static_asserts say what its classes are without a table pointer; where one of them
// has one already, they say it with it, and stay.
const polymorphic = nodes.some(
  ({ node }) => node.kind === 'CXXRecordDecl' && node.definitionData?.isPolymorphic,
);
for (const { node } of nodes.filter(
  ({ node, parent }) =>
    !polymorphic && node.kind === 'StaticAssertDecl' && parent?.kind === 'NamespaceDecl',
)) {
  const condition = node.inner[0].range;
  virtualEdits.push(
    { offset: condition.begin.offset, text: '!(' },
    { offset: end(condition.end), text: ')' },
  );
}

const overrideEdits = hiding
  .filter((m) => m.name === overridden)
  .map((m) => ({ offset: end(m.range.end), text: ' override' }));
if (overrideEdits.length === 0) {
  throw new Error(`${header}: no derived class hides a function named ${overridden}`);
}

for (const [dir, edits] of [
  [virtualDir, virtualEdits],
  [overrideDir, overrideEdits],
]) {
  mkdirSync(dirname(join(dir, header)), { recursive: true });
  writeFileSync(join(dir, header), inserted(edits));
}

// The changed lines: each line of the header that an insertion falls in (its end included), as
// the lines it became.
const lineStarts = [0];
text.forEach((byte, i) => {
  if (byte === 0x0a) {
    lineStarts.push(i + 1);
  }
});
const lineOf = (offset) => lineStarts.findLastIndex((start) => start <= offset);
const changed = new Map();
for (const edit of virtualEdits) {
  const line = lineOf(edit.offset);
  changed.set(line, [...(changed.get(line) ?? []), edit]);
}
const lines = [...changed]
  .sort(([a], [b]) => a - b)
  .map(([line, edits]) => {
    const start = lineStarts[line];
    const stop = (lineStarts[line + 1] ?? text.length + 1) - 1;
    const pieces = [];
    let at = start;
    for (const edit of edits.sort((a, b) => a.offset - b.offset)) {
      pieces.push(
        { text: text.subarray(at, edit.offset).toString(), added: false },
        { text: edit.text, added: true },
      );
      at = edit.offset;
    }
    pieces.push({ text: text.subarray(at, stop).toString(), added: false });
    // Split at the line breaks that an insertion brings.
    const parts = [[]];
    for (const piece of pieces) {
      piece.text.split('\n').forEach((part, i) => {
        if (i > 0) {
          parts.push([]);
        }
        if (part !== '') {
          parts.at(-1).push({ text: part, added: piece.added });
        }
      });
    }
    return { line: line + 1, parts };
  });
writeFileSync(changesFile, JSON.stringify({ file: header, lines }));
