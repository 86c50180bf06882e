// A browser with no WebAssembly at all (an iPhone in Lockdown Mode, some
// company browsers): the page runs the same program built to plain
// JavaScript. What differs there is covered: what loads, a draw on its beat
// with the screen reader's sentence, an information window and Dona, and the
// program offline after one visit. The rest of the suite holds for both builds.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import {
    DONATION_TEST_ADDRESS, DONATION_TEST_SITE, INFO, MAIN, WITHOUT_WEBASSEMBLY, button, checkDraws, openProgram,
    programFiles, serveRecorded, start, traces, waitForDrawsEnd,
} from './browser.mjs';
import { serveDonationPage } from './server.mjs';
import {
    copySite, draw, errorRecorder, openBrowser, serveFolder, temporaryFolder, waitForProgram, waitForWorker,
} from './webapp.mjs';

let site;
before(async () => { site = await start(undefined, { inject: [WITHOUT_WEBASSEMBLY] }); });
after(() => site?.close());

test('without WebAssembly the JavaScript build runs: a draw on its beat, then the five numbers said once', async () => {
    const program = await site.open();
    try {
        const { page } = program;
        assert.equal(await page.evaluate(() => typeof WebAssembly.validate), 'undefined', 'a real WebAssembly in the page');
        assert.deepEqual(await programFiles(page), ['/estrazia-js.js']);
        await page.evaluate(() => {
            window.__said = [];
            new MutationObserver(() => window.__said.push(document.getElementById('announcer').textContent))
                .observe(document.getElementById('announcer'), { subtree: true, childList: true, characterData: true });
        });
        await page.click(button('START'));
        const changes = await waitForDrawsEnd(page, 5);
        checkDraws(assert, changes, 5);
        const shown = await page.locator(`${MAIN} div.label`).allTextContents();
        assert.deepEqual(await page.evaluate(() => window.__said), [`Numeri estratti: ${shown.slice(1).join(', ')}`]);
        assert.deepEqual(await program.errors(), []);
    } finally {
        await program.close();
    }
});

test('without WebAssembly HELP opens and closes, and Dona opens the donation address', async () => {
    const donation = await serveDonationPage(DONATION_TEST_ADDRESS);
    const donationSite = await serveRecorded(DONATION_TEST_SITE, { inject: [WITHOUT_WEBASSEMBLY] });
    let program;
    try {
        program = await openProgram(site.engine, donationSite.url);
        const { page } = program;
        await page.click(button('HELP'));
        await page.locator(INFO).waitFor();
        assert.match(await page.locator(`${INFO} .text-area`).evaluate((area) => area.value), /Buona Fortuna\./);
        await page.click(`${INFO} .titlebar button.close`);
        await page.locator(INFO).waitFor({ state: 'detached' });

        await page.click(button('DONAZIONI'));
        await page.locator(INFO).waitFor();
        const popup = await page.popup(() => page.click(`${INFO} .client button.button:text-is("Dona")`));
        assert.equal(await popup.url(), DONATION_TEST_ADDRESS);
        await popup.close();
        await page.locator(INFO).waitFor({ state: 'detached' });
        // HELP and DONAZIONI say the same line; then Dona's.
        assert.deepEqual(await traces(page), ['Button Button3 was pressed', 'Button Button3 was pressed', 'Button Button1 was pressed']);
        assert.deepEqual(await program.errors(), []);
    } finally {
        await program?.close();
        await donationSite.stop();
        await donation.stop();
    }
});

test('without WebAssembly, after one visit the program opens and draws with the network gone', async () => {
    const folder = await temporaryFolder('site-plain');
    await copySite(folder);
    const server = await serveFolder(folder, { inject: [errorRecorder, WITHOUT_WEBASSEMBLY] });
    let browser;
    try {
        browser = await openBrowser();
        const { page } = browser;
        await page.goto(server.url);
        await waitForProgram(page);
        await waitForWorker(page);
        // The test's own scripts, one of which takes WebAssembly away, are kept beside the site's files.
        await page.evaluate(async () => {
            const [name] = await caches.keys();
            await (await caches.open(name)).addAll(['/__test__/init-0.js', '/__test__/init-1.js']);
        });
        await server.stop();
        await page.reload();
        await waitForProgram(page);
        assert.equal(await page.evaluate(() => typeof WebAssembly.validate), 'undefined', 'a real WebAssembly in the page');
        assert.deepEqual(await programFiles(page), ['/estrazia-js.js']);
        const settled = await draw(page);
        assert.equal(settled.texts.length, 6);
        for (const number of settled.texts.slice(1)) assert.match(number, /^\d+$/);
        assert.deepEqual(await browser.errors(), []);
    } finally {
        await browser?.close();
        await server.stop();
        await rm(folder, { recursive: true, force: true });
    }
});
