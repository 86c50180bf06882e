// A new user's first visit, as the server sees it: every request the engine makes
// until the program stands and it has asked for the page's icon, for what it
// takes beyond the page, and for the worker that keeps the site offline, each
// with its body's bytes gzipped (as a host sends them). The worker's script is
// held back, so the offline copy it downloads after the visit stays out of the
// count. The page's icon is the drawing itself: no engine asks for xico.ico, and
// the whole visit, whatever the engine asks for, stays small.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { ENGINE, MAIN, SITE } from './browser.mjs';
import { launch } from './engines.mjs';
import { TEST_PREFIX, serveSite } from './server.mjs';

const MOST_BYTES = 35000;
// What an engine asks for beyond the page's own files, waited for so that it is counted:
// Firefox takes the touch icon, kept for phones, as a rich icon of its own on every visit.
const BEYOND = { chromium: [], firefox: ['/apple-touch-icon.png'], webkit: [] }[ENGINE];
const WORKER = '/sw.js';

async function gzippedBytes(request) {
    if (request.status !== 200) return 0;
    const body = await readFile(join(SITE, request.path === '/' ? 'index.html' : request.path));
    return gzipSync(body, { level: 9 }).length;
}

test(`a first visit in ${ENGINE}: every request and its gzipped bytes, no xico.ico, at most ${MOST_BYTES / 1000} KB`, async (t) => {
    const site = await serveSite(SITE, { hold: [WORKER] });
    const engine = await launch().catch(async (error) => {
        await site.stop();
        throw error;
    });
    try {
        const page = await engine.open({ width: 1280, height: 800 });
        await page.goto(site.url);
        await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
        // Asked for last: the worker's script after the load, the icons whenever the engine takes them
        // (the program's own files, asked for after the first paint, are in: the program has the window).
        await page.waitForFunction(() => document.readyState === 'complete');
        const icon = await page.evaluate(() => new URL(document.querySelector('link[rel="icon"]').href).pathname);
        const asked = (path) => site.requests.some((request) => request.path === path);
        const awaited = [WORKER, icon, ...BEYOND];
        const deadline = Date.now() + 30000;
        while (!awaited.every(asked)) {
            if (Date.now() > deadline) throw new Error(`${ENGINE} never asked for ${awaited.filter((path) => !asked(path)).join(', ')}`);
            await page.waitForTimeout(50);
        }
        const pointsAtIco = await page.evaluate(() => [...document.querySelectorAll('[href], [src]')]
            .map((element) => element.href || element.src).filter((address) => /xico\.ico/i.test(address)));

        // Every answer but the held script's has gone whole before it is counted.
        const unfinished = () => site.requests.filter((request) => request.path !== WORKER && request.status === undefined);
        while (unfinished().length > 0) {
            if (Date.now() > deadline) throw new Error(`answers never finished: ${unfinished().map((request) => request.path).join(', ')}`);
            await page.waitForTimeout(50);
        }
        const visit = site.requests.filter((request) => !request.path.startsWith(TEST_PREFIX));
        // The held script's answer has not gone yet: it counts as the host will send it.
        for (const request of visit) if (request.path === WORKER) request.status = 200;
        let total = 0;
        const counted = new Set();
        for (const request of visit) {
            const bytes = await gzippedBytes(request);
            total += bytes;
            const note = BEYOND.includes(request.path) ? ' (the engine\'s own)' : counted.has(request.path) ? ' (again)' : '';
            counted.add(request.path);
            t.diagnostic(`${request.path} ${request.status} ${bytes} B${note}`);
        }
        t.diagnostic(`${visit.length} requests, ${total} B gzipped in all`);
        assert.deepEqual(visit.filter((request) => /xico\.ico$/i.test(request.path)).map((request) => request.path), [], 'asked for xico.ico');
        assert.deepEqual(pointsAtIco, [], 'the page points at xico.ico');
        assert.ok(total <= MOST_BYTES, `a first visit of ${total} B gzipped in ${ENGINE}, over ${MOST_BYTES} B`);
    } finally {
        site.release();
        await engine.close();
        await site.stop();
    }
});
