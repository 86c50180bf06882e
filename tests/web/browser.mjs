// What the browser tests share: the site served on 127.0.0.1, this run's
// engine, and a record, kept inside the page, of what the page showed and when.
import { fileURLToPath } from 'node:url';
import { resolve } from 'node:path';
import { ENGINE, launch } from './engines.mjs';
import { serveSite } from './server.mjs';
import './deadline.mjs';

export { ENGINE };
const ROOT = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const SITE = process.env.ESTRAZIA_SITE || resolve(ROOT, 'build/web/site');
export const WASM_TESTS = process.env.ESTRAZIA_WASM_TESTS || resolve(ROOT, 'build/web/wasm-tests');

export const MAIN_TITLE = ' Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008';
export const CYCLE_ENTRIES = ['5 Cicli', '10 Cicli', '15 Cicli', '20 Cicli', '25 Cicli'];
export const PAUSES = [100, 150, 200, 250, 300];
export const NUMBER_XS = [60, 170, 280, 390, 500];
// A second build of the site whose "Dona" opens a page the tests serve themselves.
export const DONATION_TEST_SITE = process.env.ESTRAZIA_DONATION_SITE || resolve(ROOT, 'build/web-donation/site');
export const DONATION_TEST_ADDRESS = process.env.ESTRAZIA_DONATION_URL || 'https://localhost:47443/estrazia/dona?da=estrazia';

// The program's windows: the page's first frame becomes the main window once the program runs.
export const FIRST_FRAME = '#desktop[data-first-frame] > section.window';
export const MAIN = '#desktop:not([data-first-frame]) > section.window:nth-of-type(1)';
export const INFO = '#desktop:not([data-first-frame]) > section.window:nth-of-type(2)';
export const button = (caption) => `${MAIN} .client button.button:text-is("${caption}")`;
export const DROP_DOWN = `${MAIN} .client select.drop-down`;

// Run before the page's own scripts: a browser with no WebAssembly at all (an iPhone in Lockdown Mode).
export const WITHOUT_WEBASSEMBLY = () => { delete window.WebAssembly; };

// The program's files the page itself fetched (the offline worker's downloads are its own).
export const programFiles = (page) => page.evaluate(() => performance.getEntriesByType('resource')
    .map((entry) => new URL(entry.name).pathname).filter((path) => /^\/estrazia/.test(path)).sort());

// Installed before any of the page's scripts: every label change, window
// added or removed, the ended notice and every console.debug line, in the
// order they happened, each with the page's clock. Mutations still pending
// are taken before a trace line is noted, so the order is exact. The texts
// the first frame is built with are no label's change.
function recorder() {
    const events = [];
    window.__timeline = events;
    const note = (entry) => events.push({ t: performance.now(), ...entry });
    const labelOf = (node) => {
        const element = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
        return element && element.closest ? element.closest('.label') : null;
    };
    const take = (records) => {
        for (const record of records) {
            const label = labelOf(record.target);
            if (label && document.querySelector('#desktop[data-first-frame]')) continue;
            if (label) {
                note({ kind: 'label', rect: label.dataset.rect, text: label.textContent });
                continue;
            }
            for (const node of record.addedNodes) {
                if (node.nodeType !== Node.ELEMENT_NODE) continue;
                if (node.matches('section.window'))
                    note({ kind: 'window-added', title: node.querySelector('.title')?.textContent });
                else if (node.matches('section.ended')) note({ kind: 'ended' });
            }
            for (const node of record.removedNodes) {
                if (node.nodeType === Node.ELEMENT_NODE && node.matches('section.window'))
                    note({ kind: 'window-removed', title: node.querySelector('.title')?.textContent });
            }
        }
    };
    const observer = new MutationObserver(take);
    observer.observe(document, { subtree: true, childList: true, characterData: true });
    window.addEventListener('error', (event) => note({ kind: 'error', text: String(event.message) }));
    window.addEventListener('unhandledrejection', (event) => note({ kind: 'error', text: String(event.reason) }));
    const debug = console.debug;
    console.debug = function (...parts) {
        take(observer.takeRecords());
        note({ kind: 'trace', text: parts.join(' ') });
        return debug.apply(this, parts);
    };
}

// A site served with the record of what it shows; stop() ends it.
export function serveRecorded(root, { inject = [], ...options } = {}) {
    return serveSite(root, { inject: [recorder, ...inject], ...options });
}

// A served site and this run's engine for one test file; close() ends both.
export async function start(root = SITE, { inject = [] } = {}) {
    const site = await serveRecorded(root, { inject });
    // An engine that cannot start fails the tests at once, and leaves no server behind to keep them waiting.
    const engine = await launch().catch(async (error) => {
        await site.stop();
        throw error;
    });
    return {
        url: site.url,
        engine,
        requests: site.requests,
        open: (options) => openProgram(engine, site.url, options),
        async close() {
            await engine.close();
            await site.stop();
        },
    };
}

// Engines for the looks a test file asks for (a touch screen, the dark theme), each
// launched the first time it is asked for; close() ends them all.
export function engineLooks() {
    const started = new Map();
    return {
        engine({ touch = false, dark = false } = {}) {
            const key = `${touch} ${dark}`;
            if (!started.has(key)) started.set(key, launch({ touch, dark }));
            return started.get(key);
        },
        close: () => Promise.all([...started.values()].map((engine) => engine.then((e) => e.close()).catch(() => {}))),
    };
}

// A fresh page showing the program, ready once its main window's buttons stand.
export async function openReadyPage(engine, url, options = {}) {
    const page = await engine.open(options);
    try {
        await page.goto(url);
        await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
    } catch (error) {
        await page.close().catch(() => {});
        throw error;
    }
    return page;
}

// The same, with the program's trace lines and errors at hand.
export async function openProgram(engine, url, options = {}) {
    const page = await openReadyPage(engine, url, options);
    return {
        page,
        traces: () => traces(page),
        errors: () => page.evaluate(() => window.__timeline.filter((entry) => entry.kind === 'error').map((entry) => entry.text)),
        close: () => page.close(),
    };
}

// The program's trace lines, in the order written.
export async function traces(page) {
    return (await timeline(page)).filter((entry) => entry.kind === 'trace').map((entry) => entry.text);
}

export function timeline(page) {
    return page.evaluate(() => window.__timeline.slice());
}

export const pageNow = (page) => page.evaluate(() => performance.now());

// Two frames on: whatever the page changed before has been painted.
export const twoFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));

// The column (0..4) a recorded label change belongs to; -1 for the banner.
export function columnOf(change) {
    const [x, y] = change.rect.split(' ').map(Number);
    return y === 90 ? NUMBER_XS.indexOf(x) : -1;
}

export async function numberChanges(page) {
    return (await timeline(page)).filter((entry) => entry.kind === 'label' && columnOf(entry) >= 0);
}

// Waits until the draws begun by a START are over: a whole number of draws'
// changes and then a stillness far longer than the longest pause. Only a
// stall fails it, so however many re-draws follow, they are waited for.
export async function waitForDrawsEnd(page, cycles, { quietMs = 1200, stallMs = 15000 } = {}) {
    const perDraw = 5 * cycles;
    let seen = -1;
    let progress = Date.now();
    for (;;) {
        const changes = await numberChanges(page);
        const now = await pageNow(page);
        const last = changes.length ? changes[changes.length - 1].t : now;
        if (changes.length > 0 && changes.length % perDraw === 0 && now - last >= quietMs) return changes;
        if (changes.length !== seen) {
            seen = changes.length;
            progress = Date.now();
        } else if (Date.now() - progress > stallMs) {
            throw new Error(`the draws stalled after ${changes.length} changes of numbers`);
        }
        await new Promise((wait) => setTimeout(wait, 200));
    }
}

// Splits a START's changes of numbers into draws and checks each: n changes
// per column, column after column, whole numbers 0..90, and a re-draw only
// where the rule asks one. Returns the draws and the median beat per column.
// A test that drives the page during a draw passes the page time its input
// ended: the driver's clicks run on the page's own thread and hold its timers
// back, so a gap begun before then is judged only for not ending early.
export function checkDraws(assert, changes, cycles, { drivenUntil = -Infinity } = {}) {
    const perDraw = 5 * cycles;
    assert.ok(changes.length > 0 && changes.length % perDraw === 0,
        `${changes.length} changes of numbers is not a whole number of ${cycles}-cycle draws`);
    const draws = [];
    for (let at = 0; at < changes.length; at += perDraw) draws.push(changes.slice(at, at + perDraw));
    const expectedColumns = PAUSES.flatMap((_, column) => Array(cycles).fill(column));
    const gaps = PAUSES.map(() => []);
    const undrivenGaps = PAUSES.map(() => []);
    for (const [index, draw] of draws.entries()) {
        assert.deepEqual(draw.map(columnOf), expectedColumns, `columns in turn in draw ${index + 1}`);
        for (const change of draw)
            assert.match(change.text, /^(\d|[1-8]\d|90)$/, `a number 0..90 in draw ${index + 1}`);
        for (let at = 1; at < draw.length; ++at) {
            const column = columnOf(draw[at]);
            if (column !== columnOf(draw[at - 1])) continue;
            const gap = draw[at].t - draw[at - 1].t;
            gaps[column].push(gap);
            if (draw[at - 1].t >= drivenUntil) undrivenGaps[column].push(gap);
        }
    }
    // Every equal pair, taken in order on the latest values, asks one more draw.
    const values = draws.map((draw) => PAUSES.map((_, column) => draw[(column + 1) * cycles - 1].text));
    let current = 0;
    for (let left = 0; left < 5; ++left)
        for (let right = left + 1; right < 5; ++right)
            if (values[current][left] === values[current][right]) {
                ++current;
                assert.ok(current < draws.length, `equal pair ${left + 1}-${right + 1} was not drawn again`);
            }
    assert.equal(draws.length, current + 1, 'draws beyond those the equal pairs ask');
    const beats = gaps.map(median);
    beats.forEach((beat, column) => {
        const pause = PAUSES[column];
        const undriven = undrivenGaps[column].length > 0 ? median(undrivenGaps[column]) : null;
        assert.ok(beat >= 0.9 * pause && (undriven === null || undriven <= 1.15 * pause),
            `column ${column + 1} beats every ${beat.toFixed(1)} ms` +
            (undriven === null || undrivenGaps[column].length === gaps[column].length ? '' : ` (${undriven.toFixed(1)} ms once undriven)`) +
            `, not ${pause} ms (gaps ${gaps[column].map(Math.round)})`);
    });
    return { draws, beats, finals: values[values.length - 1] };
}

// Waits until the trace has a line, up to a generous time.
export async function waitForTrace(page, line, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        const written = await traces(page);
        if (written.includes(line)) return;
        if (Date.now() > deadline) throw new Error(`no trace line "${line}"; got ${JSON.stringify(written)}`);
        await new Promise((wait) => setTimeout(wait, 50));
    }
}

// Each gadget of a window's client area: its class, text and box relative to the client.
export function gadgets(page, windowSelector) {
    return page.locator(`${windowSelector} .client`).evaluate((client) => {
        const origin = client.getBoundingClientRect();
        return [...client.querySelectorAll('.label, .drop-down, .button, .text-area')].map((element) => {
            const box = element.getBoundingClientRect();
            const style = getComputedStyle(element);
            return {
                kind: element.classList[0],
                text: element.tagName === 'TEXTAREA' || element.tagName === 'SELECT' ? element.value : element.textContent,
                dataRect: element.dataset.rect,
                box: [box.left - origin.left, box.top - origin.top, box.width, box.height],
                fontSize: style.fontSize,
                fontWeight: style.fontWeight,
                whiteSpace: style.whiteSpace,
            };
        });
    });
}

export async function frameBox(page, windowSelector) {
    const box = await page.locator(windowSelector).boundingBox();
    return [box.x, box.y, box.width, box.height];
}

export function assertNear(assert, actual, expected, tolerance, what) {
    assert.equal(actual.length, expected.length, what);
    actual.forEach((value, at) => {
        assert.ok(Math.abs(value - expected[at]) <= tolerance,
            `${what}: ${JSON.stringify(actual)} is not ${JSON.stringify(expected)} within ±${tolerance}`);
    });
}

export function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
