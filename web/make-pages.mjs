// Writes the page from index.html in two forms: OUT/index.html, with its styles and the lesson's
// source in it and its scripts beside it, preloaded together; and OUT/figures-demo.html, the whole
// page in one file (scripts, styles, source, the traced module as base64, its line table and its
// facts), which runs from a disk. The source is highlighted as C++ by Prism here, so that the page
// ships the highlighted lines and not the highlighter.
// Usage: node make-pages.mjs OUT WEB_DIR SOURCE_DIR NODE_MODULES FILE...
// The FILEs are the lesson's (paths from SOURCE_DIR), each under its heading in their order where
// index.html has its one empty code element of data-source; the one header among them is named
// where index.html has data-lesson-header.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [out, web, project, modules, ...lesson] = process.argv.slice(2);
const xterm = `${modules}/@xterm/xterm`;
const require = createRequire(`${modules}/`);
const Prism = require('prismjs');
require('prismjs/components/prism-c'); // which the C++ grammar extends
require('prismjs/components/prism-cpp');
const read = (path) => readFileSync(path, 'utf8');
const files = { 'page.css': `${web}/page.css`, 'xterm.css': `${xterm}/css/xterm.css` };

// Text that stands inside a script or style element as it is, or an error if it cannot.
function raw(text, name) {
  if (/<\/(script|style)|<!--/i.test(text)) {
    throw new Error(`${name} would end its element early`);
  }
  return text;
}
const escaped = (text) =>
  text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');

// The token types that page.css colours: only their tokens get a span.
const styled = new Set(
  Array.from(read(files['page.css']).matchAll(/\.token\.([\w-]+)/g), (m) => m[1]),
);

// The source as one element per line, numbered by data-line, each token of a styled type in a span
// of Prism's classes; a token that spans lines (a comment) is closed at each line's end and opened
// again.
function highlighted(text) {
  const lines = [];
  let line = '';
  const open = []; // the class lists of the spans open now, outermost first
  const end = () => {
    lines.push(line + '</span>'.repeat(open.length));
    line = open.map((classes) => `<span class="${classes}">`).join('');
  };
  const walk = (token) => {
    if (typeof token === 'string') {
      token.split('\n').forEach((piece, i) => {
        if (i > 0) {
          end();
        }
        line += escaped(piece);
      });
    } else if (Array.isArray(token)) {
      token.forEach(walk);
    } else if (![token.type, ...[token.alias ?? []].flat()].some((type) => styled.has(type))) {
      walk(token.content);
    } else {
      const classes = ['token', token.type, ...[token.alias ?? []].flat()].join(' ');
      open.push(classes);
      line += `<span class="${classes}">`;
      walk(token.content);
      open.pop();
      line += '</span>';
    }
  };
  walk(Prism.tokenize(text.replace(/\n$/, ''), Prism.languages.cpp));
  end();
  return lines.map((html, i) => `<span class="line" data-line="${i + 1}">${html}</span>`).join('');
}

// The page's modules that page.mjs imports, each after the ones it imports; each with its code.
function moduleGraph(name, graph = new Map()) {
  if (!graph.has(name)) {
    const code = read(`${web}/${name}`);
    graph.set(name, null); // visited
    for (const [, , imported] of code.matchAll(
      /^import \{([^}]*)\} from '\.\/([\w-]+\.mjs)';$/gm,
    )) {
      moduleGraph(imported, graph);
    }
    graph.delete(name);
    graph.set(name, code); // after what it imports
  }
  return graph;
}

// The modules as one module: each in a function of its own, its exports in `bundled`.
function bundle(graph) {
  const parts = ['const bundled = {};'];
  for (const [name, code] of graph) {
    const exported = [];
    const body = code
      .replace(
        /^import \{([^}]*)\} from '\.\/([\w-]+\.mjs)';$/gm,
        (_, names, from) => `const {${names.replaceAll(' as ', ': ')}} = bundled['${from}'];`,
      )
      .replace(
        /^export (?=(?:async function|function|class|const|let) (\w+))/gm,
        (_, exportedName) => {
          exported.push(exportedName);
          return '';
        },
      );
    if (/^(import|export)\b/m.test(body)) {
      throw new Error(`${name}: an import or export that the one file cannot take`);
    }
    parts.push(
      `bundled['${name}'] = await (async () => {\n${body}\nreturn { ${exported.join(', ')} };\n})();`,
    );
  }
  return parts.join('\n');
}

const graph = moduleGraph('page.mjs');
let page = read(`${web}/index.html`)
  .replace(
    /<link rel="stylesheet" href="([\w.-]+)">/g,
    (_, name) => `<style>\n${raw(read(files[name]), name)}</style>`,
  )
  .replace(/^( *)<pre><code data-source><\/code><\/pre>$/m, (_, indent) =>
    lesson
      .map(
        (path) =>
          `${indent}<h2>${path}</h2>\n${indent}<pre><code data-source="${path}">${highlighted(read(`${project}/${path}`))}</code></pre>`,
      )
      .join('\n'),
  )
  .replace('<span data-lesson-header></span>', () => lesson.find((path) => path.endsWith('.h')));

const moduleScript = /<script type="module" src="page\.mjs"[^>]*><\/script>/;
const preloads = [...graph.keys()].map((name) => `<link rel="modulepreload" href="${name}">`);
writeFileSync(
  `${out}/index.html`,
  page.replace(moduleScript, (tag) => `${preloads.join('\n')}\n${tag}`),
);

const wasm = readFileSync(`${out}/figures-demo-traced.wasm`).toString('base64');
const table = raw(read(`${out}/figures-demo-traced.lines.json`), 'the line table');
const facts = raw(read(`${out}/figures-demo-traced.facts.json`), 'the facts');
page = page
  .replace(
    /<link rel="preload" href="figures-demo-traced\.(wasm|lines\.json|facts\.json)"[^>]*>\n/g,
    '',
  )
  .replace(
    /<script src="xterm.js"[^>]*><\/script>/,
    () => `<script>\n${raw(read(`${xterm}/lib/xterm.js`), 'xterm.js')}\n</script>`,
  )
  .replace(
    moduleScript,
    () =>
      `<script type="application/octet-stream" id="figures-demo-wasm">${wasm}</script>\n` +
      `<script type="application/json" id="figures-demo-lines">${table}</script>\n` +
      `<script type="application/json" id="figures-demo-facts">${facts}</script>\n` +
      `<script type="module">\n${raw(bundle(graph), 'the modules')}\n</script>`,
  );
writeFileSync(`${out}/figures-demo.html`, page);
