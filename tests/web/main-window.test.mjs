// The main window as a desktop-sized page shows it, and the drop-down's rule
// that only a different entry is a choice.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
    CYCLE_ENTRIES, DROP_DOWN, MAIN, MAIN_TITLE, assertNear, frameBox, gadgets, start, waitForTrace,
} from './browser.mjs';

let site;
before(async () => { site = await start(); });
after(() => site?.close());

test('main window at 1280×800: titles, gadgets at their rectangles, fonts', async () => {
    const program = await site.open({ width: 1280, height: 800 });
    try {
        const { page } = program;
        // The document's title is whitespace-trimmed by the page's own rules.
        assert.equal(await page.title(), MAIN_TITLE.trim());
        assert.equal(await page.locator(`${MAIN} .titlebar h1.title`).textContent(), MAIN_TITLE);
        assert.equal(await page.locator('#desktop > section.window').count(), 1, 'windows open');
        assertNear(assert, await frameBox(page, MAIN), [10, 5, 675, 280], 0.5, 'main frame');

        const expected = [
            { kind: 'label', text: 'E S T R A Z I A', rect: [60, 30, 540, 36] },
            ...[60, 170, 280, 390, 500].map((x) => ({ kind: 'label', text: '0', rect: [x, 90, 100, 50] })),
            { kind: 'drop-down', text: '5 Cicli', rect: [70, 180, 100, 23] },
            { kind: 'button', text: 'START', rect: [210, 180, 75, 23] },
            { kind: 'button', text: 'HELP', rect: [310, 180, 75, 23] },
            { kind: 'button', text: 'DONAZIONI', rect: [410, 180, 75, 23] },
            { kind: 'button', text: 'END', rect: [510, 180, 75, 23] },
        ];
        const shown = await gadgets(page, MAIN);
        assert.deepEqual(shown.map(({ kind, text }) => ({ kind, text })),
            expected.map(({ kind, text }) => ({ kind, text })));
        shown.forEach((gadget, at) => {
            assert.equal(gadget.dataRect, expected[at].rect.join(' '));
            assertNear(assert, gadget.box, expected[at].rect, 0.5, `${gadget.kind} "${gadget.text}"`);
        });
        for (const label of shown.filter((gadget) => gadget.kind === 'label')) {
            assert.equal(label.fontSize, '32px', `font size of "${label.text}"`);
            assert.equal(label.fontWeight, '700', `font weight of "${label.text}"`);
        }

        const select = page.locator(DROP_DOWN);
        assert.equal(await select.evaluate((element) => element.multiple), false);
        assert.deepEqual(await select.locator('option').allTextContents(), CYCLE_ENTRIES);
        assert.equal(await select.evaluate((element) => element.selectedIndex), 0);
        assert.deepEqual(await program.errors(), []);
    } finally {
        await program.close();
    }
});

test('choosing the entry already selected raises nothing', async () => {
    const program = await site.open();
    try {
        const { page } = program;
        await page.selectOption(DROP_DOWN, { label: '5 Cicli' });
        // A real choice afterwards: once its trace is out, the re-selection's would be too.
        await page.selectOption(DROP_DOWN, { label: '10 Cicli' });
        await waitForTrace(page, 'Selected Text = 10 Cicli');
        await page.selectOption(DROP_DOWN, { label: '10 Cicli' });
        await page.selectOption(DROP_DOWN, { label: '5 Cicli' });
        await waitForTrace(page, 'Selected Text = 5 Cicli');
        assert.deepEqual(await program.traces(), [
            'ComboBox Combo1 selected Nr. 1', 'Selected Text = 10 Cicli',
            'ComboBox Combo1 selected Nr. 0', 'Selected Text = 5 Cicli',
        ]);
    } finally {
        await program.close();
    }
});
