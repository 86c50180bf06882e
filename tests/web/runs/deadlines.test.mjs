// A failing browser test fails, it never hangs: with an engine that refuses to
// open a page (a stand-in switched on by ESTRAZIA_ENGINE_FAULT), every test
// file closes what it opened and ends, a file or an engine's run that stalls
// is stopped at its deadline with a message naming what it waited for, and the
// run goes on to the next engine. A browser that crashes as it starts ends its file at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';

const ROOT = fileURLToPath(new URL('../../..', import.meta.url));
// The engines whose stand-in faults include a crash at launch, as many of them as
// ESTRAZIA_ENGINES names (both when it is not set); every case runs in each, in this order.
const FAULTY = ['chromium', 'firefox'];
const ASKED = (process.env.ESTRAZIA_ENGINES || FAULTY.join(' ')).split(/\s+/).filter(Boolean);
const ENGINES = FAULTY.filter((engine) => ASKED.includes(engine));
// Each engine's pattern, in the order the engines run.
const inTurn = (pattern) => new RegExp(ENGINES.map(pattern).join('[\\s\\S]*'));

async function runEngines(files, env) {
    const started = Date.now();
    // A run of its own, not one nested in this file's: node's test runner marks its files' processes.
    const { NODE_TEST_CONTEXT, ...outside } = process.env;
    const child = spawn('scripts/test-web-engines.sh', files.map((name) => `tests/web/${name}`), {
        cwd: ROOT, env: { ...outside, ESTRAZIA_ENGINES: ENGINES.join(' '), ...env }, stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => { output += chunk; });
    child.stderr.on('data', (chunk) => { output += chunk; });
    const [status] = await once(child, 'exit');
    return { status, output, seconds: (Date.now() - started) / 1000 };
}

const CASES = [
    {
        name: 'a refused open() fails every test at once, and each file ends without a deadline',
        files: ['info-windows.test.mjs', 'install.test.mjs'],
        env: { ESTRAZIA_ENGINE_FAULT: 'open', ESTRAZIA_ENGINE_DEADLINE_S: '240' },
        expect: [/the engine refused to open a page/],
        never: [/passed (its|their) deadline/],
        within: 240 * ENGINES.length,
    },
    {
        name: 'an open() that never answers stops the test file at its deadline, naming the wait',
        files: ['end.test.mjs'],
        env: { ESTRAZIA_ENGINE_FAULT: 'open-stall', ESTRAZIA_FILE_DEADLINE_S: '20', ESTRAZIA_ENGINE_DEADLINE_S: '240' },
        expect: ENGINES.map((engine) =>
            new RegExp(`end\\.test\\.mjs passed its deadline of 20 s; still waiting for: ${engine} to open a page`)),
        never: [/passed their deadline/],
        within: ENGINES.length * (20 + 60),
    },
    {
        name: 'a browser that crashes as it starts fails the file at once, leaving nothing behind to keep it waiting;'
            + ' Firefox is started once more, saying so, and fails when it crashes again',
        files: ['end.test.mjs'],
        env: { ESTRAZIA_ENGINE_FAULT: 'launch-crash', ESTRAZIA_ENGINE_DEADLINE_S: '240' },
        expect: [inTurn((engine) => `in ${engine}[\\s\\S]*Failed to launch the browser`),
            ...(ENGINES.includes('firefox') ? [/firefox was ended by a signal as it started, before it loaded any page; starting it once more/] : [])],
        never: [/passed (its|their) deadline/, /chromium was ended by a signal/],
        within: ENGINES.length * 60,
    },
    {
        name: "a stalled engine's run is stopped at its deadline",
        files: ['end.test.mjs'],
        env: { ESTRAZIA_ENGINE_FAULT: 'open-stall', ESTRAZIA_ENGINE_DEADLINE_S: '20' },
        expect: ENGINES.map((engine) => new RegExp(`browser tests in ${engine} passed their deadline of 20 s`)),
        never: [],
        within: ENGINES.length * (20 + 30 + 15),
    },
];

for (const { name, files, env, expect, never, within } of CASES) {
    const skip = ENGINES.length === 0 && `ESTRAZIA_ENGINES (${ASKED.join(' ')}) names neither ${FAULTY.join(' nor ')}`;
    test(name, skip ? { skip } : { timeout: 2 * within * 1000 }, async (t) => {
        const { status, output, seconds } = await runEngines(files, env);
        t.diagnostic(`ended after ${seconds.toFixed(0)} s with status ${status}`);
        assert.equal(status, 1, output);
        // Every engine ran, each after the one before it failed.
        assert.match(output, inTurn((engine) => `== browser tests in ${engine}`));
        assert.match(output, new RegExp(`browser tests failed in: ${ENGINES.join(' ')}\\n`));
        for (const pattern of expect) assert.match(output, pattern);
        for (const pattern of never) assert.doesNotMatch(output, pattern);
        assert.ok(seconds < within, `the run took ${seconds.toFixed(0)} s, more than ${within} s`);
    });
}
