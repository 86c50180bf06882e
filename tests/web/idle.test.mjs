// An idle page runs nothing: the program waits suspended, with no timer or poll.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { button, start, waitForDrawsEnd } from './browser.mjs';
import { devtoolsOnly } from './engines.mjs';

const IDLE_MS = 5000;
const TASK_LIMIT_MS = 25;
const SCRIPT_LIMIT_MS = 3;

let site;
before(async () => { site = await start(); });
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

for (const { when, prepare } of [
    { when: 'after loading', prepare: async () => {} },
    {
        when: 'after a draw',
        prepare: async (page) => {
            await page.click(button('START'));
            await waitForDrawsEnd(page, 5);
        },
    },
]) {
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
