// The lesson's facts as the compiler sees them, made at build time beside the line table:
//
//   node lesson-facts.mjs COMPILE_COMMANDS TARGET OBJDUMP MODULE.wasm TABLE.json FACTS.json
//                         SOURCE_DIR FILE...
//
// Each FILE (paths relative to SOURCE_DIR) that the compile commands of TARGET compile is read
// again by their compiler with the same flags, as its JSON syntax tree; the tree gives the
// classes, their member functions with the lines that each spans, every member call with the
// static type of its object, and the objects and reads that the lesson's code makes; clang's
// lexer tells a qualified call (u->zilindr::obem()), which the tree does not mark. The object code (MODULE.wasm,
// disassembled by OBJDUMP, and its line table TABLE.json) tells each call's dispatch: a direct
// call, bound when the program was compiled, or an indirect one through the table of virtual
// functions. FACTS.json holds, with names as the source writes them, without the namespace, and
// lines and columns 1-based as clang and the DWARF count them:
//
//   { files: [path...],
//     classes: [{ name, qualified, bases: [name...], polymorphic }],
//     functions: [{ name: 'zilindr::obem', qualified: 'figures::zilindr::obem', class, member,
//                   virtual, overrides: name or null, hides: name or null, file, first, last }],
//     calls: [{ file, line, column, member, function (what lookup found, the static binding),
//               staticType (a class), through: 'pointer' | 'reference' | 'object' | 'this',
//               declaredIn, virtual, qualified, dispatch: 'direct' | 'indirect' | null (no code),
//               caller }],
//     reads: [{ file, line, column, into (a field), class (the field's) }],
//     objects: [{ file, line, column, type, storage: 'free store' | 'automatic' | 'static',
//                 name (the variable that holds it, or null) }] }
//
// A call's line and column are those of the call's own instruction in the DWARF (the member's
// name), so that a frame of the trace meets exactly one call; a read's are those of its call of
// read_number.
import { execFile, execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { promisify } from 'node:util';
import { chainAt } from '../web/trace.mjs';

const [compileCommands, target, objdump, shippedModule, tableFile, factsFile, sourceDir, ...files] =
  process.argv.slice(2);

// The namespaces that hold the lesson's code: clang dumps the declarations whose qualified name
// holds one of them, which leaves out the standard library's.
const namespaces = ['figures', 'demo'];

// A compile command's words, as a POSIX shell splits them.
function words(command) {
  const list = [];
  let word = null;
  let quote = null;
  for (let i = 0; i < command.length; ++i) {
    const c = command[i];
    if (quote) {
      if (c === quote) {
        quote = null;
      } else {
        word += c === '\\' && quote === '"' && '"\\$`'.includes(command[i + 1]) ? command[++i] : c;
      }
    } else if (c === ' ' || c === '\t') {
      if (word !== null) {
        list.push(word);
      }
      word = null;
    } else {
      word ??= '';
      if (c === "'" || c === '"') {
        quote = c;
      } else {
        word += c === '\\' ? command[++i] : c;
      }
    }
  }
  return word === null ? list : [...list, word];
}

// clang's syntax tree of one source as TARGET compiles it, for one namespace: the declarations'
// trees, one JSON object each.
async function syntaxTrees({ directory, command, file }, namespace) {
  const [compiler, ...args] = words(command);
  const output = args.indexOf('-o');
  const kept = args.filter(
    (arg, i) => i !== output && i !== output + 1 && arg !== '-c' && arg !== file,
  );
  const { stdout } = await promisify(execFile)(
    compiler,
    [
      ...kept,
      '-w',
      '-fsyntax-only',
      '-Xclang',
      '-ast-dump=json',
      '-Xclang',
      `-ast-dump-filter=${namespace}`,
      file,
    ],
    { cwd: directory, maxBuffer: 1 << 30 },
  );
  // Each tree is printed on its own, its closing brace alone on a line.
  return stdout
    .split('\n}\n')
    .filter((text) => text.trim())
    .map((text) => JSON.parse(`${text}}`));
}

// The places in the lesson's files whose token follows a `::`, as clang's lexer reads each file
// (a member named so is qualified): 'file:line:column' keys.
async function afterScope(compiler) {
  const afterColons = new Set();
  await Promise.all(
    files.map(async (file) => {
      const { stderr } = await promisify(execFile)(
        compiler,
        ['-x', 'c++', '-fsyntax-only', '-Xclang', '-dump-raw-tokens', join(sourceDir, file)],
        { maxBuffer: 1 << 28 },
      );
      let previous = null;
      for (const [, kind, line, column] of stderr.matchAll(
        /^(\w+) '[\s\S]*?'\t[^\n]*Loc=<[^>\n]*:(\d+):(\d+)>$/gm,
      )) {
        if (kind !== 'unknown' && kind !== 'comment') {
          // neither blanks nor comments
          if (previous === 'coloncolon') {
            afterColons.add(key({ file, line: Number(line), column: Number(column) }));
          }
          previous = kind;
        }
      }
    }),
  );
  return afterColons;
}

// clang writes a location's file and line only where they change from the location it wrote
// before: each location gets them back here, in the order they were written.
function fillLocations(node, last = { file: null, line: null }) {
  if (Array.isArray(node)) {
    node.forEach((item) => {
      fillLocations(item, last);
    });
  } else if (node && typeof node === 'object') {
    if ('offset' in node) {
      last.file = node.file ??= last.file;
      last.line = node.line ??= last.line;
    }
    Object.values(node).forEach((value) => {
      fillLocations(value, last);
    });
  }
}

// A location as { file, line, column } with the file relative to the source folder, or null
// outside the lesson's files.
function place(location) {
  const at = location?.expansionLoc ?? location;
  const file = at?.file && relative(sourceDir, resolve(at.file));
  return files.includes(file) ? { file, line: at.line, column: at.col } : null;
}

// An expression without its implicit conversions and parentheses.
function peeled(expression) {
  let inner = expression;
  while (['ImplicitCastExpr', 'ParenExpr', 'MaterializeTemporaryExpr'].includes(inner.kind)) {
    [inner] = inner.inner;
  }
  return inner;
}

// A type's words as clang spells it, and the qualified name of the class that it names, through
// a pointer or a reference to it.
const typeWords = (type) => (type.desugaredQualType ?? type.qualType).split(' ');
const indirection = ['*', '&', '&&'];
const className = (type) =>
  typeWords(type)
    .filter((word) => !['const', 'volatile', ...indirection].includes(word))
    .join(' ');

const found = {
  classes: new Map(),
  methods: new Map(),
  definitions: new Map(),
  calls: new Map(),
  reads: new Map(),
  objects: new Map(),
};
const key = (at) => `${at.file}:${at.line}:${at.column}`;
const functionKinds = ['CXXMethodDecl', 'CXXConstructorDecl', 'CXXDestructorDecl', 'FunctionDecl'];

// What one tree declares and does in the lesson's files. `scope` holds, as the walk goes down,
// the qualified name of the namespace or class (prefix), the class being declared (record), the
// function being defined (caller) and the variable being initialised; `records` the classes of
// this run of clang by their ids.
function collect(node, scope) {
  const inner = (changes) =>
    node.inner?.forEach((child) => {
      collect(child, { ...scope, ...changes });
    });
  const qualified = (name) => (scope.prefix ? `${scope.prefix}::${name}` : name);
  const at = place(node.range?.begin);
  if (node.kind === 'NamespaceDecl') {
    return inner({ prefix: qualified(node.name ?? '(anonymous namespace)') });
  }
  if (node.kind === 'CXXRecordDecl' && node.completeDefinition) {
    const name = qualified(node.name);
    scope.records.set(node.id, name);
    if (at) {
      found.classes.set(name, {
        name: node.name,
        qualified: name,
        bases: (node.bases ?? []).map((base) => className(base.type)),
        polymorphic: node.definitionData?.isPolymorphic === true,
      });
    }
    return inner({ prefix: name, record: name });
  }
  if (functionKinds.includes(node.kind) && !node.isImplicit) {
    // A member declared in its class, or defined outside it, where its class is its parent.
    const record = scope.record ?? scope.records.get(node.parentDeclContextId);
    const name = record ? `${record}::${node.name}` : qualified(node.name);
    const fact = {
      qualified: name,
      class: record ?? null,
      member: node.name,
      kind: node.kind,
      type: node.type.qualType,
    };
    if (scope.record) {
      found.methods.set(`${name} ${fact.type}`, { ...fact, virtual: node.virtual === true });
    }
    if (at && node.inner?.some((child) => child.kind === 'CompoundStmt')) {
      found.definitions.set(`${name} ${fact.type}`, {
        ...fact,
        file: at.file,
        first: at.line,
        last: place(node.range.end).line,
      });
    }
    return inner({ caller: name, record: null });
  }
  if (node.kind === 'VarDecl') {
    const where = place(node.loc);
    if (where && !typeWords(node.type).some((word) => indirection.includes(word))) {
      found.objects.set(key(where), {
        ...where,
        type: className(node.type),
        name: node.name,
        storage: node.storageClass === 'static' || !scope.caller ? 'static' : 'automatic',
      });
    }
    return inner({ variable: node.name });
  }
  if (node.kind === 'CXXNewExpr' && at) {
    found.objects.set(key(at), {
      ...at,
      type: className(node.type),
      storage: 'free store',
      name: scope.variable ?? null,
    });
  }
  if (node.kind === 'CXXMemberCallExpr') {
    const callee = peeled(node.inner[0]);
    const where = place(callee.range?.end);
    if (where && callee.kind === 'MemberExpr') {
      // The object as written, and as converted to the class where lookup found the member.
      const object = callee.inner[0];
      const written = peeled(object);
      const through =
        written.kind === 'CXXThisExpr'
          ? 'this'
          : callee.isArrow
            ? 'pointer'
            : written.referencedDecl?.type.qualType.endsWith('&')
              ? 'reference'
              : 'object';
      found.calls.set(key(where), {
        ...where,
        member: callee.name,
        staticType: className(written.type),
        through,
        declaredIn: className(object.type),
        caller: scope.caller ?? null,
      });
    }
  }
  if (node.kind === 'CallExpr' && at) {
    const callee = peeled(node.inner[0]);
    const field = node.inner[2] && peeled(node.inner[2]);
    if (callee.referencedDecl?.name === 'read_number' && field?.kind === 'MemberExpr') {
      found.reads.set(key(at), { ...at, into: field.name, class: className(field.inner[0].type) });
    }
  }
  return inner({ variable: null });
}

// Every tree of every source of the lesson that TARGET compiles, for each namespace.
const output = ({ command }) => words(command)[words(command).indexOf('-o') + 1];
const commands = JSON.parse(readFileSync(compileCommands)).filter(
  (entry) =>
    output(entry).includes(`CMakeFiles/${target}.dir/`) &&
    files.includes(relative(sourceDir, entry.file)),
);
const qualifiedAt = await afterScope(words(commands[0].command)[0]);
await Promise.all(
  commands.flatMap((entry) =>
    namespaces.map(async (namespace) => {
      const records = new Map();
      for (const tree of await syntaxTrees(entry, namespace)) {
        fillLocations(tree);
        collect(tree, { prefix: '', records });
      }
    }),
  ),
);

// The classes, and their members with C++'s rules for virtual, overriding and hiding.
const classes = found.classes;
// A class's qualified name from a type's, which names it as the source does (through a
// using-declaration, without its namespace).
const known = (name) =>
  classes.has(name)
    ? name
    : ([...classes.values()].find((fact) => fact.name === name)?.qualified ?? name);
const short = (name) => classes.get(known(name))?.name ?? name;
for (const fact of classes.values()) {
  fact.bases = fact.bases.map(known);
}
const methods = [...found.methods.values()].filter((method) => classes.has(method.class));
const signature = (method) =>
  method.kind === 'CXXDestructorDecl'
    ? '~'
    : `${method.member}${method.type.slice(method.type.indexOf('('))}`;
// The first member up the bases of `name`, depth first, that `test` picks.
function inBases(name, test) {
  for (const base of classes.get(name)?.bases ?? []) {
    const member =
      methods.find((method) => method.class === base && test(method)) ?? inBases(base, test);
    if (member) {
      return member;
    }
  }
  return null;
}
const overridden = (method) =>
  method.kind === 'CXXConstructorDecl'
    ? null
    : inBases(method.class, (base) => signature(base) === signature(method) && isVirtual(base));
const isVirtual = (method) => method.virtual || overridden(method) !== null;
const memberName = (method) => `${short(method.class)}::${method.member}`;
const functions = methods.map((method) => {
  const overrides = overridden(method);
  const hidden =
    overrides || method.kind !== 'CXXMethodDecl'
      ? null
      : inBases(method.class, (base) => base.member === method.member);
  const definition = found.definitions.get(`${method.qualified} ${method.type}`);
  return {
    name: memberName(method),
    qualified: method.qualified,
    class: short(method.class),
    member: method.member,
    virtual: isVirtual(method),
    overrides: overrides && memberName(overrides),
    hides: hidden && memberName(hidden),
    file: definition?.file ?? null,
    first: definition?.first ?? null,
    last: definition?.last ?? null,
  };
});
// The lesson's other functions (the run, its helpers), by their names without the unnamed
// namespace.
for (const definition of found.definitions.values()) {
  if (!definition.class) {
    functions.push({
      name: definition.qualified
        .split('::')
        .filter((part) => part !== '(anonymous namespace)')
        .join('::'),
      qualified: definition.qualified,
      class: null,
      member: definition.member,
      virtual: false,
      overrides: null,
      hides: null,
      file: definition.file,
      first: definition.first,
      last: definition.last,
    });
  }
}
const nameOf = (qualified) =>
  functions.find((fact) => fact.qualified === qualified)?.name ?? qualified;

// Each call instruction's kind at its place in the source: the table's innermost frame there.
const table = JSON.parse(readFileSync(tableFile));
const dispatch = new Map();
const disassembly = execFileSync(objdump, ['-d', shippedModule], { maxBuffer: 1 << 28 }).toString();
for (const [, offset, kind] of disassembly.matchAll(
  /^ *([0-9a-f]+):[ 0-9a-f]*\t(call|call_indirect)\t/gm,
)) {
  const chain = chainAt(table, parseInt(offset, 16));
  if (chain >= 0) {
    const [file, line, column] = table.frames[table.chains[chain][0]];
    const at = key({ file: table.files[file], line, column });
    dispatch.set(
      at,
      dispatch.get(at) === 'indirect' ? 'indirect' : kind === 'call' ? 'direct' : 'indirect',
    );
  }
}

const order = (a, b) =>
  files.indexOf(a.file) - files.indexOf(b.file) || a.line - b.line || a.column - b.column;
const calls = [...found.calls.values()].flatMap((found) => {
  const call = {
    ...found,
    staticType: known(found.staticType),
    declaredIn: known(found.declaredIn),
  };
  const method = methods.find(
    ({ class: name, member }) => name === call.declaredIn && member === call.member,
  );
  return !method
    ? []
    : {
        file: call.file,
        line: call.line,
        column: call.column,
        member: call.member,
        function: memberName(method),
        staticType: short(call.staticType),
        through: call.through,
        declaredIn: short(call.declaredIn),
        virtual: isVirtual(method),
        qualified: qualifiedAt.has(key(call)),
        dispatch: dispatch.get(key(call)) ?? null,
        caller: call.caller && nameOf(call.caller),
      };
});
writeFileSync(
  factsFile,
  JSON.stringify({
    files,
    classes: [...classes.values()].map(({ name, qualified, bases, polymorphic }) => ({
      name,
      qualified,
      bases: bases.map(short),
      polymorphic,
    })),
    functions,
    calls: calls.sort(order),
    reads: [...found.reads.values()]
      .map((read) => ({ ...read, class: short(read.class) }))
      .sort(order),
    objects: [...found.objects.values()]
      .filter((object) => classes.has(known(object.type)))
      .map((object) => ({ ...object, type: short(object.type) }))
      .sort(order),
  }),
);
