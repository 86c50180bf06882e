// A new user's first visit, as the server sees it: every request the page makes
// until the program stands and the page has asked for its icon and for the
// worker that keeps the site offline, each with its body's bytes gzipped (as a
// host sends them). The worker's script is held back, so the offline copy it
// downloads after the visit stays out of the count. The page's icon is the
// drawing itself: no engine asks for xico.ico, and the visit stays small.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { ENGINE, MAIN, SITE } from './browser.mjs';
import { launch } from './engines.mjs';
import { TEST_PREFIX, serveSite } from './server.mjs';

const MOST_BYTES = 35000;
// What an engine asks for beyond the page's own files, each named, measured and shown, and
// held apart from the page's 35 KB: Firefox takes the touch icon as a rich icon of its own,
// and WebKitGTK's fetch() never takes the WebAssembly its preload brought, so asks again.
const BEYOND = { chromium: [], firefox: ['/apple-touch-icon.png'], webkit: ['/estrazia.wasm'] }[ENGINE];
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
        // Asked for last: the worker's script after the load, and the icon whenever the engine takes it.
        await page.waitForFunction(() => document.readyState === 'complete');
        const icon = await page.evaluate(() => new URL(document.querySelector('link[rel="icon"]').href).pathname);
        const asked = (path) => site.requests.some((request) => request.path === path);
        const deadline = Date.now() + 30000;
        while (!(asked(WORKER) && asked(icon))) {
            if (Date.now() > deadline) throw new Error(`never asked for ${asked(WORKER) ? icon : WORKER}`);
            await page.waitForTimeout(50);
        }
        const pointsAtIco = await page.evaluate(() => [...document.querySelectorAll('[href], [src]')]
            .map((element) => element.href || element.src).filter((address) => /xico\.ico/i.test(address)));

        const visit = site.requests.filter((request) => !request.path.startsWith(TEST_PREFIX));
        // The held script's answer has not gone yet: it counts as the host will send it.
        for (const request of visit) if (request.path === WORKER) request.status = 200;
        let total = 0;
        let beyond = 0;
        const counted = new Set();
        for (const request of visit) {
            const bytes = await gzippedBytes(request);
            total += bytes;
            // The engine's own extra: a file the page does not use, or the second time the page's file comes.
            const extra = BEYOND.includes(request.path) && (request.path.endsWith('.png') || counted.has(request.path));
            if (extra) beyond += bytes;
            counted.add(request.path);
            t.diagnostic(`${request.path} ${request.status} ${bytes} B${extra ? ' (the engine\'s own)' : ''}`);
        }
        t.diagnostic(`${visit.length} requests, ${total} B gzipped: the page's ${total - beyond} B, the engine's own ${beyond} B`);
        assert.deepEqual(visit.filter((request) => /xico\.ico$/i.test(request.path)).map((request) => request.path), [], 'asked for xico.ico');
        assert.deepEqual(pointsAtIco, [], 'the page points at xico.ico');
        assert.ok(total - beyond <= MOST_BYTES, `a first visit of ${total - beyond} B gzipped`);
        // Each extra named is there, so the list never outlives what it names.
        for (const path of BEYOND) assert.ok(beyond > 0 && asked(path), `${ENGINE} no longer asks for its own ${path}`);
    } finally {
        site.release();
        await engine.close();
        await site.stop();
    }
});
