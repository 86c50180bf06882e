// The page either works or says that it does not. Where the WebAssembly is
// missing, cut short or refused, or the program's script does not arrive,
// the JavaScript build takes over and a START tapped meanwhile draws, once.
// Where that cannot start either, or the program ends or fails before its
// first wait, the page says so in an alert within seconds, no control of
// the window offers itself, and a tap queued on it is never taken. With
// scripts off the window does not show at all, only the noscript words.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
    ENGINE, FIRST_FRAME, MAIN, SITE, WITHOUT_WEBASSEMBLY, button, checkDraws, numberChanges, programFiles,
    serveRecorded, timeline, traces, twoFrames, waitForDrawsEnd,
} from './browser.mjs';
import { launch } from './engines.mjs';

const WASM = '/estrazia.wasm';
const GLUE = '/estrazia.js';
const PLAIN = '/estrazia-js.js';
const NOT_STARTED = /^Estrazia non è partito\.$/;
const STOPPED = /^Estrazia si è fermato all'avvio\.$/;

// A policy without 'wasm-unsafe-eval', as a host's stricter header would have it: the module is refused.
const refuseWasm = (html) => {
    const edited = html.replace(" 'wasm-unsafe-eval'", '');
    assert.notEqual(edited, html, 'the page has no wasm-unsafe-eval to take out');
    return edited;
};
// Edits of the program's script: its main returns at once, or a call it makes while building its window throws.
const scriptEdit = (from, to) => (text) => {
    assert.ok(text.includes(from), `the program's script has no ${from}`);
    return text.replace(from, to);
};
const ENDS = scriptEdit('var ret=entryFunction(argc,argv)', 'var ret=0');
const FAILS = scriptEdit('function pageAddEntry(list,text,length,selected){',
    'function pageAddEntry(list,text,length,selected){throw new Error("guasto di prova");');

// held: the file kept back while a START is tapped on the first frame; released, it decides.
const CASES = [
    { what: 'estrazia.wasm missing', alter: { [WASM]: 'missing' }, held: WASM, takesOver: true },
    { what: 'estrazia.wasm cut short', alter: { [WASM]: 'cut' }, held: WASM, takesOver: true },
    { what: 'the module refused by the page\'s policy', edit: refuseWasm, held: WASM, takesOver: true },
    { what: 'estrazia.js missing', alter: { [GLUE]: 'missing' }, takesOver: true },
    { what: 'estrazia.wasm and the JavaScript build missing', alter: { [WASM]: 'missing', [PLAIN]: 'missing' }, held: WASM, says: NOT_STARTED },
    { what: 'estrazia.wasm and the JavaScript build cut short', alter: { [WASM]: 'cut', [PLAIN]: 'cut' }, held: WASM, says: NOT_STARTED },
    { what: 'the module refused, the JavaScript build missing', edit: refuseWasm, alter: { [PLAIN]: 'missing' }, held: WASM, says: NOT_STARTED },
    { what: 'no WebAssembly, the JavaScript build cut short', inject: [WITHOUT_WEBASSEMBLY], alter: { [PLAIN]: 'cut' }, says: NOT_STARTED },
    { what: 'both scripts of the program missing', alter: { [GLUE]: 'missing', [PLAIN]: 'missing' }, says: NOT_STARTED },
    { what: 'the program ends before its first wait', alter: { [GLUE]: ENDS }, held: WASM, says: STOPPED },
    { what: 'the program fails before its first wait', alter: { [GLUE]: FAILS }, held: WASM, says: STOPPED },
    { what: 'no WebAssembly, the JavaScript program fails before its first wait', inject: [WITHOUT_WEBASSEMBLY], alter: { [PLAIN]: FAILS }, says: STOPPED },
];

// Every control on the page that still takes a tap, a click or the focus, the notice's own aside.
function offering() {
    return [...document.querySelectorAll('button, select, textarea, input, a[href], [tabindex]')]
        .filter((element) => !element.closest('.failed') && !element.disabled && !element.closest('[inert]')
            && element.getClientRects().length > 0)
        .map((element) => element.outerHTML.slice(0, 60));
}

const firstFrameStart = `${FIRST_FRAME} .client button.button:text-is("START")`;
const START_TRACE = 'Button Button1 was pressed';

let engine;
before(async () => { engine = await launch(); });
after(() => engine?.close());

for (const { what, alter = {}, edit = null, inject = [], held, takesOver, says } of CASES) {
    const outcome = takesOver ? 'the JavaScript build takes over, and START tapped meanwhile draws once'
        : 'the page says so, no control offers itself and a tap queued is never taken';
    test(`${what}: ${outcome}`, { timeout: 120000 }, async () => {
        const site = await serveRecorded(SITE, { alter, edit, inject, hold: held ? [held] : [] });
        const page = await engine.open();
        try {
            await page.goto(site.url);
            if (held) {
                await page.click(firstFrameStart);
                site.release();
            }
            if (takesOver) {
                await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
                if (!held) await page.click(button('START'));
                checkDraws(assert, await waitForDrawsEnd(page, 5), 5);
                assert.deepEqual(await traces(page), [START_TRACE]);
                assert.equal(await page.locator('.failed').count(), 0, 'a notice beside a working program');
                assert.ok((await programFiles(page)).includes(PLAIN), 'the JavaScript build never asked for');
                return;
            }
            const notice = page.locator('#desktop section.failed[role="alert"]');
            await notice.waitFor({ timeout: 10000 });
            assert.match(await page.locator('#failed-title').textContent(), says);
            assert.match(await notice.textContent(), /Ricarica la pagina\..*altro browser/);
            assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Ricarica la pagina');
            assert.deepEqual(await page.evaluate(offering), []);
            // Whatever the program left half made, nothing of it moves; a START queued stays untaken.
            await twoFrames(page);
            assert.deepEqual(await numberChanges(page), []);
            assert.deepEqual(await traces(page), []);
            assert.ok(!(await timeline(page)).some((entry) => entry.kind === 'ended'), 'the ended notice shown');
        } finally {
            site.release();
            await page.close();
            await site.stop();
        }
    });
}

test('with scripts off the noscript words stand alone: no window, no control',
    { skip: ENGINE === 'webkit' && 'WebKitWebDriver cannot turn scripts off' }, async () => {
    const site = await serveRecorded(SITE);
    const scriptsOff = await launch({ scriptsOff: true });
    const page = await scriptsOff.open();
    try {
        await page.goto(site.url);
        const shown = await page.evaluate(() => {
            const words = document.querySelector('noscript > p');
            return {
                words: words && words.getClientRects().length > 0 ? words.textContent : null,
                main: getComputedStyle(document.querySelector('main')).display,
                ran: document.documentElement.classList.contains('fitted') || typeof EstraziaPage !== 'undefined',
            };
        });
        assert.equal(shown.ran, false, 'a script ran');
        assert.match(shown.words ?? '', /^Estrazia ha bisogno di JavaScript, .*ricarica la pagina.*altro browser\.$/);
        assert.equal(shown.main, 'none');
        assert.deepEqual(await page.evaluate(offering), []);
    } finally {
        await scriptsOff.close();
        await site.stop();
    }
});
