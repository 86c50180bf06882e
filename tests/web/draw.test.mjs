// START as the page shows it: each column's changes counted and timed in the
// page as they happened, at 5 cycles and at 25 cycles.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
    DROP_DOWN, MAIN, NUMBER_XS, button, checkDraws, start, waitForDrawsEnd, waitForTrace,
} from './browser.mjs';

let site;
before(async () => { site = await start(); });
after(() => site?.close());

for (const { cycles, entry, choice } of [
    { cycles: 5, entry: '5 Cicli', choice: [] },
    { cycles: 25, entry: '25 Cicli', choice: ['ComboBox Combo1 selected Nr. 4', 'Selected Text = 25 Cicli'] },
]) {
    test(`START at ${entry}: ${cycles} changes per column, column after column, on the beat`,
        { timeout: 20 * cycles * 1000 }, async (t) => {
            const program = await site.open();
            try {
                const { page } = program;
                if (choice.length) {
                    await page.selectOption(DROP_DOWN, { label: entry });
                    await waitForTrace(page, choice[1]);
                }
                await page.click(button('START'));
                const changes = await waitForDrawsEnd(page, cycles);
                const { draws, beats, finals } = checkDraws(assert, changes, cycles);
                assert.deepEqual(await program.traces(), [...choice, 'Button Button1 was pressed']);
                const shown = await Promise.all(NUMBER_XS.map((x) =>
                    page.locator(`${MAIN} .label[data-rect="${x} 90 100 50"]`).textContent()));
                assert.deepEqual(shown, finals);
                t.diagnostic(`${draws.length} draw(s); median beats ${beats.map((beat) => beat.toFixed(1)).join(', ')} ms`);
                assert.deepEqual(await program.errors(), []);
            } finally {
                await program.close();
            }
        });
}
