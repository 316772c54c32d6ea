// The trace of the traced module's run (figures-demo-traced.wasm): each call of a member function
// of okr, zilindr and konus, which the compiler's hook at the function's entry reports, and each
// write, with the lesson's source lines on the stack at that moment. The lines come from the line
// table that the build made from the module's DWARF (figures-demo-traced.lines.json).
//
// An event: { kind: 'call' or 'write', function, bytes, stack }. stack holds the lesson's frames,
// innermost first, each { file, line, function }; an inlined function has its own frame. function
// is the innermost frame's: the function called, or the one that wrote. bytes are a write's bytes,
// null for a call.

// The offset's range in the table: the last that starts at or before it.
function chainAt(table, offset) {
  let low = 0;
  let high = table.ranges.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (table.ranges[middle][0] <= offset) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low === 0 ? -1 : table.ranges[low - 1][1];
}

// The module offsets of the wasm frames on the stack now, innermost first: Chromium, Firefox and
// Node all name such a frame wasm-function[INDEX]:0xOFFSET.
function wasmOffsets() {
  const limit = Error.stackTraceLimit;
  Error.stackTraceLimit = Infinity; // V8 keeps only 10 frames otherwise
  const { stack } = new Error();
  Error.stackTraceLimit = limit;
  return Array.from(stack.matchAll(/wasm-function\[\d+\]:0x([0-9a-f]+)/g), (m) => parseInt(m[1], 16));
}

// The lesson's frames at each of `offsets`, innermost first.
function lessonFrames(table, offsets) {
  return offsets.flatMap((offset) => {
    const chain = chainAt(table, offset);
    return chain < 0 ? [] : table.chains[chain].map((frame) => {
      const [file, line, name] = table.frames[frame];
      return { file: table.files[file], line, function: table.functions[name] };
    });
  });
}

// `host` for runModule (module.mjs) with its writes and the module's hook reported to
// record(event), in the order they happen.
export function traceHost(host, table, record) {
  const report = (kind, bytes) => {
    const offsets = wasmOffsets();
    // The hook of a header's function that the compiler kept out of line in a figures' file
    // lies outside the table's files: not a figure's call.
    if (kind === 'call' && chainAt(table, offsets[0]) < 0) {
      return;
    }
    const stack = lessonFrames(table, offsets);
    record({ kind, function: stack[0]?.function ?? null, bytes, stack });
  };
  const traced = (write) => (bytes) => {
    report('write', bytes);
    return write(bytes);
  };
  return {
    ...host,
    writeOutput: traced(host.writeOutput),
    writeError: traced(host.writeError),
    // -finstrument-function-entry-bare's hook, which the module imports from "env".
    imports: { ...host.imports, env: { __cyg_profile_func_enter_bare: () => report('call', null) } },
  };
}
