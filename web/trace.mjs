// The trace of the traced module's run (figures-demo-traced.wasm): each call of a member function
// of okr, zilindr and konus, which the compiler's hook at the function's entry reports, each write
// and each read of standard input, with the lesson's source lines on the stack at that moment. The
// lines come from the line table that the build made from the module's DWARF
// (figures-demo-traced.lines.json).
//
// An event: { kind: 'call', 'write' or 'read', function, bytes, stack }. stack holds the lesson's
// frames, innermost first, each { file, line, column, function }; an inlined function has its own
// frame, and a frame's column tells two calls on one line apart. function is the innermost
// frame's: the function called, or the one that wrote or read. bytes are a write's bytes or what
// a read got from the host (null when it failed), null for a call. A read is told when its bytes
// have come.

// The offset's chain in the table, from the last range that starts at or before it.
export function chainAt(table, offset) {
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
  return Array.from(stack.matchAll(/wasm-function\[\d+\]:0x([0-9a-f]+)/g), (m) =>
    parseInt(m[1], 16),
  );
}

// The lesson's frames at each of `offsets`, innermost first.
function lessonFrames(table, offsets) {
  return offsets.flatMap((offset) => {
    const chain = chainAt(table, offset);
    return chain < 0
      ? []
      : table.chains[chain].map((frame) => {
          const [file, line, column, name] = table.frames[frame];
          return { file: table.files[file], line, column, function: table.functions[name] };
        });
  });
}

// Whether the hook at `offset` is a figure's call: the hook of the run's own functions, or of a
// standard library's function that the compiler kept out of line in a lesson's file, is not.
function isCall(table, offset) {
  const chain = chainAt(table, offset);
  return chain >= 0 && table.called.includes(table.frames[table.chains[chain][0]][0]);
}

// -finstrument-function-entry-bare's hook, which the module imports from "env".
const withHook = (host, hook) => ({
  ...host,
  imports: { ...host.imports, env: { __cyg_profile_func_enter_bare: hook } },
});

// `host` for runModule (module.mjs) with the module's hook doing nothing: nothing traced, at no cost.
export const untracedHost = (host) => withHook(host, () => {});

// `host` for runModule (module.mjs) with its writes, its reads and the module's hook reported to
// record(event), in the order they happen.
export function traceHost(host, table, record) {
  const event = (kind, bytes, stack) =>
    record({ kind, function: stack[0]?.function ?? null, bytes, stack });
  const traced = (write) => (bytes) => {
    event('write', bytes, lessonFrames(table, wasmOffsets()));
    return write(bytes);
  };
  return withHook(
    {
      ...host,
      writeOutput: traced(host.writeOutput),
      writeError: traced(host.writeError),
      // The stack while the module calls, before it waits.
      readInput: async (size) => {
        const stack = lessonFrames(table, wasmOffsets());
        const bytes = await host.readInput(size);
        event('read', bytes, stack);
        return bytes;
      },
    },
    () => {
      const offsets = wasmOffsets();
      if (isCall(table, offsets[0])) {
        event('call', null, lessonFrames(table, offsets));
      }
    },
  );
}
