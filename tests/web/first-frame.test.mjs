// The main window stands in the page's HTML before the WebAssembly has
// arrived: the same elements and the same pixels as the window the program
// builds, on a desktop and on a phone. The program takes it over as it is, and
// a choice or a tap made on it meanwhile is acted on, once.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
    DROP_DOWN, FIRST_FRAME, MAIN, SITE, button, checkDraws, engineLooks, openReadyPage, serveRecorded,
    traces, twoFrames, waitForDrawsEnd,
} from './browser.mjs';
import { ENGINE } from './engines.mjs';

const PROGRAM = '/estrazia.wasm';
const PHONE = { width: 390, height: 844, phone: true };
const DESKTOP = { width: 1280, height: 800, phone: false };
const firstFrameButton = (caption) => `${FIRST_FRAME} .client button.button:text-is("${caption}")`;
// START's own trace: once per press taken, whatever re-draws of equal numbers follow.
const startsTaken = async (page) => (await traces(page)).filter((line) => line === 'Button Button1 was pressed').length;

// The page as it would be without a first frame: no recorded calls, and page.js
// builds every element as the program makes it.
function withoutFirstFrame(html) {
    const without = html.replace(/<script type="application\/json" id="first-frame">.*?<\/script>\n/s, '')
        .replace('<div id="desktop" data-first-frame>', '<div id="desktop">');
    assert.ok(!without.includes('first-frame'), 'the first frame is still in the page');
    return without;
}

// A first frame from another build: each of the program's words on an element
// changed, in place or added (the window's title, a text, a list's entries and
// choice, a place and fonts).
const PLANTED = [
    [' Vendral - Estrazia V1.0', ' Vendral - Estrazia V0.9'],
    ['"E S T R A Z I A",', '"V E C C H I A",'],
    ['"10 Cicli"', '"10 Giri"'],
    ['["addEntry",8,"5 Cicli",true]', '["addEntry",8,"5 Cicli",false]'],
    ['["addEntry",8,"15 Cicli",false]', '["addEntry",8,"15 Cicli",true]'],
    ['["addEntry",8,"25 Cicli",false]', '["addEntry",8,"25 Cicli",false],\n["addEntry",8,"30 Cicli",false]'],
    ['"START",210,180,75,23,1]', '"START",220,186,60,20,1]'],
    ['["applyFont",4,3]', '["applyFont",4,3],\n["loadFont","Courier New",20,false,true,true],\n["applyFont",4,4]'],
    ['"END",510,180,75,23,1]', '"END",510,180,75,23,1],\n["applyFont",9,1]'],
];
function planted(html) {
    for (const [from, to] of PLANTED) {
        assert.equal(html.split(from).length, 2, `the recorded call to plant: ${from}`);
        html = html.replace(from, to);
    }
    return html;
}

let looks;
let folder;
before(async () => {
    looks = engineLooks();
    folder = await mkdtemp(join(tmpdir(), 'estrazia-first-frame-'));
});
after(async () => {
    await looks?.close();
    await rm(folder, { recursive: true, force: true });
});

// A page whose program is held back until release().
async function openHeld(screen, edit = null) {
    const site = await serveRecorded(SITE, { hold: [PROGRAM], edit });
    const page = await (await looks.engine({ touch: screen.phone })).open(screen);
    await page.goto(site.url);
    await page.locator(firstFrameButton('END')).waitFor();
    return { site, page };
}

// Every element of the desktop: its tag, its attributes but the style the
// program's scripts set, a list's selection, the text of a leaf, where it
// stands and the font it is drawn in.
function shape() {
    return [...document.querySelectorAll('#desktop *')].map((element) => {
        const { x, y, width, height } = element.getBoundingClientRect();
        const { fontFamily, fontSize, fontWeight } = getComputedStyle(element);
        return [
            element.tagName,
            [...element.attributes].filter(({ name }) => name !== 'style' && name !== 'selected')
                .map(({ name, value }) => `${name}=${value}`).sort().join(' '),
            element.children.length ? '' : element.textContent,
            element instanceof HTMLSelectElement ? element.selectedIndex : null,
            [x, y, width, height].join(' '), `${fontWeight} ${fontSize} ${fontFamily}`,
        ];
    });
}

// Runs in the page: the first frame's elements, to tell later whether any was replaced.
const markFirstFrame = () => { window.__firstFrame = new Set(document.querySelectorAll('#desktop *')); };
const replaced = () => [...document.querySelectorAll('#desktop *')].filter((element) => !window.__firstFrame.has(element))
    .map((element) => element.outerHTML.slice(0, 80));

// The shape of the window the program builds on a page without a first frame.
async function programShape(screen) {
    const site = await serveRecorded(SITE, { edit: withoutFirstFrame });
    try {
        const page = await openReadyPage(await looks.engine({ touch: screen.phone }), site.url, screen);
        try {
            return await page.evaluate(shape);
        } finally {
            await page.close();
        }
    } finally {
        await site.stop();
    }
}

// WebKitGTK draws a page one of two ways at random, an edge a pixel apart in
// its tiles right of x = 512 (3 of 9 loads of the same page): there, the
// boxes and fonts above stand for the pixels.
const SAME_PIXELS_EVERY_TIME = ENGINE !== 'webkit';

// One page at a time: WebKitGTK's driver has one session.
for (const [name, screen] of [['a desktop', DESKTOP], ['a phone', PHONE]]) {
    test(`on ${name}, the first frame is the window the program builds, and taking it over changes no pixel`,
        { timeout: 120000 }, async () => {
            const [first, taken] = ['first', 'taken'].map((kind) => join(folder, `${kind}-${screen.width}.png`));
            const held = await openHeld(screen);
            let firstShape;
            try {
                const fitted = await held.page.evaluate(() => document.documentElement.classList.contains('fitted'));
                assert.equal(fitted, screen.phone, 'the fitted layout, from the first frame on');
                firstShape = await held.page.evaluate(shape);
                await held.page.evaluate(markFirstFrame);
                await twoFrames(held.page);
                await held.page.screenshot({ path: first });
                held.site.release();
                await held.page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
                assert.deepEqual(await held.page.evaluate(shape), firstShape, 'the window taken over');
                assert.deepEqual(await held.page.evaluate(replaced), [], 'elements made anew');
                await twoFrames(held.page);
                await held.page.screenshot({ path: taken });
            } finally {
                held.site.release();
                await held.page.close();
                await held.site.stop();
            }
            if (SAME_PIXELS_EVERY_TIME) {
                assert.ok((await readFile(first)).equals(await readFile(taken)),
                    `the window changed as the program took it over (${folder})`);
            }

            assert.deepEqual(await programShape(screen), firstShape, 'the window the program builds');
        });
}

test('a first frame from another build: once the program runs, what shows is the program\'s', { timeout: 120000 },
    async () => {
        const held = await openHeld(DESKTOP, planted);
        let takenShape;
        try {
            const { page, site } = held;
            const shown = await page.evaluate(() => [...document.querySelectorAll('#desktop .label')][0].textContent);
            assert.equal(shown, 'V E C C H I A', 'the planted banner in the first frame');
            await page.evaluate(markFirstFrame);
            site.release();
            await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
            takenShape = await page.evaluate(shape);
            assert.deepEqual(await page.evaluate(replaced), [], 'elements made anew');
        } finally {
            held.site.release();
            await held.page.close();
            await held.site.stop();
        }
        assert.deepEqual(takenShape, await programShape(DESKTOP), 'the program\'s window');
    });

test('a choice and START made before the program runs are each taken once', { timeout: 120000 }, async () => {
    const held = await openHeld(DESKTOP);
    try {
        const { page, site } = held;
        await page.selectOption(`${FIRST_FRAME} select.drop-down`, { label: '10 Cicli' });
        await page.click(firstFrameButton('START'));
        site.release();
        checkDraws(assert, await waitForDrawsEnd(page, 10), 10);
        assert.equal(await startsTaken(page), 1, 'START taken');
        assert.equal(await page.locator(DROP_DOWN).evaluate((select) => select.value), '10 Cicli');
    } finally {
        held.site.release();
        await held.page.close();
        await held.site.stop();
    }
});

test('on a phone, a tap on START before the program runs is taken once: a draw', { timeout: 120000 }, async () => {
    const held = await openHeld(PHONE);
    try {
        const { page, site } = held;
        await page.tap(firstFrameButton('START'));
        site.release();
        checkDraws(assert, await waitForDrawsEnd(page, 5), 5);
        assert.equal(await startsTaken(page), 1, 'START taken');
        await page.locator(button('START')).waitFor();
    } finally {
        held.site.release();
        await held.page.close();
        await held.site.stop();
    }
});

// Before the page's scripts: a tab opened in the background, which is not drawn
// and so runs no frame callback until it is looked at.
function outOfSight() {
    Object.defineProperty(Document.prototype, 'visibilityState', { get: () => 'hidden' });
    window.requestAnimationFrame = () => 0;
}

test('a page opened out of sight, never drawn, starts its program all the same', { timeout: 120000 }, async () => {
    const site = await serveRecorded(SITE, { inject: [outOfSight] });
    try {
        const page = await (await looks.engine({ touch: false })).open(DESKTOP);
        try {
            await page.goto(site.url);
            await page.waitForFunction(() => document.querySelector('#desktop:not([data-first-frame])') !== null,
                null, { timeout: 30000 });
            assert.equal(await page.locator(button('START')).count(), 1, 'the program\'s START');
        } finally {
            await page.close();
        }
    } finally {
        await site.stop();
    }
});
