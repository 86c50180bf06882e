// Input made during a draw waits for it, and is then taken in the order made.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { DROP_DOWN, MAIN, MAIN_TITLE, button, checkDraws, numberChanges, pageNow, start, timeline } from './browser.mjs';

let site;
before(async () => { site = await start(); });
after(() => site?.close());

test('a choice, HELP, a close request and END made during a draw are taken after it, in order',
    { timeout: 180000 }, async () => {
        const program = await site.open();
        try {
            const { page } = program;
            await page.click(button('START'));
            await page.waitForFunction(() => window.__timeline.some((entry) => entry.kind === 'label'));

            await page.selectOption(DROP_DOWN, { label: '15 Cicli' });
            // The list shows the choice at once, whatever the program is doing.
            assert.equal(await page.locator(DROP_DOWN).evaluate((select) => select.value), '15 Cicli');
            await page.click(button('HELP'));
            await page.click(`${MAIN} .titlebar button.close`);
            await page.click(button('END'));
            const inputsMade = await pageNow(page);

            await page.locator('#desktop section.ended').waitFor({ timeout: 150000 });
            const changes = await numberChanges(page);
            assert.ok(changes[changes.length - 1].t > inputsMade, 'the draw was over before the input was made');
            // The draw under way kept its 5 cycles, and its beat once the input was made.
            checkDraws(assert, changes, 5, { drivenUntil: inputsMade });

            const events = await timeline(page);
            const lastChange = events.findLastIndex((entry) => entry.kind === 'label');
            assert.ok(events.slice(0, lastChange).every((entry) => entry.kind === 'label' || entry.t < changes[0].t),
                'something was acted on while the numbers were still changing');
            const order = events.filter((entry) => entry.kind !== 'label')
                .map((entry) => `${entry.kind} ${entry.title ?? entry.text ?? ''}`.trim());
            assert.deepEqual(order, [
                `window-added ${MAIN_TITLE}`,
                'trace Button Button1 was pressed',
                'trace ComboBox Combo1 selected Nr. 2',
                'trace Selected Text = 15 Cicli',
                'trace Button Button3 was pressed',
                'window-added Help',
                'window-removed Help',
                'trace Button Button2 was pressed',
                `window-removed ${MAIN_TITLE}`,
                'ended',
            ]);
            assert.deepEqual(await program.traces(), [
                'Button Button1 was pressed', 'ComboBox Combo1 selected Nr. 2', 'Selected Text = 15 Cicli',
                'Button Button3 was pressed', 'Button Button2 was pressed',
            ]);
        } finally {
            await program.close();
        }
    });
