// The program on a phone: it fits the width, keeps the five numbers in one row,
// offers 44 px touch targets, opens HELP and DONAZIONI as full-width sheets
// whose text wraps at the sheet's width; a whole draw done by taps. Chromium
// emulates a phone with touch; Firefox takes the viewport's size; WebKitGTK,
// whose window cannot be that narrow, shows the page in a frame of that size.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { INFO, MAIN, start } from './browser.mjs';

const SCREENS = [
    { name: 'smallest phone, portrait', width: 320, height: 568 },
    { name: 'phone, portrait', width: 360, height: 640 },
    { name: 'tall phone, portrait', width: 390, height: 844 },
    { name: 'phone, landscape', width: 640, height: 360 },
];

let site;
before(async () => { site = await start(); });
after(() => site?.close());

async function openPhone(engine, url, { width, height }) {
    const page = await engine.open({ width, height, phone: true });
    await page.goto(url);
    await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
    return page;
}

// Everything a person reads or touches in the page, with its box and whether its content fits.
function survey() {
    const box = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
    };
    const fits = (element) => element.tagName === 'TEXTAREA' ||
        (element.scrollWidth <= element.clientWidth + 1 && element.scrollHeight <= element.clientHeight + 1);
    const items = [...document.querySelectorAll('.title, .close, .label, .button, .drop-down, .text-area')]
        .map((element) => ({
            what: `${element.className} "${element.textContent.slice(0, 20)}"`,
            touch: element.matches('button, select'),
            fontSize: parseFloat(getComputedStyle(element).fontSize),
            fits: fits(element),
            ...box(element),
        }));
    const root = document.documentElement;
    return {
        viewport: { width: root.clientWidth, height: window.innerHeight },
        pageWidth: root.scrollWidth,
        items,
        numbers: [...document.querySelectorAll(`#desktop > section.window:first-child .label`)].slice(1).map((label) => ({
            fontSize: parseFloat(getComputedStyle(label).fontSize), ...box(label),
        })),
        sheets: [...document.querySelectorAll('#desktop > section.window[role="dialog"]')].map(box),
        // Every line can be read without scrolling sideways: the area is no wider inside than
        // outside, and no word of it is wider than the area's width for text.
        areas: [...document.querySelectorAll('.text-area')].map((area) => {
            const style = getComputedStyle(area);
            const pen = document.createElement('canvas').getContext('2d');
            pen.font = style.font;
            const words = area.value.split(/\s+/).filter(Boolean);
            const room = area.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
            return {
                scrollWidth: area.scrollWidth,
                clientWidth: area.clientWidth,
                widestWord: Math.max(...words.map((word) => pen.measureText(word).width)),
                room,
            };
        }),
    };
}

function assertFitsThePhone(seen, where) {
    assert.ok(seen.pageWidth <= seen.viewport.width, `${where}: the page scrolls sideways (${seen.pageWidth} px)`);
    for (const item of seen.items) {
        assert.ok(item.left >= -0.5 && item.right <= seen.viewport.width + 0.5,
            `${where}: ${item.what} stands outside the width (${item.left}..${item.right})`);
        assert.ok(item.fits, `${where}: ${item.what} is clipped`);
        if (item.touch) {
            assert.ok(item.width >= 44 && item.height >= 44,
                `${where}: ${item.what} is a ${item.width}×${item.height} touch target`);
        }
    }
}

for (const screen of SCREENS) {
    test(`${screen.name}, ${screen.width}×${screen.height}: fits, five numbers in a row, touch targets, sheets`, async () => {
        const page = await openPhone(site.engine, site.url, screen);
        try {
            const main = await page.evaluate(survey);
            assertFitsThePhone(main, 'main window');
            assert.equal(main.numbers.length, 5);
            for (const number of main.numbers) {
                assert.equal(number.top, main.numbers[0].top, 'the five numbers share one row');
                assert.ok(number.fontSize >= 24, `numbers in ${number.fontSize} px`);
                assert.ok(number.bottom <= main.viewport.height, 'a number below the fold');
            }
            const title = main.items.find((item) => item.what.startsWith('title'));
            assert.ok(title.bottom <= main.viewport.height && title.height > 0, 'the title is not in view');

            for (const opener of ['HELP', 'DONAZIONI']) {
                await page.tap(`${MAIN} .button:text-is("${opener}")`);
                await page.locator(INFO).waitFor();
                const open = await page.evaluate(survey);
                assertFitsThePhone(open, `${opener} open`);
                assert.equal(open.sheets.length, 1);
                assert.ok(Math.abs(open.sheets[0].width - open.viewport.width) <= 0.5,
                    `${opener}: a sheet ${open.sheets[0].width} px wide on a ${open.viewport.width} px screen`);
                assert.equal(open.areas.length, 1);
                const [area] = open.areas;
                assert.ok(area.scrollWidth <= area.clientWidth,
                    `${opener}: the text is ${area.scrollWidth} px wide inside a ${area.clientWidth} px area`);
                assert.ok(area.widestWord <= area.room, `${opener}: a word wider than the area`);
                await page.tap(`${INFO} .close`);
                await page.locator(INFO).waitFor({ state: 'detached' });
            }
        } finally {
            await page.close();
        }
    });
}

test('a whole draw by taps on a 360 px phone', async () => {
    const page = await openPhone(site.engine, site.url, { width: 360, height: 640 });
    try {
        await page.selectOption(`${MAIN} .drop-down`, { label: '10 Cicli' });
        await page.tap(`${MAIN} .button:text-is("START")`);
        // The numbers are announced once START is over.
        await page.waitForFunction(() => document.getElementById('announcer').textContent !== '', null,
            { timeout: 150000 });
        const numbers = (await page.locator(`${MAIN} .label`).allTextContents()).slice(1);
        assert.equal(numbers.length, 5);
        for (const number of numbers) assert.match(number, /^\d+$/);
        for (const number of numbers) assert.ok(Number(number) <= 90, number);
        assert.equal(await page.locator('#announcer').textContent(), `Numeri estratti: ${numbers.join(', ')}`);
    } finally {
        await page.close();
    }
});
