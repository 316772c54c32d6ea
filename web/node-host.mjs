// The host of the program's module under Node: standard input, output and error as the native
// program has them, and the key wait on the controlling terminal; without one the wait returns
// at once, as the native program's does.
import { spawnSync } from 'node:child_process';
import { closeSync, constants, openSync, readFileSync, readSync, writeSync } from 'node:fs';
import process from 'node:process';
import { setTimeout as pause } from 'node:timers/promises';
import { runModule } from './module.mjs';

// Node has no poll for a descriptor that its own code reads or writes: one that is not ready is
// tried again after this long, the thread sleeping meanwhile (the streams) or Node's event loop
// running (the key wait).
const notReadyWaitMilliseconds = 5;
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
      sleep(notReadyWaitMilliseconds);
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
      sleep(notReadyWaitMilliseconds);
    }
  }
}

// The mode of the Linux key wait, as stty sets it: no line input, echo or signal keys, no flow
// control, and none of the input translations that would drop or change a key's bytes.
const keyMode = [
  '-icanon',
  '-echo',
  '-echonl',
  '-isig',
  '-iexten',
  '-ixon',
  '-igncr',
  '-icrnl',
  '-inlcr',
  '-istrip',
  '-parmrk',
  'min',
  '1',
  'time',
  '0',
];

// stty on the controlling terminal, which it takes as its standard input: a descriptor of its
// own, since the child's end of it is made blocking. Null when the terminal is gone (hung up).
function stty(...args) {
  let terminal;
  try {
    terminal = openSync('/dev/tty', 'r');
  } catch {
    return null;
  }
  try {
    return spawnSync('stty', args, { stdio: [terminal, 'pipe', 'ignore'], encoding: 'latin1' });
  } finally {
    closeSync(terminal);
  }
}

// The signals whose default action ends the process and that Node lets a script catch: not
// SIGKILL and SIGSTOP, nor SIGUSR1 (Node's inspector), SIGPIPE and SIGXFSZ (which Node ignores),
// the real-time ones (which it does not know) or the faults, on which Node and WebAssembly's
// bounds checks keep handlers of their own.
const endingSignals = [
  'SIGHUP',
  'SIGINT',
  'SIGQUIT',
  'SIGTERM',
  'SIGALRM',
  'SIGUSR2',
  'SIGVTALRM',
  'SIGPROF',
  'SIGXCPU',
  'SIGIO',
  'SIGPWR',
  'SIGSYS',
  'SIGSTKFLT',
];

// The controlling terminal for the key wait: its mode set and restored by stty, and its bytes
// read one at a time, so that those after the key are left for the shell. The wait's own open
// file description does not block, so that no read of it is left behind when the wait ends after
// a pause (a blocked read would hold Node's exit). A signal that ends the process during the wait
// gives the terminal its mode back first, as the Linux build's wait does: Node restores only the
// terminal of its standard streams, and only for SIGINT and SIGTERM.
function controllingTerminal() {
  let fd = -1;
  let savedMode = null;
  const byte = new Uint8Array(1);
  const paused = new Uint8Array(0);
  const close = () => {
    for (const name of endingSignals) {
      process.removeListener(name, closeAndEnd);
    }
    if (savedMode !== null) {
      stty(savedMode);
      savedMode = null;
    }
    if (fd >= 0) {
      closeSync(fd);
      fd = -1;
    }
  };
  const closeAndEnd = (signal) => {
    close();
    process.kill(process.pid, signal); // with no listener left, its default action ends Node
  };
  return {
    open() {
      try {
        fd = openSync('/dev/tty', constants.O_RDONLY | constants.O_NONBLOCK);
      } catch {
        return null; // no controlling terminal
      }
      const saved = stty('-g');
      const settings = stty('-a');
      if (saved?.status !== 0 || settings?.status !== 0) {
        return null;
      }
      // Listened for before the mode changes: a signal from here on gives back the mode just read.
      savedMode = saved.stdout.trim();
      for (const name of endingSignals) {
        process.on(name, closeAndEnd);
      }
      if (stty(...keyMode)?.status !== 0) {
        return null;
      }
      return /(^|\s)iutf8(\s|$)/.test(settings.stdout) ? 'utf8' : 'singleByte';
    },
    close,
    // Tried again after a short pause while nothing has come: Node's event loop runs meanwhile,
    // and with it the signals' listeners.
    async read(milliseconds) {
      const deadline = milliseconds < 0 ? Infinity : performance.now() + milliseconds;
      for (;;) {
        try {
          if (readSync(fd, byte, 0, 1, null) === 1) {
            return byte;
          }
          break; // the terminal hung up
        } catch (error) {
          if (error.code !== 'EAGAIN' && error.code !== 'EINTR') {
            break;
          }
        }
        const left = deadline - performance.now();
        if (left <= 0) {
          return paused;
        }
        await pause(Math.min(left, notReadyWaitMilliseconds));
      }
      // The hang-up's SIGHUP, which the kernel sends right after the end of input, is handed to
      // its listener first: the process ends by it, not by an exit on a terminal that is gone
      // (Node aborts when it cannot give its standard streams their mode back).
      await pause(notReadyWaitMilliseconds);
      return null;
    },
  };
}

// adapt(host) may wrap the host, as the trace does (trace.mjs).
export async function runOnNode(wasmUrl, adapt = (host) => host) {
  const module = await WebAssembly.compile(readFileSync(wasmUrl));
  const status = await runModule(
    module,
    adapt({
      readInput,
      writeOutput: (bytes) => writeAll(1, bytes),
      writeError: (bytes) => writeAll(2, bytes),
      terminal: controllingTerminal(),
    }),
  );
  process.exit(status);
}
