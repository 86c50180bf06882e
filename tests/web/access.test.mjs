// The page for people who use a keyboard or a screen reader: axe-core finds
// nothing in any state, at a desktop size and a phone size, in the light and
// the dark theme; a whole session
// works from the keyboard with the focus where it belongs; the numbers are
// announced once, when START is over.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { readFile } from 'node:fs/promises';
import { INFO, MAIN, engineLooks, start } from './browser.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const SIZES = [
    { name: 'desktop', width: 1280, height: 800 },
    { name: 'phone', width: 360, height: 640, phone: true },
    { name: 'desktop, dark theme', width: 1280, height: 800, dark: true },
    { name: 'phone, dark theme', width: 360, height: 640, phone: true, dark: true },
];

let site;
const looks = engineLooks();
// axe is served as a script of the page's own origin, so the page's own policy lets it run.
before(async () => { site = await start(undefined, { inject: [await readFile(AXE, 'utf8')] }); });
after(async () => {
    await looks.close();
    await site?.close();
});

async function open({ name, dark = false, ...size }) {
    const engine = dark ? await looks.engine({ dark, touch: size.phone }) : site.engine;
    const page = await engine.open(size);
    await page.goto(site.url);
    await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
    return { page, name };
}

async function violations(page) {
    const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    return result.violations.map((violation) =>
        `${violation.id}: ${violation.help} (${violation.nodes.map((node) => node.target.join(' ')).join('; ')})`);
}

const numberTexts = (page) =>
    page.locator(`${MAIN} .label`).allTextContents().then((texts) => texts.slice(1));

for (const size of SIZES) {
    test(`axe-core finds no violation in any state: ${size.name}`, async () => {
        const { page } = await open(size);
        try {
            const seen = {};
            seen['main window'] = await violations(page);
            await page.click(`${MAIN} .button:text-is("START")`);
            await page.waitForFunction(() => [...document.querySelectorAll('.label')].slice(1)
                .some((label) => label.textContent !== '0'));
            seen['during a draw'] = await violations(page);
            await page.waitForFunction(() => document.getElementById('announcer').textContent !== '', null,
                { timeout: 90000 });
            seen['after a draw'] = await violations(page);
            for (const opener of ['HELP', 'DONAZIONI']) {
                await page.click(`${MAIN} .button:text-is("${opener}")`);
                await page.locator(INFO).waitFor();
                seen[`${opener} open`] = await violations(page);
                await page.click(`${INFO} .close`);
                await page.locator(INFO).waitFor({ state: 'detached' });
            }
            await page.click(`${MAIN} .button:text-is("END")`);
            await page.locator('section.ended').waitFor();
            seen['ended page'] = await violations(page);
            for (const [state, found] of Object.entries(seen)) assert.deepEqual(found, [], state);
        } finally {
            await page.close();
        }
    });
}

test('keyboard only: Tab in the order shown, a draw, HELP opened and closed, focus where it belongs', async () => {
    const { page } = await open(SIZES[0]);
    try {
        // Tab visits the controls in reading order: top to bottom, then left to right.
        const visited = [];
        for (let press = 0; press < 6; ++press) {
            await page.keyboard.press('Tab');
            visited.push(await page.evaluate(() => {
                const element = document.activeElement;
                const box = element.getBoundingClientRect();
                return { text: element.getAttribute('aria-label') || element.textContent.trim().split('\n')[0],
                    top: box.top, left: box.left };
            }));
        }
        assert.deepEqual(visited.map((stop) => stop.text),
            ['Chiudi', 'Numero di cicli', 'START', 'HELP', 'DONAZIONI', 'END']);
        const ordered = [...visited].sort((a, b) => (a.top + 12 < b.top ? -1 : b.top + 12 < a.top ? 1 : a.left - b.left));
        assert.deepEqual(visited, ordered, 'Tab order differs from the order shown');

        // The drop-down answers the arrow keys; then Enter on START.
        await page.focus(`${MAIN} .drop-down`);
        await page.keyboard.press('ArrowDown');
        assert.equal(await page.locator(`${MAIN} .drop-down`).inputValue(), '10 Cicli');
        await page.keyboard.press('ArrowUp');
        assert.equal(await page.locator(`${MAIN} .drop-down`).inputValue(), '5 Cicli');
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.textContent), 'START');
        const ring = await page.evaluate(() => {
            const style = getComputedStyle(document.activeElement);
            return { style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
        });
        assert.notEqual(ring.style, 'none', 'no focus ring');
        assert.ok(ring.width >= 2, `a focus ring ${ring.width} px wide`);
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.getElementById('announcer').textContent !== '', null,
            { timeout: 90000 });

        // Space on HELP: the focus moves into the window, Escape closes it and the focus comes back.
        await page.keyboard.press('Tab');
        await page.keyboard.press('Space');
        await page.locator(INFO).waitFor();
        assert.ok(await page.locator(INFO).evaluate((frame) => frame.contains(document.activeElement)),
            'the focus stayed outside the help window');
        await page.keyboard.press('Tab');
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.tagName), 'TEXTAREA');
        await page.keyboard.press('Escape');
        await page.locator(INFO).waitFor({ state: 'detached' });
        assert.equal(await page.evaluate(() => document.activeElement.textContent), 'HELP');
    } finally {
        await page.close();
    }
});

test('the live region is still during a draw and then holds the five numbers', async () => {
    const { page } = await open(SIZES[0]);
    try {
        const region = page.locator('#announcer');
        assert.equal(await region.getAttribute('aria-live'), 'polite');
        await page.evaluate(() => {
            window.__announced = [];
            new MutationObserver(() => window.__announced.push(document.getElementById('announcer').textContent))
                .observe(document.getElementById('announcer'), { subtree: true, childList: true, characterData: true });
        });
        await page.click(`${MAIN} .button:text-is("START")`);
        await page.waitForFunction(() => [...document.querySelectorAll('.label')].slice(1)
            .some((label) => label.textContent !== '0'));
        assert.equal(await region.textContent(), '', 'announced during the draw');
        await page.waitForFunction(() => window.__announced.length > 0, null, { timeout: 90000 });
        await page.waitForTimeout(500);
        const numbers = await numberTexts(page);
        assert.deepEqual(await page.evaluate(() => window.__announced),
            [`Numeri estratti: ${numbers.join(', ')}`], 'announced other than once, at the end');
    } finally {
        await page.close();
    }
});
