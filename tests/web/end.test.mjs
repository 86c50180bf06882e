// END: the page says the program has ended, and starts it again on request.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { DROP_DOWN, INFO, MAIN, MAIN_TITLE, button, checkDraws, start, waitForDrawsEnd } from './browser.mjs';

let site;
before(async () => { site = await start(); });
after(() => site?.close());

test('END shows the ended notice; "Avvia di nuovo" starts the program again, and it draws', { timeout: 90000 },
    async () => {
        const program = await site.open();
        try {
            const { page } = program;
            await page.click(button('END'));
            const ended = page.locator('section.ended');
            await ended.waitFor();
            assert.match(await ended.locator('h1, h2').first().textContent(), /Estrazia è terminato/);
            assert.equal(await page.locator('#desktop > section.window').count(), 0, 'windows open');
            const again = ended.locator('button.again');
            assert.equal(await again.textContent(), 'Avvia di nuovo');
            assert.deepEqual(await program.traces(), ['Button Button2 was pressed']);

            // A new document: the mark left on the old one is gone.
            await page.evaluate(() => { window.__beforeAgain = true; });
            await again.click();
            await page.waitForFunction(() => window.__beforeAgain === undefined && document.readyState === 'complete');
            await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
            assert.equal(await page.locator('section.ended').count(), 0, 'the program ended');
            assert.equal(await page.locator('#desktop > section.window').count(), 1, 'windows open');
            assert.equal(await page.locator(`${MAIN} .titlebar .title`).textContent(), MAIN_TITLE);
            assert.deepEqual(await page.locator(`${MAIN} .client .label`).allTextContents(),
                ['E S T R A Z I A', '0', '0', '0', '0', '0']);

            await page.click(button('START'));
            checkDraws(assert, await waitForDrawsEnd(page, 5), 5);
            // The record is the new page's own.
            assert.deepEqual(await program.traces(), ['Button Button1 was pressed']);
        } finally {
            await program.close();
        }
    });

test('Escape never ends the program: in the main window it does nothing, in HELP it closes HELP', { timeout: 90000 },
    async () => {
        const program = await site.open();
        try {
            const { page } = program;
            await page.click(button('START'));
            checkDraws(assert, await waitForDrawsEnd(page, 5), 5);
            const numbers = await page.locator(`${MAIN} .client .label`).allTextContents();
            const stillRunning = async (after) => {
                // A close request would end the program within a task or two; give it far longer.
                await page.waitForTimeout(300);
                assert.equal(await page.locator('section.ended').count(), 0, `the program ended after ${after}`);
                assert.deepEqual(await page.locator(`${MAIN} .client .label`).allTextContents(), numbers, after);
            };
            // Wherever the focus stands in the main window, and with no focus at all.
            for (const target of [DROP_DOWN, button('START'), button('END'), `${MAIN} .titlebar button.close`]) {
                await page.focus(target);
                await page.keyboard.press('Escape');
                await stillRunning(`Escape on ${target}`);
            }
            await page.evaluate(() => document.activeElement.blur());
            await page.keyboard.press('Escape');
            await stillRunning('Escape with nothing focused');

            await page.click(button('HELP'));
            await page.locator(INFO).waitFor();
            await page.keyboard.press('Escape');
            await page.locator(INFO).waitFor({ state: 'detached' });
            assert.equal(await page.evaluate(() => document.activeElement.textContent), 'HELP', 'the focus did not come back');
            // A second Escape, meant for the sheet already gone, lands in the main window.
            await page.keyboard.press('Escape');
            await stillRunning('a stray Escape after HELP closed');
            assert.deepEqual(await program.traces(), ['Button Button1 was pressed', 'Button Button3 was pressed']);
        } finally {
            await program.close();
        }
    });
