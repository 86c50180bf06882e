// The page on each screen it meets. A finger gets the fitted layout on every
// screen: upright phones fill their height with START under the thumb, phones
// on their side keep everything on one screen, tablets use theirs; a mouse on
// a wide screen keeps the program's own pixels. HELP and DONAZIONI become
// full-screen sheets; the dark theme darkens every window with readable text;
// turning the device during a draw moves nothing and loses nothing.
// Each engine brings its own touch screen: Chromium's DevTools emulation,
// Firefox's pointer preferences; WebKitGTK under Xvfb has no touch screen, so
// there only screens narrower than the program's windows show the layout.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
    INFO, MAIN, SITE, button, checkDraws, engineLooks, openReadyPage, pageNow, serveRecorded, twoFrames, waitForDrawsEnd,
} from './browser.mjs';
import { ENGINE, can, devtoolsOnly } from './engines.mjs';

// What each kind of screen must give; `width × height` in CSS pixels.
const SCREENS = [
    { kind: 'upright', width: 320, height: 568 },
    { kind: 'upright', width: 360, height: 640 },
    { kind: 'upright', width: 390, height: 844 },
    { kind: 'upright', width: 430, height: 932 },
    { kind: 'side', width: 568, height: 320 },
    { kind: 'side', width: 844, height: 390 },
    { kind: 'side', width: 932, height: 430 },
    { kind: 'tablet', width: 768, height: 1024 },
    { kind: 'tablet', width: 1024, height: 768 },
    { kind: 'tablet', width: 1366, height: 1024 },
    { kind: 'mouse', width: 1280, height: 800 },
];
// Wider than this, only a coarse pointer asks for the fitted layout: the program's main window's right edge.
const PROGRAM_WIDTH = 10 + 675;

let site;
let looks;
const shared = new Map();  // the table's pages, by whether they are a finger's
before(async () => {
    site = await serveRecorded(SITE);
    looks = engineLooks();
});
after(async () => {
    await closeShared();
    await looks?.close();
    await site?.stop();
});

function unreachable(screen) {
    if (screen.kind === 'mouse' || can.coarsePointer || screen.width < PROGRAM_WIDTH) return null;
    return `${ENGINE} under Xvfb has no coarse pointer, and ${screen.width} px is wide enough for the program's pixels`;
}

async function openOn(screen, look) {
    await closeShared();
    return openPage(screen, look);
}

async function openPage(screen, { dark = false } = {}) {
    const touch = screen.kind !== 'mouse';
    const engine = await looks.engine({ touch, dark });
    return openReadyPage(engine, site.url, { width: screen.width, height: screen.height, phone: touch });
}

// Runs in the page: what a person sees of the main window and any open sheet, in CSS pixels.
function survey() {
    const box = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const root = document.documentElement;
    const viewport = { width: root.clientWidth, height: window.innerHeight };
    const main = document.querySelector('#desktop > section.window');
    const labels = [...main.querySelectorAll('.label')];
    const controls = [...document.querySelectorAll('#desktop button, #desktop select')].map((element) => ({
        what: element.getAttribute('aria-label') || element.textContent.trim(),
        button: element.matches('.client button'),
        ...box(element),
    }));
    const clipped = [...document.querySelectorAll('.title, .label, .button, .drop-down')]
        .filter((element) => element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1)
        .map((element) => `${element.className} "${element.textContent.slice(0, 20)}"`);
    const sheet = document.querySelector('#desktop > section.window[role="dialog"]');
    const area = sheet?.querySelector('.text-area');
    return {
        viewport,
        fitted: root.classList.contains('fitted'),
        scroll: { width: root.scrollWidth, height: root.scrollHeight },
        main: box(main),
        numbers: labels.slice(1).map((label) => ({ text: label.textContent, fontSize: parseFloat(getComputedStyle(label).fontSize), ...box(label) })),
        controls,
        clipped,
        sheet: sheet && {
            ...box(sheet),
            fontSize: parseFloat(getComputedStyle(area).fontSize),
            // Every line readable without scrolling sideways.
            wraps: area.scrollWidth <= area.clientWidth,
            area: box(area),
            buttons: [...sheet.querySelectorAll('button')].map((element) => ({
                what: element.getAttribute('aria-label') || element.textContent.trim(), ...box(element),
            })),
        },
    };
}

const area = (item) => item.width * item.height;

// One row of the table the issue of this layout was measured with.
function row(screen, seen) {
    const start = seen.controls.find((control) => control.what === 'START');
    const smallest = seen.controls.reduce((least, control) => Math.min(least, control.width, control.height), Infinity);
    return `${screen.width}×${screen.height} ${screen.kind}: ${seen.fitted ? 'fitted' : 'program pixels'}, main window `
        + `${Math.round(seen.main.width)}×${Math.round(seen.main.height)} (${Math.round(100 * area(seen.main) / area(seen.viewport))} % of the screen), `
        + `numbers ${seen.numbers[0].fontSize.toFixed(1)} px, START's centre at `
        + `${((start.top + start.height / 2) / seen.viewport.height).toFixed(2)}, smallest control ${Math.round(smallest)} px`;
}

function assertOnOneScreen(seen, where) {
    assert.ok(seen.scroll.width <= seen.viewport.width && seen.scroll.height <= seen.viewport.height,
        `${where}: the page scrolls (${seen.scroll.width}×${seen.scroll.height} in ${seen.viewport.width}×${seen.viewport.height})`);
    for (const control of seen.controls) {
        assert.ok(control.left >= -0.5 && control.right <= seen.viewport.width + 0.5
            && control.top >= -0.5 && control.bottom <= seen.viewport.height + 0.5, `${where}: ${control.what} stands off the screen`);
    }
    assert.deepEqual(seen.clipped, [], `${where}: clipped text`);
}

function assertTargets(seen, least, where) {
    for (const control of seen.controls) {
        assert.ok(control.width >= least - 0.01 && control.height >= least - 0.01,
            `${where}: ${control.what} is a ${control.width.toFixed(1)}×${control.height.toFixed(1)} target, under ${least}×${least}`);
    }
}

// Five numbers in one row, in boxes of one size whatever their digits.
function assertNumbers(seen, least, where) {
    assert.equal(seen.numbers.length, 5);
    for (const number of seen.numbers) {
        assert.ok(Math.abs(number.top - seen.numbers[0].top) < 0.5, `${where}: the five numbers do not share one row`);
        assert.ok(Math.abs(number.width - seen.numbers[0].width) < 0.5 && Math.abs(number.height - seen.numbers[0].height) < 0.5,
            `${where}: number boxes of different sizes`);
        assert.ok(number.fontSize >= least - 0.01, `${where}: numbers in ${number.fontSize.toFixed(1)} px, under ${least.toFixed(1)}`);
    }
}

const EXPECT = {
    upright(seen, screen) {
        assert.ok(seen.fitted, 'the fitted layout');
        assertOnOneScreen(seen, 'upright');
        assert.ok(seen.main.height >= screen.height - 0.5, `the main window is ${seen.main.height} px of ${screen.height}`);
        assertNumbers(seen, 0.11 * screen.width, 'upright');
        const buttons = seen.controls.filter((control) => control.button);
        const start = buttons.find((control) => control.what === 'START');
        const centre = (start.top + start.height / 2) / screen.height;
        assert.ok(centre >= 0.55, `START's centre at ${centre.toFixed(2)} of the height, above the thumb's lower 45 %`);
        for (const other of buttons.filter((control) => control !== start))
            assert.ok(area(start) > area(other), `${other.what} (${other.width}×${other.height}) is larger than START`);
        assertTargets(seen, 48, 'upright');
    },
    side(seen) {
        assert.ok(seen.fitted, 'the fitted layout');
        assertOnOneScreen(seen, 'on its side');
        assertNumbers(seen, 32, 'on its side');
        assertTargets(seen, 44, 'on its side');
    },
    tablet(seen, screen) {
        assert.ok(seen.fitted, 'the fitted layout');
        assertOnOneScreen(seen, 'tablet');
        assertNumbers(seen, 48, 'tablet');
        assertTargets(seen, 48, 'tablet');
        assert.ok(area(seen.main) >= 0.4 * screen.width * screen.height, 'the main window uses under 40 % of the screen');
    },
    mouse(seen) {
        assert.ok(!seen.fitted, 'a mouse on a wide screen got the fitted layout');
        assert.deepEqual([seen.main.left, seen.main.top, seen.main.width, seen.main.height], [10, 5, 675, 280]);
        const start = seen.controls.find((control) => control.what === 'START');
        assert.deepEqual([start.width, start.height], [75, 23]);
    },
};

// The table's screens share a page, one for a finger and one for a mouse, turned
// to each size in turn: what a screen shows hangs on its size and pointer alone.
// One page at a time: WebKitWebDriver holds one session only.
async function closeShared() {
    const pages = [...shared.values()];
    shared.clear();
    await Promise.all(pages.map((page) => page.then((opened) => opened.close()).catch(() => {})));
}

// Runs in the page: the layout in the first frame after each resize. The page lays itself out
// at the resize event, which a frame runs before its animation callbacks, so it stands by then.
function noteFirstFrames() {
    window.__firstFrames = [];
    addEventListener('resize', () => requestAnimationFrame(() => window.__firstFrames.push(
        { width: innerWidth, height: innerHeight, fitted: document.documentElement.classList.contains('fitted') })));
    return true;
}

// Over once the page has drawn two more frames: a new size is laid out and painted by then.

// The shared page turned to the screen's size, two frames on; `turned` if its size changed.
async function sharedPageOn(screen) {
    const touch = screen.kind !== 'mouse';
    if (!shared.has(touch)) {
        await closeShared();
        shared.set(touch, openPage(screen).then(async (page) => {
            await page.evaluate(noteFirstFrames);
            return page;
        }));
    }
    const page = await shared.get(touch);
    const size = { width: screen.width, height: screen.height };
    const turned = await page.evaluate(({ width, height }) => {
        window.__firstFrames.length = 0;
        return innerWidth !== width || innerHeight !== height;
    }, size);
    await page.turn(size);
    await page.waitForFunction(({ width, height }) => innerWidth === width && innerHeight === height, size);
    await twoFrames(page);
    return { page, turned };
}

for (const screen of SCREENS) {
    test(`${screen.kind}, ${screen.width}×${screen.height}`, { skip: unreachable(screen) ?? false }, async (t) => {
        const { page, turned } = await sharedPageOn(screen);
        const seen = await page.evaluate(survey);
        t.diagnostic(row(screen, seen));
        if (turned) {
            const [first] = await page.evaluate(() => window.__firstFrames);
            assert.ok(first, 'no resize reached the page');
            assert.equal(first.fitted, seen.fitted,
                `the layout came after the first frame of the new size (${first.width}×${first.height} then)`);
        }
        EXPECT[screen.kind](seen, screen);
    });
}

// HELP and DONAZIONI, opened and closed by taps: the whole screen, 16 px text
// that wraps, and their buttons 48 px high, the sheet's own at the bottom.
for (const screen of [SCREENS[0], SCREENS[5]]) {
    test(`HELP and DONAZIONI as sheets, ${screen.kind} ${screen.width}×${screen.height}`,
        { skip: unreachable(screen) ?? false }, async () => {
            const page = await openOn(screen);
            try {
                for (const opener of ['HELP', 'DONAZIONI']) {
                    await page.tap(button(opener));
                    await page.locator(INFO).waitFor();
                    const { sheet, viewport } = await page.evaluate(survey);
                    assert.deepEqual([sheet.left, sheet.top, sheet.width, sheet.height], [0, 0, viewport.width, viewport.height],
                        `${opener}: the sheet is not the whole screen`);
                    assert.ok(sheet.fontSize >= 16, `${opener}: text in ${sheet.fontSize} px`);
                    assert.ok(sheet.wraps, `${opener}: lines wider than the sheet`);
                    for (const control of sheet.buttons)
                        assert.ok(control.height >= 48 && control.width >= 48, `${opener}: ${control.what} is ${control.width}×${control.height}`);
                    for (const control of sheet.buttons.filter((item) => item.what !== 'Chiudi'))
                        assert.ok(control.bottom >= 0.85 * viewport.height, `${opener}: ${control.what} is not at the bottom`);
                    await page.tap(`${INFO} .close`);
                    await page.locator(INFO).waitFor({ state: 'detached' });
                }
            } finally {
                await page.close();
            }
        });
}

// Installed on a phone with a notch and a home indicator, the page runs under
// the status bar: nothing a person reads or touches stands in the insets, and
// the title bar, in the theme colour, fills the status bar's strip.
const NOTCHED = [
    { screen: SCREENS[2], insets: { top: 47, bottom: 34, left: 0, right: 0 } },
    { screen: SCREENS[5], insets: { top: 0, bottom: 21, left: 47, right: 47 } },
];
for (const { screen, insets } of NOTCHED) {
    test(`a notch and a home indicator, ${screen.kind} ${screen.width}×${screen.height}`,
        devtoolsOnly('only Chromium emulates the safe-area insets'), async () => {
            const page = await openOn(screen);
            try {
                await (await page.cdp()).send('Emulation.setSafeAreaInsetsOverride', { insets });
                await page.goto(site.url);
                await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
                const seen = await page.evaluate(() => {
                    const box = (element) => element.getBoundingClientRect().toJSON();
                    const bar = document.querySelector('#desktop > section.window .titlebar');
                    return {
                        size: { width: innerWidth, height: innerHeight },
                        things: [...document.querySelectorAll('#desktop .title, #desktop .label, #desktop button, #desktop select')]
                            .map((element) => ({ what: element.getAttribute('aria-label') || element.textContent.trim().slice(0, 20), ...box(element) })),
                        bar: { ...box(bar), colour: getComputedStyle(bar).backgroundColor },
                        theme: document.querySelector('meta[name="theme-color"]').content,
                        viewport: document.querySelector('meta[name="viewport"]').content,
                    };
                });
                for (const thing of seen.things) {
                    assert.ok(thing.top >= insets.top && thing.bottom <= seen.size.height - insets.bottom
                        && thing.left >= insets.left && thing.right <= seen.size.width - insets.right,
                    `${thing.what} stands under the notch or the home indicator (${JSON.stringify(thing)})`);
                }
                // Without it a phone keeps the whole page out of the insets, and the strip is the browser's.
                assert.match(seen.viewport, /viewport-fit=cover/, 'the page does not ask for the whole screen');
                assert.equal(seen.bar.top, 0, 'the title bar does not reach the top of the screen');
                assert.ok(seen.bar.height >= insets.top + 44, 'the title bar is no taller than the status bar');
                const hex = `#${seen.bar.colour.match(/\d+/g).slice(0, 3).map((n) => Number(n).toString(16).padStart(2, '0')).join('')}`;
                assert.equal(hex, seen.theme, 'the title bar is not in the theme colour');
            } finally {
                await page.close();
            }
        });
}

// Runs in the page: the contrast of every text against the colour behind it,
// the lowest first, and how light the windows' faces are.
function contrasts() {
    const channel = (value) => {
        const c = value / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    const parse = (colour) => colour.match(/[\d.]+/g).map(Number);
    const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    const behind = (element) => {
        for (let at = element; at; at = at.parentElement) {
            const colour = parse(getComputedStyle(at).backgroundColor);
            if (colour.length < 4 || colour[3] > 0) return colour;
        }
        return parse(getComputedStyle(document.documentElement).backgroundColor);
    };
    const texts = [...document.querySelectorAll('#desktop .title, #desktop .close, #desktop .label, #desktop .button, #desktop .drop-down, #desktop .text-area')]
        .map((element) => {
            const [fore, back] = [luminance(parse(getComputedStyle(element).color)), luminance(behind(element))];
            return { what: `${element.className} "${(element.value ?? element.textContent).slice(0, 16)}"`,
                ratio: (Math.max(fore, back) + 0.05) / (Math.min(fore, back) + 0.05) };
        })
        .sort((a, b) => a.ratio - b.ratio);
    const faces = [...document.querySelectorAll('#desktop > .window')].map((frame) => luminance(behind(frame)));
    return { texts, faces };
}

for (const screen of [SCREENS[2], SCREENS[10]]) {
    test(`the dark theme, ${screen.kind} ${screen.width}×${screen.height}: dark windows, every text at 4.5:1`, async (t) => {
        const page = await openOn(screen, { dark: true });
        try {
            assert.ok(await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches), 'the engine is not in the dark theme');
            await page.tap(button('DONAZIONI'));
            await page.locator(INFO).waitFor();
            const { texts, faces } = await page.evaluate(contrasts);
            t.diagnostic(`lowest contrast ${texts[0].ratio.toFixed(2)}:1 (${texts[0].what})`);
            for (const face of faces) assert.ok(face < 0.1, `a window's face is light (relative luminance ${face.toFixed(2)})`);
            for (const text of texts) assert.ok(text.ratio >= 4.5, `${text.what} at ${text.ratio.toFixed(2)}:1`);
        } finally {
            await page.close();
        }
    });
}

// Turned on its side in the middle of a draw, and back: the draw goes
// on to its end, the numbers shown are the numbers announced, once, and the
// number boxes never change size while their digits do.
test('a phone turned during a draw', async (t) => {
    // The smallest phone: turned, it is still narrower than the program's windows in every engine.
    const upright = SCREENS[0];
    const side = { width: upright.height, height: upright.width };
    const page = await openOn(upright);
    try {
        await page.evaluate(() => {
            window.__announced = [];
            const region = document.getElementById('announcer');
            new MutationObserver(() => window.__announced.push(region.textContent))
                .observe(region, { subtree: true, childList: true, characterData: true });
            window.__shift = 0;
            // Chromium's Cumulative Layout Shift; other engines report no layout shifts.
            if (PerformanceObserver.supportedEntryTypes?.includes('layout-shift')) {
                new PerformanceObserver((list) => {
                    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.__shift += entry.value;
                }).observe({ type: 'layout-shift' });
            }
            // Each number box's size at every change of its digits.
            window.__boxes = new Set();
            const labels = [...document.querySelectorAll('#desktop > section.window .label')].slice(1);
            new MutationObserver(() => {
                for (const label of labels) {
                    const box = label.getBoundingClientRect();
                    window.__boxes.add(`${innerWidth} ${box.width.toFixed(1)}×${box.height.toFixed(1)}`);
                }
            }).observe(document.getElementById('desktop'), { subtree: true, childList: true, characterData: true });
            // When the page took each new size.
            window.__turns = [];
            addEventListener('resize', () => window.__turns.push({ t: performance.now(), width: innerWidth }));
        });
        await page.tap(button('START'));
        await page.waitForFunction(() => [...document.querySelectorAll('.label')].slice(1).some((label) => label.textContent !== '0'));
        await page.turn(side);
        // The draw goes on while the phone is on its side: a number changes at that width.
        await page.waitForFunction((width) => [...window.__boxes].some((entry) => entry.startsWith(`${width} `)), side.width);
        await page.turn(upright);
        await page.waitForFunction((width) => window.__turns.at(-1)?.width === width, upright.width);
        // The turn's own work, laying out and painting the new size, counts as driven.
        await twoFrames(page);
        const turnedUntil = await pageNow(page);
        const changes = await waitForDrawsEnd(page, 5);
        // Both turns inside the draw, the last number still to come: otherwise nothing here was turned during a draw.
        const turns = await page.evaluate(() => window.__turns);
        const sideways = turns.find((turn) => turn.width === side.width);
        const back = turns.findLast((turn) => turn.width === upright.width);
        const [began, ended] = [changes[0].t, changes[changes.length - 1].t];
        t.diagnostic(`draw from ${began.toFixed(0)} to ${ended.toFixed(0)} ms; turned at ${sideways?.t.toFixed(0)}, back at ${back?.t.toFixed(0)}`);
        assert.ok(sideways && back && began < sideways.t && sideways.t < back.t && back.t < ended,
            `the turns (${JSON.stringify(turns)}) were not both inside the draw, ${began.toFixed(0)} to ${ended.toFixed(0)} ms`);
        const { finals } = checkDraws(assert, changes, 5, { drivenUntil: turnedUntil });
        await page.waitForFunction(() => window.__announced.length > 0, null, { timeout: 30000 });
        const seen = await page.evaluate(survey);
        assert.deepEqual(seen.numbers.map((number) => number.text), finals, 'the numbers shown are not the draw\'s last');
        assert.deepEqual(await page.evaluate(() => window.__announced), [`Numeri estratti: ${finals.join(', ')}`],
            'announced other than once, with the numbers shown');
        assertNumbers(seen, 0.11 * upright.width, 'after the turns');
        assert.deepEqual(seen.clipped, [], 'clipped numbers after the draw');
        // Per width the page had, one box size for all five numbers through the whole draw.
        const boxes = await page.evaluate(() => [...window.__boxes]);
        const widths = new Set(boxes.map((entry) => entry.split(' ')[0]));
        assert.equal(boxes.length, widths.size, `number boxes changed size while the digits changed: ${boxes}`);
        if (can.devtools) {
            const shift = await page.evaluate(() => window.__shift);
            t.diagnostic(`Cumulative Layout Shift over the draw: ${shift.toFixed(4)}`);
            assert.ok(shift <= 0.1, `Cumulative Layout Shift ${shift.toFixed(3)} over the draw`);
        }
    } finally {
        await page.close();
    }
});
