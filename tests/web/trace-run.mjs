// One run of the traced module on `input`, without a keyboard, and its trace's events with their
// bytes as arrays: the same code under Node and in a browser, which each load the module, its line
// table and the host's scripts (module.mjs, trace.mjs) their own way. `input` is a text, or the
// texts that the reads get one by one.
export async function traceRun({ runModule, traceHost, module, table }, input) {
  const pieces = [input].flat().map((piece) => new TextEncoder().encode(piece));
  const events = [];
  const host = {
    readInput: async () => pieces.shift() ?? new Uint8Array(0), // one piece, then the end
    writeOutput: () => true,
    writeError: () => true,
    terminal: { open: () => null, close: () => {} }, // no keyboard: the key wait returns at once
  };
  await runModule(
    module,
    traceHost(host, table, (event) => events.push(event)),
  );
  return events.map((event) => ({ ...event, bytes: event.bytes && Array.from(event.bytes) }));
}

// traceRun under Node, on the traced module `program` and the scripts of the web build folder
// `folder`.
export async function traceRunOnNode(folder, input, program = 'figures-demo-traced') {
  const { readFileSync } = await import('node:fs');
  const { pathToFileURL } = await import('node:url');
  const file = (name) => new URL(name, pathToFileURL(`${folder}/`));
  return traceRun(
    {
      ...(await import(file('module.mjs'))),
      ...(await import(file('trace.mjs'))),
      module: await WebAssembly.compile(readFileSync(file(`${program}.wasm`))),
      table: JSON.parse(readFileSync(file(`${program}.lines.json`))),
    },
    input,
  );
}
