// The header's variants (cmake/header-variants.mjs) for the lesson's header and for edits of it
// that a teacher might make: each variant with virtual compiles with -Wnon-virtual-dtor as an
// error, its cone and cylinder polymorphic with a virtual destructor, its circle not, the header's
// own static_asserts holding; only the words listed are added; and each variant with override is
// refused by the compiler, but where the function is virtual already. FIGURES_DEMO_SOURCE is the
// source folder, FIGURES_DEMO_COMPILER and FIGURES_DEMO_TARGET the web build's compiler and its
// target, FIGURES_DEMO_INCLUDES the include folders, joined by ':', of the libraries that the
// header includes.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import process from 'node:process';
import { test } from 'node:test';

const source = process.env.FIGURES_DEMO_SOURCE;
const compiler = process.env.FIGURES_DEMO_COMPILER;
const flags = [
  `--target=${process.env.FIGURES_DEMO_TARGET}`,
  '-std=c++20',
  ...process.env.FIGURES_DEMO_INCLUDES.split(':').map((folder) => `-I${folder}`),
];
const script = join(source, 'cmake/header-variants.mjs');
const header = 'lesson/figures.h';
const lesson = readFileSync(join(source, header), 'utf8');

// The class zilindr of the lesson's header, from its comment to its end, for the edits to replace.
const zilindr = lesson.slice(
  lesson.indexOf('// A right circular cylinder'),
  lesson.indexOf('};', lesson.indexOf('class zilindr')) + 2,
);
const destructor = (name) => [
  "// Virtual, so that deleting through a base pointer runs the whole object's destructor.",
  `virtual ~${name}() = default;`,
];

const edits = [
  {
    name: "the lesson's header",
    text: lesson,
    added: [...destructor('zilindr'), 'virtual', 'virtual', '!(', ')', '!(', ')'],
  },
  {
    name: 'zilindr on one line, imya first, without comments',
    text: lesson.replace(
      zilindr,
      'class zilindr : public okr { public: const char *imya() const; Extended obem() const; void vvod(); protected: float h; };',
    ),
    added: [...destructor('zilindr'), 'virtual', 'virtual', '!(', ')', '!(', ')'],
  },
  {
    name: 'zilindr a struct without public:',
    text: lesson.replace(
      zilindr,
      'struct zilindr : okr {\n  Extended obem() const;\n  void vvod();\n  const char* imya() const;\n\nprotected:\n  float h;\n};',
    ),
    added: [...destructor('zilindr'), 'virtual', 'virtual', '!(', ')', '!(', ')'],
  },
  {
    name: 'imya already virtual, and no static_assert',
    text: lesson
      .replace(
        '    const char* imya() const;\n\nprotected:\n    float h;',
        '    virtual const char* imya() const;\n    virtual ~zilindr() = default;\n\nprotected:\n    float h;',
      )
      .replace(/static_assert\([^;]*\);\n/g, ''),
    added: ['virtual'],
    polymorphic: true,
  },
  {
    name: 'every hidden function virtual already, the static_assert saying so',
    text: lesson
      .replace(
        '    Extended obem() const;\n\n    // Asks',
        '    virtual Extended obem() const;\n    virtual ~zilindr() = default;\n\n    // Asks',
      )
      .replace(
        '    const char* imya() const;\n\nprotected:\n    float h;',
        '    virtual const char* imya() const;\n\nprotected:\n    float h;',
      )
      .replace(/static_assert\([^;]*\);\n/g, '')
      .replace(
        '} // namespace figures',
        'static_assert(std::is_polymorphic_v<konus>);\n} // namespace figures',
      ),
    added: [],
    polymorphic: true,
    refused: false,
  },
  {
    name: 'a destructor of its own, not virtual',
    text: lesson.replace('    void vvod();\n', '    void vvod();\n    ~zilindr() = default;\n'),
    added: ['virtual', 'virtual', 'virtual', '!(', ')', '!(', ')'],
  },
];

// Compiles `code` with the variant's folder first, its warnings errors unless `lenient` (as the
// build compiles the variant with override); the compiler's status and message.
// The variants' script on the header in FOLDER/edited, writing into FOLDER, for the function obem.
const variantsCommand = (folder) => [
  script,
  join(folder, 'edited'),
  header,
  join(folder, 'virtual'),
  join(folder, 'override'),
  join(folder, 'changes.json'),
  'obem',
  compiler,
  ...flags,
];

function compile(folder, code, lenient = false) {
  const file = join(folder, 'check.cpp');
  writeFileSync(file, code);
  const warnings = lenient ? [] : ['-Wall', '-Wextra', '-Wnon-virtual-dtor', '-Werror'];
  return spawnSync(compiler, [...flags, '-fsyntax-only', ...warnings, `-I${folder}`, file], {
    encoding: 'utf8',
  });
}

const checks = `#include "${header}"
#include <type_traits>
static_assert(std::is_polymorphic_v<figures::zilindr> && std::is_polymorphic_v<figures::konus>);
static_assert(std::has_virtual_destructor_v<figures::zilindr> && std::has_virtual_destructor_v<figures::konus>);
static_assert(!std::is_polymorphic_v<figures::okr>);
`;

test('each edit of the header gets its variant with virtual, which compiles, and its variant with override, which does not', () => {
  for (const { name, text, added, polymorphic, refused = true } of edits) {
    const folder = mkdtempSync(join(tmpdir(), 'header-variants-'));
    try {
      mkdirSync(join(folder, 'edited', dirname(header)), { recursive: true });
      writeFileSync(join(folder, 'edited', header), text);
      execFileSync(process.execPath, variantsCommand(folder));
      if (!polymorphic) {
        // the checks fail without virtual
        const plain = compile(
          join(folder, 'edited'),
          checks.replace(/static_assert\(std::is_poly[^;]*;\n/, ''),
        );
        assert.match(
          plain.stderr,
          /static assertion failed/,
          `${name}: without virtual no table pointer`,
        );
      }
      const twin = compile(join(folder, 'virtual'), checks);
      assert.equal(twin.status, 0, `${name}: ${twin.stderr}`);
      const changes = JSON.parse(readFileSync(join(folder, 'changes.json')));
      const words = changes.lines.flatMap(({ parts }) =>
        parts
          .flat()
          .filter((part) => part.added)
          .map((part) => part.text.trim()),
      );
      assert.deepEqual(words, added, name);
      const checked = compile(join(folder, 'override'), `#include "${header}"\n`, true);
      if (refused) {
        assert.match(
          checked.stderr,
          /error: only virtual member functions can be marked 'override'/,
          name,
        );
      } else {
        assert.equal(checked.status, 0, `${name}: ${checked.stderr}`);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }
});

test('a header where no class hides a function of its base has no variant, and says so', () => {
  const folder = mkdtempSync(join(tmpdir(), 'header-variants-'));
  try {
    mkdirSync(join(folder, 'edited', dirname(header)), { recursive: true });
    writeFileSync(
      join(folder, 'edited', header),
      lesson
        .replaceAll(/^.*konus::imya.*$|^.*Hides zilindr::imya.*$/gm, '')
        .replace(
          /\n {4}const char\* imya\(\) const;\n};\n\n\/\/ The lesson/,
          '\n};\n\n// The lesson',
        )
        .replace(/Extended obem\(\) const;\n\n {4}\/\/ "Конус"[^\n]*\n/, 'Extended obem() const;\n')
        .replace(
          /(class konus : public zilindr\n\{\npublic:\n[^}]*?)Extended obem\(\) const;/,
          '$1Extended volume() const;',
        ),
    );
    const run = spawnSync(process.execPath, variantsCommand(folder), { encoding: 'utf8' });
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /no derived class hides a function of its base/);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
