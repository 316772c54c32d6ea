// The host of the program's module under Node: standard input, output and error as the native
// program has them, and the key wait on the controlling terminal; without one the wait returns
// at once, as the native program's does.
import { openSync, readFileSync, writeSync } from 'node:fs';
import process from 'node:process';
import tty from 'node:tty';
import { runModule } from './module.mjs';

// Writes all of `bytes` to `fd`; false when a write fails. A descriptor that another process
// made non-blocking is tried again until it takes the bytes.
function writeAll(fd, bytes) {
  let done = 0;
  while (done < bytes.length) {
    try {
      done += writeSync(fd, bytes, done);
    } catch (error) {
      if (error.code !== 'EAGAIN') {
        return false;
      }
    }
  }
  return true;
}

// Standard input as the stream delivers it, handed out in pieces of the size asked for.
function inputReader() {
  let chunks = null;
  let rest = new Uint8Array(0);
  return async (size) => {
    if (rest.length === 0) {
      chunks ??= process.stdin[Symbol.asyncIterator]();
      try {
        const { value, done } = await chunks.next();
        if (done) {
          return new Uint8Array(0);
        }
        rest = value;
      } catch {
        return null;
      }
    }
    const piece = rest.subarray(0, size);
    rest = rest.subarray(piece.length);
    return piece;
  };
}

// One key on the controlling terminal, with its line input and echo off: the first bytes that
// it sends, since a terminal sends nothing for a modifier alone.
async function terminalKey() {
  let fd;
  try {
    fd = openSync('/dev/tty', 'r');
  } catch {
    return null; // no controlling terminal
  }
  process.stdin.pause();
  const terminal = new tty.ReadStream(fd);
  terminal.setRawMode(true);
  const bytes = await new Promise((resolve) => terminal.once('data', resolve));
  terminal.setRawMode(false);
  terminal.destroy();
  return { character: bytes[0], virtualKey: 0, controlKeyState: 0 };
}

// adapt(host) may wrap the host, as the trace does (trace.mjs).
export async function runOnNode(wasmUrl, adapt = (host) => host) {
  const module = await WebAssembly.compile(readFileSync(wasmUrl));
  const status = await runModule(module, adapt({
    readInput: inputReader(),
    writeOutput: (bytes) => writeAll(1, bytes),
    writeError: (bytes) => writeAll(2, bytes),
    nextKeyPress: terminalKey,
  }));
  process.exit(status); // standard input may still be open: the run is over all the same
}
