// The layout of the lesson's classes as a module's DWARF gives it, for the page's drawing of the
// objects in memory:
//
//   node object-layout.mjs DWARFDUMP MODULE.wasm HEADER LAYOUT.json
//
// LAYOUT.json: { classes: [{ name, size, fields: [{ name, class, offset, size, table }] }] }, each
// class of HEADER (the path by which the DWARF names it) in the order of its declaration, with
// every field it holds, its bases' included, by offset; `class` is the one that declares the
// field, and `table` says that it is the compiler's pointer to the table of virtual functions.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const [dwarfdump, module, header, layoutFile] = process.argv.slice(2);

// The entries of --debug-info as a tree: { offset, tag, attributes, children, addressSize }.
const entries = new Map();
const stack = [];
let addressSize = 4;
for (const line of execFileSync(dwarfdump, ['--debug-info', module], { maxBuffer: 1 << 30 })
  .toString()
  .split('\n')) {
  const unit = /Compile Unit:.*addr_size = 0x([0-9a-f]+)/.exec(line);
  const entry = /^0x([0-9a-f]+):( +)(DW_TAG_\w+|NULL)/.exec(line);
  const attribute = /^\s+(DW_AT_\w+)\t\((.*)\)$/.exec(line);
  if (unit) {
    addressSize = parseInt(unit[1], 16);
    stack.length = 0;
  } else if (entry) {
    const depth = entry[2].length;
    while (stack.length > 0 && stack.at(-1).depth >= depth) {
      stack.pop();
    }
    if (entry[3] !== 'NULL') {
      const node = {
        offset: parseInt(entry[1], 16),
        tag: entry[3],
        attributes: {},
        children: [],
        addressSize,
        depth,
      };
      stack.at(-1)?.children.push(node);
      entries.set(node.offset, node);
      stack.push(node);
    }
  } else if (attribute && stack.length > 0) {
    stack.at(-1).attributes[attribute[1]] = attribute[2];
  }
}

const number = (value) => Number(/^0x[0-9a-f]+/.exec(value)[0]);
const name = (node) => /^"(.*)"$/.exec(node.attributes.DW_AT_name ?? '')?.[1];
const typeOf = (node) => entries.get(number(node.attributes.DW_AT_type));
// A type's size: its own, or through a typedef or qualifier, or a pointer's, the address's.
function sizeOf(type) {
  if (type.attributes.DW_AT_byte_size) {
    return number(type.attributes.DW_AT_byte_size);
  }
  return type.tag === 'DW_TAG_pointer_type' ? type.addressSize : sizeOf(typeOf(type));
}

const isClass = (node) =>
  ['DW_TAG_class_type', 'DW_TAG_structure_type'].includes(node.tag) &&
  node.attributes.DW_AT_byte_size &&
  node.attributes.DW_AT_decl_file === `"${header}"`;
const classes = new Map();
for (const node of entries.values()) {
  if (isClass(node) && !classes.has(name(node))) {
    classes.set(name(node), node);
  }
}

// Every field of a class, its bases' at their offsets.
function fields(node, at = 0) {
  return node.children.flatMap((child) => {
    const offset = at + number(child.attributes.DW_AT_data_member_location ?? '0x0');
    if (child.tag === 'DW_TAG_inheritance') {
      return fields(typeOf(child), offset);
    }
    if (child.tag !== 'DW_TAG_member' || child.attributes.DW_AT_external) {
      // not a static member
      return [];
    }
    return [
      {
        name: name(child),
        class: name(node),
        offset,
        size: sizeOf(typeOf(child)),
        table: child.attributes.DW_AT_artificial === 'true',
      },
    ];
  });
}

const line = (node) => Number(node.attributes.DW_AT_decl_line);
const layout = [...classes.values()]
  .sort((a, b) => line(a) - line(b))
  .map((node) => ({
    name: name(node),
    size: number(node.attributes.DW_AT_byte_size),
    fields: fields(node).sort((a, b) => a.offset - b.offset),
  }));
if (layout.length === 0) {
  throw new Error(`${module}: no class of ${header} in its DWARF`);
}
writeFileSync(layoutFile, JSON.stringify({ classes: layout }));
