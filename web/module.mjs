// Runs the program's WebAssembly module for a host (the page, or Node): the few WASI calls that
// its C library makes, the console's own imports, and the suspension of the module while it
// waits for input (binaryen's asyncify pass). Resolves to the exit status.

// A WASI error number for the calls that the module has no use for.
const noSuchCall = 52; // ENOSYS
const badDescriptor = 8; // EBADF
const notSeekable = 70; // ESPIPE

// The module's asyncify states that the host tells apart (the third, 0, is running normally).
const unwinding = 1;
const rewinding = 2;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// The module's waits for the host: an import made suspending unwinds the module's stack while
// the host's promise is pending, and `run` rewinds it with the answer.
class Suspension {
  instance; // set once the module is instantiated
  stack; // the room for the unwound stack, which the module lays out
  pending; // the promise that the unwound module waits for
  answer; // what it gave, for the rewound call

  // An import that calls `call`, an async host function, and gives the module what it resolves
  // to: the first time the module unwinds to `run`, which waits; rewound, it calls again and
  // gets the answer.
  suspending(call) {
    return (...args) => {
      const exports = this.instance.exports;
      if (exports.asyncify_get_state() === rewinding) {
        exports.asyncify_stop_rewind();
        return this.answer;
      }
      this.pending = call(...args);
      exports.asyncify_start_unwind(this.stack);
      return 0; // not seen by the module, which unwinds
    };
  }

  // Calls the export `entry` to its end, however often it waits.
  async run(entry) {
    const exports = this.instance.exports;
    exports[entry]();
    while (exports.asyncify_get_state() === unwinding) {
      exports.asyncify_stop_unwind();
      this.answer = await this.pending;
      exports.asyncify_start_rewind(this.stack); // which leaves the room empty again
      exports[entry]();
    }
  }
}

// The keyboards of the key wait, by their numbers in the module (console/internal/web_host.h,
// which a test of the web build holds against these).
export const keyboards = {
  noKeyboard: 0,
  keyPresses: 1,
  singleByteTerminal: 2,
  utf8Terminal: 3,
};
const terminalEncodings = {
  singleByte: keyboards.singleByteTerminal,
  utf8: keyboards.utf8Terminal,
};

// host: readInput(size) resolves to bytes (an empty array at the end, null on a failure);
// writeOutput and writeError(bytes) say at once whether the bytes were written. For the key
// wait, either nextKeyPress() resolves to { character, virtualKey, controlKeyState } (the page),
// or there is a terminal (Node): terminal.open() sets the wait's mode and gives the terminal's
// encoding, 'utf8' or 'singleByte' (null without a terminal), terminal.close() restores the
// mode, and terminal.read(milliseconds) gives the next byte, in an array (empty when none came
// in time; null when reading failed), or a promise of it. Optional: imports, the module's further
// import modules (the trace's hook, trace.mjs).
export async function runModule(module, host) {
  const suspension = new Suspension();
  const memory = () => suspension.instance.exports.memory.buffer;

  const write = (output) => (pointer, size) =>
    output(new Uint8Array(memory(), pointer, size).slice()) ? 1 : 0;

  const consoleImports = {
    write_output: write(host.writeOutput),
    write_error: write(host.writeError),
    open_keyboard: () => {
      if (!host.terminal) {
        return keyboards.keyPresses;
      }
      return terminalEncodings[host.terminal.open()] ?? keyboards.noKeyboard;
    },
    close_keyboard: () => host.terminal?.close(),
  };
  // The imports that wait for the host: each suspends the module until its promise settles.
  const waits = {
    read_input: async (pointer, size) => {
      const bytes = await host.readInput(size);
      if (bytes === null) {
        return -1;
      }
      new Uint8Array(memory(), pointer, bytes.length).set(bytes);
      return bytes.length;
    },
    next_key_press: async (pointer) => {
      const key = await host.nextKeyPress();
      new Uint32Array(memory()).set(
        [key.character, key.virtualKey, key.controlKeyState],
        pointer / 4,
      );
    },
    read_terminal: async (pointer, milliseconds) => {
      const bytes = await host.terminal.read(milliseconds);
      if (bytes === null) {
        return -1;
      }
      new Uint8Array(memory(), pointer, bytes.length).set(bytes);
      return bytes.length;
    },
  };

  const wasi = {
    proc_exit: (status) => {
      throw new Exit(status);
    },
    // The C library's own writes (the message of a failed check) go where the streams go.
    fd_write: (fd, vectors, count, written) => {
      const output = { 1: host.writeOutput, 2: host.writeError }[fd];
      if (!output) {
        return badDescriptor;
      }
      const view = new DataView(memory());
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const pointer = view.getUint32(vectors + 8 * i, true);
        const size = view.getUint32(vectors + 8 * i + 4, true);
        output(new Uint8Array(memory(), pointer, size).slice());
        total += size;
      }
      view.setUint32(written, total, true);
      return 0;
    },
    fd_seek: () => notSeekable,
  };
  const suspending = Object.entries(waits).map(([name, call]) => [
    name,
    suspension.suspending(call),
  ]);
  const imports = {
    ...host.imports,
    figures_demo: consoleImports,
    figures_demo_waits: Object.fromEntries(suspending),
    wasi_snapshot_preview1: {},
  };
  for (const { module: name, name: call } of WebAssembly.Module.imports(module)) {
    if (name === 'wasi_snapshot_preview1') {
      imports[name][call] = wasi[call] ?? (() => noSuchCall);
    }
  }

  suspension.instance = await WebAssembly.instantiate(module, imports);
  suspension.stack = suspension.instance.exports.suspended_stack();
  try {
    await suspension.run('_start');
    return 0; // the entry returned without an exit status of its own
  } catch (error) {
    if (error instanceof Exit) {
      return error.status;
    }
    throw error;
  }
}
