// What a sheet covers is out of everyone's reach. On a phone HELP and
// DONAZIONI cover the whole screen, so the main window under them leaves the
// accessibility tree a screen reader walks, Tab's order and a finger's reach,
// and comes back with the focus where it was when the sheet closes. A mouse on
// a wide screen keeps overlapping windows, each reachable, as on a desktop.
// WebKitGTK under Xvfb has no touch screen: there the phone is a narrow frame.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINE, INFO, MAIN, SITE, button, engineLooks, openReadyPage, serveRecorded } from './browser.mjs';

// Chromium's tree through DevTools, Firefox's through WebDriver BiDi; WebKitGTK shows its tree
// over AT-SPI only (its WebDriver's computed role is the element's own, inert or not), so there
// Tab and a finger show what the sheet covers.
const TREE = ENGINE !== 'webkit';
// The main window's controls as a screen reader names them: its close box shares
// its name with the sheet's, so with a sheet open one "Chiudi" is left.
const MAIN_CONTROLS = [
    ['button', 'START'], ['button', 'HELP'], ['button', 'DONAZIONI'], ['button', 'END'], ['combobox', 'Numero di cicli'],
];
const PHONE = { width: 390, height: 844, phone: true };
const DESKTOP = { width: 1280, height: 800, phone: false };

let site;
let looks;
before(async () => {
    site = await serveRecorded(SITE);
    looks = engineLooks();
});
after(async () => {
    await looks?.close();
    await site?.stop();
});

async function openOn(screen) {
    return openReadyPage(await looks.engine({ touch: screen.phone }), site.url, screen);
}

// How many of each of the main window's controls, and of close boxes, the accessibility tree holds.
async function reachable(page) {
    const counts = {};
    for (const [role, name] of [...MAIN_CONTROLS, ['button', 'Chiudi']]) counts[name] = await page.accessible(role, name);
    return counts;
}

// The tree as expected: an engine brings it up to date after the page changes, in a task of
// its own, so it is read again for up to 10 s before the counts are judged.
async function assertTree(page, expected, what) {
    if (!TREE) return;
    const deadline = Date.now() + 10000;
    let counts = await reachable(page);
    while (JSON.stringify(counts) !== JSON.stringify(expected) && Date.now() < deadline) {
        await page.waitForTimeout(100);
        counts = await reachable(page);
    }
    assert.deepEqual(counts, expected, what);
}

const everyOnce = Object.fromEntries([...MAIN_CONTROLS.map(([, name]) => [name, 1]), ['Chiudi', 1]]);

// Runs in the page: where the focus is, by the window that holds it.
function focusPlace() {
    const focused = document.activeElement;
    if (!focused || focused === document.body) return 'nothing';
    const frame = focused.closest('#desktop > section.window');
    if (!frame) return 'elsewhere';
    return frame.getAttribute('role') === 'dialog' ? 'sheet' : 'main window';
}

// Tab pressed `times` times: where the focus went each time.
async function tabStops(page, times) {
    const stops = [];
    for (let press = 0; press < times; ++press) {
        await page.keyboard.press('Tab');
        stops.push(await page.evaluate(focusPlace));
    }
    return stops;
}

for (const opener of ['HELP', 'DONAZIONI']) {
    test(`${opener} as a sheet on a phone: the main window out of reach, back with the focus when it closes`, async () => {
        const page = await openOn(PHONE);
        try {
            assert.ok(await page.evaluate(() => document.documentElement.classList.contains('fitted')), 'the phone layout');
            await assertTree(page, everyOnce, 'before the sheet');
            const startBox = await page.locator(button('START')).boundingBox();
            await page.focus(button(opener));
            await page.tap(button(opener));
            await page.locator(INFO).waitFor();

            const hidden = Object.fromEntries(MAIN_CONTROLS.map(([, name]) => [name, 0]));
            const covered = { ...hidden, Chiudi: 1 };
            await assertTree(page, covered, 'the main window in the accessibility tree');
            const stops = await tabStops(page, 8);
            assert.ok(!stops.includes('main window') && !stops.includes('elsewhere'), `Tab left the sheet: ${stops}`);
            assert.ok(stops.filter((stop) => stop === 'sheet').length >= 4, `Tab stayed off the sheet: ${stops}`);

            // A finger where START was meets the sheet, and nothing reaches the main window.
            await page.evaluate(() => {
                window.__reachedMain = [];
                const main = document.querySelector('#desktop > section.window');
                for (const kind of ['pointerdown', 'touchstart', 'click'])
                    main.addEventListener(kind, (event) => window.__reachedMain.push(event.type), true);
            });
            const centre = { x: startBox.x + startBox.width / 2, y: startBox.y + startBox.height / 2 };
            const under = await page.evaluate(({ x, y }) => {
                const found = document.elementFromPoint(x, y);
                return found && found.closest('#desktop > section.window')?.getAttribute('role');
            }, centre);
            assert.equal(under, 'dialog', 'what stands where START was');
            await page.tapAt(centre.x, centre.y);
            assert.equal(await page.locator(INFO).count(), 1, 'the sheet closed');
            assert.deepEqual(await page.evaluate(() => window.__reachedMain), [], 'a tap reached the main window');

            await page.tap(`${INFO} .close`);
            await page.locator(INFO).waitFor({ state: 'detached' });
            await assertTree(page, everyOnce, 'after the sheet');
            assert.equal(await page.evaluate(() => document.activeElement.textContent), opener, 'the focus after the sheet');
            assert.ok((await tabStops(page, 2)).includes('main window'), 'Tab does not reach the main window again');
        } finally {
            await page.close();
        }
    });
}

// Where the focus can be while a sheet is open: past its last control, on the page itself.
const onThePage = () => document.activeElement?.blur();
const onTheText = () => document.querySelector('#desktop > section.window[role="dialog"] .text-area').focus();
for (const [opener, where, focus] of [['DONAZIONI', 'the page itself', onThePage], ['HELP', 'the sheet\'s text', onTheText]]) {
    test(`on a phone, Escape closes ${opener}'s sheet with the focus on ${where}`, async () => {
        const page = await openOn(PHONE);
        try {
            await page.tap(button(opener));
            await page.locator(INFO).waitFor();
            await page.evaluate(focus);
            await page.keyboard.press('Escape');
            await page.locator(INFO).waitFor({ state: 'detached' });
            assert.equal(await page.evaluate(() => document.activeElement.textContent), opener, 'the focus after the sheet');
        } finally {
            await page.close();
        }
    });
}

test('a mouse on a wide screen: Escape closes HELP only with the focus in it', async () => {
    const page = await openOn(DESKTOP);
    try {
        await page.click(button('HELP'));
        await page.locator(INFO).waitFor();
        const onStart = () => document.querySelector('#desktop > section.window .button').focus();
        for (const [where, away] of [['on START', onStart], ['on the page itself', onThePage]]) {
            await page.evaluate(away);
            await page.keyboard.press('Escape');
            // A close request is taken within a task or two; this gives it far longer.
            await page.waitForTimeout(300);
            assert.equal(await page.locator(INFO).count(), 1, `HELP closed by Escape with the focus ${where}`);
        }
        await page.focus(`${INFO} .text-area`);
        await page.keyboard.press('Escape');
        await page.locator(INFO).waitFor({ state: 'detached' });
    } finally {
        await page.close();
    }
});

test('a mouse on a wide screen: HELP overlaps the main window, both reachable; narrowed, HELP becomes a sheet', async () => {
    const page = await openOn(DESKTOP);
    try {
        assert.ok(!(await page.evaluate(() => document.documentElement.classList.contains('fitted'))), 'the program\'s pixels');
        await page.click(button('HELP'));
        await page.locator(INFO).waitFor();
        const both = { ...everyOnce, Chiudi: 2 };
        await assertTree(page, both, 'both windows in the accessibility tree');
        assert.ok((await tabStops(page, 8)).includes('main window'), 'Tab does not reach the main window');

        // The screen narrows under the program's windows: the same window becomes a sheet that covers the rest.
        await page.turn({ width: 600, height: 800 });
        await page.waitForFunction(() => document.documentElement.classList.contains('fitted'));
        const underSheet = { ...both, START: 0, HELP: 0, DONAZIONI: 0, END: 0, 'Numero di cicli': 0, Chiudi: 1 };
        await assertTree(page, underSheet, 'the main window under the sheet');
        await page.turn({ width: DESKTOP.width, height: DESKTOP.height });
        await page.waitForFunction(() => !document.documentElement.classList.contains('fitted'));
        await assertTree(page, both, 'the main window beside HELP again');
    } finally {
        await page.close();
    }
});
