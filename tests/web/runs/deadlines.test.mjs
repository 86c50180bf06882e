// A failing browser test fails, it never hangs: with an engine that refuses to
// open a page (a stand-in switched on by ESTRAZIA_ENGINE_FAULT), every test
// file closes what it opened and ends, a file or an engine's run that stalls
// is stopped at its deadline with a message naming what it waited for, and the
// run goes on to the next engine. A browser that crashes as it starts ends its file at once,
// save Firefox's first such crash in a run, which is started once more and shown; a second fails the run.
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

async function runEngines(engines, files, env) {
    const started = Date.now();
    // A run of its own, not one nested in this file's: node's test runner marks its files' processes.
    const { NODE_TEST_CONTEXT, ...outside } = process.env;
    const child = spawn('scripts/test-web-engines.sh', files.map((name) => `tests/web/${name}`), {
        cwd: ROOT, env: { ...outside, ESTRAZIA_ENGINES: engines.join(' '), ...env }, stdio: ['ignore', 'pipe', 'pipe'],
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
            + ' Firefox is started once more, saying so, and fails the run when it crashes again',
        files: ['end.test.mjs'],
        env: { ESTRAZIA_ENGINE_FAULT: 'launch-crash', ESTRAZIA_ENGINE_DEADLINE_S: '240' },
        expect: [inTurn((engine) => `in ${engine}[\\s\\S]*Failed to launch the browser`),
            ...(ENGINES.includes('firefox') ? [
                /firefox was ended by SIGSEGV as it started, before it loaded any page \(crash 1 at launch in this run, in end\.test\.mjs;/,
                /firefox: starting it once more, this run's one retry/,
                /crash 2 at launch in this run, in end\.test\.mjs, at its retry;[\s\S]*Not started again/,
                /Firefox crashed as it started, in this run: 2 time/] : [])],
        never: [/passed (its|their) deadline/, /chromium was ended by/],
        within: ENGINES.length * 60,
    },
    {
        name: "Firefox crashing at the run's first launch only is started once more, the crash is shown, and the run passes",
        engines: ['firefox'],
        files: ['end.test.mjs', 'info-windows.test.mjs'],
        env: { ESTRAZIA_ENGINE_FAULT: 'launch-crash=1', ESTRAZIA_ENGINE_DEADLINE_S: '300' },
        status: 0,
        expect: [/Firefox crashed as it started, in this run: 1 time\(s\)[^\n]*\n {2}firefox was ended by SIGSEGV as it started[^\n]*crash 1 at launch in this run/],
        never: [/crash 2 at launch/, /passed (its|their) deadline/],
        within: 300,
    },
    {
        name: 'Firefox crashing at two launches of a run fails the run, the second not started again',
        engines: ['firefox'],
        files: ['end.test.mjs', 'info-windows.test.mjs'],
        env: { ESTRAZIA_ENGINE_FAULT: 'launch-crash=2', ESTRAZIA_ENGINE_DEADLINE_S: '300' },
        expect: [/crash 1 at launch in this run, in [\w-]+\.test\.mjs;/,
            /crash 2 at launch in this run, in [\w-]+\.test\.mjs;[\s\S]*Not started again/,
            /the run fails: Firefox crashed as it started 2 times in it/],
        never: [/at its retry/, /passed (its|their) deadline/],
        within: 300,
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

for (const { name, engines: only = FAULTY, files, env, status: expected = 1, expect, never, within } of CASES) {
    const engines = ENGINES.filter((engine) => only.includes(engine));
    const skip = engines.length === 0 && `ESTRAZIA_ENGINES (${ASKED.join(' ')}) names none of ${only.join(', ')}`;
    test(name, skip ? { skip } : { timeout: 2 * within * 1000 }, async (t) => {
        const { status, output, seconds } = await runEngines(engines, files, env);
        t.diagnostic(`ended after ${seconds.toFixed(0)} s with status ${status}`);
        const crashes = output.split('\n').filter((text) => /as it started|once more|Not started again/.test(text));
        for (const line of new Set(crashes.map((text) => text.trim()))) t.diagnostic(line.slice(0, 600));
        assert.equal(status, expected, output);
        // Every engine ran, each after the one before it.
        const order = engines.map((engine) => `== browser tests in ${engine}`).join('[\\s\\S]*');
        assert.match(output, new RegExp(order));
        if (expected !== 0) assert.match(output, new RegExp(`browser tests failed in: ${engines.join(' ')}\\n`));
        for (const pattern of expect) assert.match(output, pattern);
        for (const pattern of never) assert.doesNotMatch(output, pattern);
        assert.ok(seconds < within, `the run took ${seconds.toFixed(0)} s, more than ${within} s`);
    });
}
