// An idle page runs nothing: the program waits suspended, with no timer or poll.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { button, start, waitForDrawsEnd } from './browser.mjs';
import { devtoolsOnly } from './engines.mjs';

const IDLE_MS = 5000;
const TASK_LIMIT_MS = 25;
const SCRIPT_LIMIT_MS = 3;

// Installed before the page's scripts: every timer, frame or task the page's
// own scripts ask for, and every one of those that runs, with the page's clock.
// Any engine can show this; calls from a driver's own scripts are not counted.
function schedulingWatch() {
    const seen = [];
    window.__scheduled = seen;
    const fromPage = new RegExp(`${location.origin.replace(/[.]/g, '\\.')}/(?!__test__/)`);
    const watch = (owner, name) => {
        const original = owner[name];
        if (typeof original !== 'function') return;
        owner[name] = function (first, ...rest) {
            if (!fromPage.test(new Error().stack)) return original.call(this, first, ...rest);
            seen.push({ what: name, t: performance.now() });
            const callback = typeof first !== 'function' ? first : function (...args) {
                seen.push({ what: `${name} ran`, t: performance.now() });
                return first.apply(this, args);
            };
            return original.call(this, callback, ...rest);
        };
    };
    for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback']) watch(window, name);
    watch(MessagePort.prototype, 'postMessage');
}

let site;
before(async () => { site = await start(undefined, { inject: [schedulingWatch] }); });
after(() => site?.close());

// Main-thread task and script time the page spent over IDLE_MS of idleness.
async function idleCost(page) {
    const cdp = await page.cdp();
    await cdp.send('Performance.enable');
    const sample = async () => Object.fromEntries(
        (await cdp.send('Performance.getMetrics')).metrics.map(({ name, value }) => [name, value]));
    const before = await sample();
    await new Promise((wait) => setTimeout(wait, IDLE_MS));
    const after = await sample();
    await cdp.detach();
    return {
        task: (after.TaskDuration - before.TaskDuration) * 1000,
        script: (after.ScriptDuration - before.ScriptDuration) * 1000,
    };
}

const STATES = [
    { when: 'after loading', prepare: async () => {} },
    {
        when: 'after a draw',
        prepare: async (page) => {
            await page.click(button('START'));
            await waitForDrawsEnd(page, 5);
        },
    },
];

// In every engine: nothing is scheduled, and nothing scheduled earlier runs, while the page waits.
for (const { when, prepare } of STATES) {
    test(`an idle page asks for no timer, frame or task ${when}`, { timeout: 90000 }, async () => {
        const program = await site.open();
        try {
            await prepare(program.page);
            await program.page.waitForTimeout(1000);
            const from = await program.page.evaluate(() => performance.now());
            await new Promise((wait) => setTimeout(wait, IDLE_MS));
            const all = await program.page.evaluate(() => window.__scheduled.slice());
            const scheduled = all.filter((entry) => entry.t >= from).map((entry) => entry.what);
            assert.deepEqual(scheduled, [], `over ${IDLE_MS} ms idle the page scheduled or ran: ${scheduled.join(', ')}`);
            // The watch sees the page's own calls: a draw's pauses sleep on timers.
            if (when === 'after a draw') assert.ok(all.some((entry) => entry.what === 'setTimeout ran'), 'no pause timer seen');
        } finally {
            await program.close();
        }
    });
}

for (const { when, prepare } of STATES) {
    test(`an idle page uses no processor time ${when}`, {
        timeout: 90000, ...devtoolsOnly('the main thread\'s task and script time'),
    }, async (t) => {
        const program = await site.open();
        try {
            await prepare(program.page);
            // Let loading or the draw's last painting settle first.
            await program.page.waitForTimeout(1000);
            const { task, script } = await idleCost(program.page);
            t.diagnostic(`over ${IDLE_MS} ms idle: TaskDuration +${task.toFixed(2)} ms, ScriptDuration +${script.toFixed(2)} ms`);
            assert.ok(task < TASK_LIMIT_MS, `tasks took ${task.toFixed(2)} ms of ${IDLE_MS} ms idle`);
            assert.ok(script < SCRIPT_LIMIT_MS, `script took ${script.toFixed(2)} ms of ${IDLE_MS} ms idle`);
        } finally {
            await program.close();
        }
    });
}
