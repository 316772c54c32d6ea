// The host of the program's module under Node: standard input, output and error as the native
// program has them, and the key wait on the controlling terminal; without one the wait returns
// at once, as the native program's does.
import { spawnSync } from 'node:child_process';
import { closeSync, constants, openSync, readFileSync, readSync, writeSync } from 'node:fs';
import process from 'node:process';
import { runModule } from './module.mjs';

// Node has no poll for a descriptor that its own code reads or writes: one that is not ready is
// tried again after this long, the thread sleeping meanwhile.
const not_ready_wait_milliseconds = 5;
const sleeper = new Int32Array(new SharedArrayBuffer(4));
const sleep = (milliseconds) => Atomics.wait(sleeper, 0, 0, milliseconds);

// Writes all of `bytes` to `fd`; false when a write fails. A descriptor that another process
// made non-blocking is waited on until it takes the bytes.
function writeAll(fd, bytes) {
  let done = 0;
  while (done < bytes.length) {
    try {
      done += writeSync(fd, bytes, done);
    } catch (error) {
      if (error.code !== 'EAGAIN') {
        return false;
      }
      sleep(not_ready_wait_milliseconds);
    }
  }
  return true;
}

// Reads standard input as the descriptor delivers it: the bytes, none at the end of input, or
// null when reading failed. Read directly, not through Node's stream, which ends the input
// without a word on a descriptor that it cannot read (a folder). A descriptor that another
// process made non-blocking is waited on until it has bytes.
function readInput(size) {
  const bytes = new Uint8Array(size);
  for (;;) {
    try {
      return bytes.subarray(0, readSync(0, bytes, 0, size, null));
    } catch (error) {
      if (error.code !== 'EAGAIN' && error.code !== 'EINTR') {
        return null;
      }
      sleep(not_ready_wait_milliseconds);
    }
  }
}

// The mode of the Linux key wait, as stty sets it: no line input, echo or signal keys, no flow
// control, and none of the input translations that would drop or change a key's bytes.
const key_mode = ['-icanon', '-echo', '-echonl', '-isig', '-iexten', '-ixon', '-igncr', '-icrnl',
                  '-inlcr', '-istrip', '-parmrk', 'min', '1', 'time', '0'];

// stty on the controlling terminal, which it takes as its standard input: a descriptor of its
// own, since the child's end of it is made blocking.
function stty(...args) {
  const terminal = openSync('/dev/tty', 'r');
  try {
    return spawnSync('stty', args, { stdio: [terminal, 'pipe', 'ignore'], encoding: 'latin1' });
  } finally {
    closeSync(terminal);
  }
}

// The controlling terminal for the key wait: its mode set and restored by stty, and its bytes
// read one at a time, so that those after the key are left for the shell. The wait's own open
// file description does not block, so that no read of it is left behind when the wait ends after
// a pause (a blocked read would hold Node's exit).
function controllingTerminal() {
  let fd = -1;
  let saved_mode = null;
  const byte = new Uint8Array(1);
  const paused = new Uint8Array(0);
  return {
    open() {
      try {
        fd = openSync('/dev/tty', constants.O_RDONLY | constants.O_NONBLOCK);
      } catch {
        return null; // no controlling terminal
      }
      const saved = stty('-g');
      const settings = stty('-a');
      if (saved.status !== 0 || settings.status !== 0 || stty(...key_mode).status !== 0) {
        return null;
      }
      saved_mode = saved.stdout.trim();
      return /(^|\s)iutf8(\s|$)/.test(settings.stdout) ? 'utf8' : 'single_byte';
    },
    close() {
      if (saved_mode !== null) {
        stty(saved_mode);
      }
      if (fd >= 0) {
        closeSync(fd);
      }
    },
    read(milliseconds) {
      const deadline = milliseconds < 0 ? Infinity : performance.now() + milliseconds;
      for (;;) {
        try {
          return readSync(fd, byte, 0, 1, null) === 1 ? byte : null; // 0: the terminal hung up
        } catch (error) {
          if (error.code !== 'EAGAIN' && error.code !== 'EINTR') {
            return null;
          }
        }
        const left = deadline - performance.now();
        if (left <= 0) {
          return paused;
        }
        sleep(Math.min(left, not_ready_wait_milliseconds));
      }
    },
  };
}

// adapt(host) may wrap the host, as the trace does (trace.mjs).
export async function runOnNode(wasmUrl, adapt = (host) => host) {
  const module = await WebAssembly.compile(readFileSync(wasmUrl));
  const status = await runModule(module, adapt({
    readInput,
    writeOutput: (bytes) => writeAll(1, bytes),
    writeError: (bytes) => writeAll(2, bytes),
    terminal: controllingTerminal(),
  }));
  process.exit(status);
}
