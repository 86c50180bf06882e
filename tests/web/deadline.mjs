// Every browser test file ends, passed or failed, within its deadline: a wait
// that never ends or a browser left open would otherwise keep the file's
// process, and with it the whole run, waiting for ever. Whatever a test left
// open is closed once the file's tests are over.
import { after } from 'node:test';
import { basename } from 'node:path';
import { DEADLINES, closeAll, pending, within } from './engines.mjs';
import { serversOpen, stopAllServers } from './server.mjs';

// Ten minutes: the longest file takes about two on a quiet machine.
export const FILE_DEADLINE_MS = Number(process.env.ESTRAZIA_FILE_DEADLINE_S || 600) * 1000;

const closeEverything = () => Promise.all([closeAll(), stopAllServers()]);
after(() => closeEverything());

const file = basename(process.argv[1] ?? 'this test file');
// Unreferenced, it never keeps the process alive itself; it fires only if something else does.
setTimeout(async () => {
    const { waits, open } = pending();
    console.error(`${file} passed its deadline of ${FILE_DEADLINE_MS / 1000} s; `
        + `still waiting for: ${waits.join('; ') || 'nothing the tests named'}; `
        + `still open: ${[...open, ...serversOpen()].join('; ') || 'nothing the tests opened'}`);
    await within(DEADLINES.close, 'the engines and servers to close', closeEverything()).catch(() => {});
    process.exit(1);
}, FILE_DEADLINE_MS).unref();
