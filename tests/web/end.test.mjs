// END: the page says the program has ended, and starts it again on request.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { MAIN, MAIN_TITLE, button, checkDraws, start, waitForDrawsEnd } from './browser.mjs';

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

            await Promise.all([page.waitForEvent('load'), again.click()]);
            await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
            assert.equal(await page.locator('section.ended').count(), 0, 'the program ended');
            assert.equal(await page.locator('#desktop > section.window').count(), 1, 'windows open');
            assert.equal(await page.locator(`${MAIN} .titlebar .title`).textContent(), MAIN_TITLE);
            assert.deepEqual(await page.locator(`${MAIN} .client .label`).allTextContents(),
                ['E S T R A Z I A', '0', '0', '0', '0', '0']);

            await page.click(button('START'));
            checkDraws(assert, await waitForDrawsEnd(page, 5), 5);
            assert.deepEqual(await program.traces(), ['Button Button2 was pressed', 'Button Button1 was pressed']);
        } finally {
            await program.close();
        }
    });
