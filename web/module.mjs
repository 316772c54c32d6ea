// Runs the program's WebAssembly module for a host (the page, or Node): the few WASI calls that
// its C library makes, the console's own imports, and the suspension of the module while it
// waits for input (binaryen's asyncify pass). Resolves to the exit status.

// A WASI error number for the calls that the module has no use for.
const no_such_call = 52; // ENOSYS
const bad_descriptor = 8; // EBADF
const not_seekable = 70; // ESPIPE

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// `value`, or what a promise of it resolves to, handed to `use`: the same code for a host that
// answers at once and one that answers later.
function then(value, use) {
  return value instanceof Promise ? value.then(use) : use(value);
}

// host: readInput(size) gives bytes (an empty array at the end, null on a failure) and
// nextKeyPress() gives { character, virtualKey, controlKeyState } or null without a keyboard,
// either of them at once or as a promise; writeOutput and writeError(bytes) say at once whether
// the bytes were written. Optional: imports, the module's further import modules (the trace's
// hook, trace.mjs).
export async function runModule(module, host) {
  let instance;
  let pending = null; // the host's promise that the suspended module waits for
  let rewinding = false;
  let answer; // what that promise gave, for the resumed call
  let stack; // the room for the suspended stack

  const memory = () => instance.exports.memory.buffer;
  const words = () => new Uint32Array(memory());

  // A host call that may suspend the module: the first time, the module unwinds to runModule,
  // which waits; resumed, the module calls again and gets the answer.
  const suspending = (call) => (...args) => {
    if (rewinding) {
      rewinding = false;
      instance.exports.asyncify_stop_rewind();
      return answer;
    }
    const result = call(...args);
    if (!(result instanceof Promise)) {
      return result;
    }
    pending = result;
    words()[stack / 4] = stack + 8; // the saved stack starts empty
    instance.exports.asyncify_start_unwind(stack);
    return 0;
  };

  const write = (output) => (pointer, size) =>
    output(new Uint8Array(memory(), pointer, size).slice()) ? 1 : 0;

  const console_imports = {
    read_input: suspending((pointer, size) =>
      then(host.readInput(size), (bytes) => {
        if (bytes === null) {
          return -1;
        }
        new Uint8Array(memory(), pointer, bytes.length).set(bytes);
        return bytes.length;
      })),
    write_output: write(host.writeOutput),
    write_error: write(host.writeError),
    next_key_press: suspending((pointer) =>
      then(host.nextKeyPress(), (key) => {
        if (key === null) {
          return 0;
        }
        words().set([key.character, key.virtualKey, key.controlKeyState], pointer / 4);
        return 1;
      })),
  };

  const wasi = {
    proc_exit: (status) => {
      throw new Exit(status);
    },
    // The C library's own writes (the message of a failed check) go where the streams go.
    fd_write: (fd, vectors, count, written) => {
      const output = { 1: host.writeOutput, 2: host.writeError }[fd];
      if (!output) {
        return bad_descriptor;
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
    fd_seek: () => not_seekable,
  };
  const imports = { ...host.imports, figures_demo: console_imports, wasi_snapshot_preview1: {} };
  for (const { module: name, name: call } of WebAssembly.Module.imports(module)) {
    if (name === 'wasi_snapshot_preview1') {
      imports[name][call] = wasi[call] ?? (() => no_such_call);
    }
  }

  instance = await WebAssembly.instantiate(module, imports);
  stack = instance.exports.suspended_stack();
  try {
    instance.exports._start();
    while (pending) {
      instance.exports.asyncify_stop_unwind();
      const waited = pending;
      pending = null;
      answer = await waited;
      rewinding = true;
      instance.exports.asyncify_start_rewind(stack);
      instance.exports._start();
    }
    return 0; // the entry returned without an exit status of its own
  } catch (error) {
    if (error instanceof Exit) {
      return error.status;
    }
    throw error;
  }
}
