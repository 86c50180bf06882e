// HELP and DONAZIONI: what their windows show, every way they close, that
// nothing of the main window acts while one is open, and the donation page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
    DONATION_TEST_ADDRESS, DONATION_TEST_SITE, DROP_DOWN, INFO, MAIN, MAIN_TITLE, assertNear, button, checkDraws,
    frameBox, gadgets, numberChanges, openProgram, serveRecorded, start, timeline, waitForDrawsEnd, waitForTrace,
} from './browser.mjs';
import { serveDonationPage } from './server.mjs';

const HELP_LINES = [
    ' Estrazione di numeri effettuata con algoritmo propietario',
    ' che genera numeri casuali, basandosi sul Teorema di Cochran.',
    ' Le tabelle statistiche sono elaborate sulle estrazioni avvenute',
    ' sulla sola ruota di Roma del Lotto Italiano',
    ' Buona Fortuna.',
];
const DONATION_LINES = [
    ' Se ritieni utile questo software o fai una vincita grazie ad esso,',
    ' puoi fare una donazione cliccando sul pulsante sottostante.',
    ' Grazie.',
];
const WINDOWS = [
    { opener: 'HELP', lines: HELP_LINES, gadgets: [{ kind: 'text-area', rect: [22, 22, 550, 231] }] },
    {
        opener: 'DONAZIONI',
        lines: DONATION_LINES,
        gadgets: [{ kind: 'text-area', rect: [22, 22, 550, 131] }, { kind: 'button', rect: [250, 200, 100, 46] }],
    },
];

let site;
before(async () => { site = await start(); });
after(() => site?.close());

async function openInfo(program, opener) {
    await program.page.click(button(opener));
    await program.page.locator(INFO).waitFor();
}

async function endsOnEnd(program) {
    await program.page.click(button('END'));
    await program.page.locator('#desktop section.ended').waitFor();
    assert.match(await program.page.locator('section.ended').textContent(), /Estrazia è terminato/);
}

for (const { opener, lines, gadgets: expected } of WINDOWS) {
    test(`${opener} opens "Help" with its lines, at its frame, in 16 px bold`, async () => {
        const program = await site.open();
        try {
            const { page } = program;
            await openInfo(program, opener);
            assert.equal(await page.locator('#desktop > section.window').count(), 2, 'windows open');
            assert.equal(await page.locator(`${INFO} .titlebar h2.title`).textContent(), 'Help');
            assertNear(assert, await frameBox(page, INFO), [100, 100, 600, 310], 0.5, 'info frame');
            const shown = await gadgets(page, INFO);
            assert.deepEqual(shown.map((gadget) => gadget.kind), expected.map((gadget) => gadget.kind));
            shown.forEach((gadget, at) => assertNear(assert, gadget.box, expected[at].rect, 0.5, gadget.kind));
            assert.equal(shown[0].text, lines.join('\n') + '\n');
            assert.deepEqual(shown[0].text.split('\n'), [...lines, '']);
            assert.equal(shown[0].fontSize, '16px');
            assert.equal(shown[0].fontWeight, '700');
            // On a desktop the lines stay as the program wrote them; a longer one would scroll.
            assert.equal(shown[0].whiteSpace, 'pre');
            if (opener === 'DONAZIONI') assert.equal(shown[1].text, 'Dona');
            // The caret at the start: a screen reader reads the text from its first line.
            assert.deepEqual(await page.locator(`${INFO} .text-area`).evaluate(
                (area) => [area.selectionStart, area.selectionEnd]), [0, 0], 'caret');
            // The main window stays as it was, and keeps the page's title.
            assert.equal(await page.title(), MAIN_TITLE.trim());
            assertNear(assert, await frameBox(page, MAIN), [10, 5, 675, 280], 0.5, 'main frame');
            assert.deepEqual(await program.traces(), ['Button Button3 was pressed']);
        } finally {
            await program.close();
        }
    });

    for (const { way, close } of [
        { way: 'its close box', close: (page) => page.click(`${INFO} .titlebar button.close`) },
        {
            way: 'Escape inside it',
            close: async (page) => {
                await page.click(`${INFO} .text-area`);
                await page.keyboard.press('Escape');
            },
        },
        { way: "the main window's close box", close: (page) => page.click(`${MAIN} .titlebar button.close`) },
    ]) {
        test(`${opener}: ${way} closes the info window only; END then ends the program`, async () => {
            const program = await site.open();
            try {
                const { page } = program;
                await openInfo(program, opener);
                await close(page);
                await page.locator(INFO).waitFor({ state: 'detached' });
                assert.equal(await page.locator('#desktop > section.window').count(), 1, 'windows open');
                assert.equal(await page.locator(`${MAIN} .titlebar .title`).textContent(), MAIN_TITLE);
                assert.equal(await page.locator('section.ended').count(), 0, 'the program ended');
                await endsOnEnd(program);
                // The info window went alone; the main one only as the program ended.
                const order = (await timeline(page)).filter((entry) => entry.kind !== 'label')
                    .map((entry) => `${entry.kind} ${entry.title ?? entry.text ?? ''}`.trim());
                assert.deepEqual(order, [
                    `window-added ${MAIN_TITLE}`, 'trace Button Button3 was pressed', 'window-added Help',
                    'window-removed Help', 'trace Button Button2 was pressed', `window-removed ${MAIN_TITLE}`, 'ended',
                ]);
                assert.deepEqual(await program.traces(), ['Button Button3 was pressed', 'Button Button2 was pressed']);
            } finally {
                await program.close();
            }
        });
    }
}

test('while Help is open the main window acts on nothing; a choice is shown but not applied', { timeout: 60000 },
    async () => {
        const program = await site.open();
        try {
            const { page } = program;
            await openInfo(program, 'HELP');
            // The info window covers the buttons: a keyboard user still reaches them.
            for (const caption of ['START', 'HELP', 'DONAZIONI', 'END']) {
                await page.focus(button(caption));
                await page.keyboard.press('Enter');
            }
            await page.selectOption(DROP_DOWN, { label: '10 Cicli' });
            await page.click(`${INFO} .text-area`);
            await page.keyboard.press('Escape');
            await page.locator(INFO).waitFor({ state: 'detached' });
            assert.equal(await page.locator('section.ended').count(), 0, 'the program ended');
            assert.equal(await page.locator('#desktop > section.window').count(), 1, 'windows open');
            assert.deepEqual(await numberChanges(page), []);
            assert.equal(await page.locator(DROP_DOWN).evaluate((select) => select.value), '10 Cicli');
            assert.deepEqual(await program.traces(), ['Button Button3 was pressed']);

            await page.click(button('START'));
            checkDraws(assert, await waitForDrawsEnd(page, 5), 5);
            assert.deepEqual(await program.traces(), ['Button Button3 was pressed', 'Button Button1 was pressed']);
        } finally {
            await program.close();
        }
    });

// The site built with a donation address of the test's own, served over HTTPS by the test.
test('Dona opens the donation address in a new tab, without opener or referrer, and closes its window', async () => {
    const donation = await serveDonationPage(DONATION_TEST_ADDRESS);
    const donationSite = await serveRecorded(DONATION_TEST_SITE);
    let program;
    try {
        program = await openProgram(site.engine, donationSite.url);
        const { page } = program;
        await openInfo(program, 'DONAZIONI');
        const popup = await page.popup(() => page.click(`${INFO} .client button.button:text-is("Dona")`));
        assert.equal(await popup.url(), DONATION_TEST_ADDRESS);
        // The browser's own request for the tab's icon aside, the address was asked for once, naming no page.
        const asked = donation.requests.filter((request) => new URL(request.url).pathname !== '/favicon.ico');
        assert.deepEqual(asked.map((request) => request.url), [DONATION_TEST_ADDRESS]);
        // WebKitGTK sends the header empty where the others leave it out: either way it names no page.
        assert.ok([undefined, ''].includes(asked[0].headers.referer), `a Referer was sent: ${asked[0].headers.referer}`);
        assert.deepEqual(await popup.evaluate('[window.opener, document.referrer, document.title]'), [null, '', 'Dona']);
        await popup.close();

        await page.locator(INFO).waitFor({ state: 'detached' });
        assert.equal(await page.locator('#desktop > section.window').count(), 1, 'windows open');
        assert.deepEqual(await program.traces(), ['Button Button3 was pressed', 'Button Button1 was pressed']);
        await endsOnEnd(program);
    } finally {
        await program?.close();
        await donationSite.stop();
        await donation.stop();
    }
});
