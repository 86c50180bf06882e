// What the tests of the installed, offline web app share: the built site or a
// copy of it served on 127.0.0.1, this run's engine with a profile of its own
// (as a user's browser keeps a site's data), the wait for the service worker,
// and a whole draw.
import { mkdtemp, readdir, copyFile, rm, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { CHROMIUM_ARGS, launch } from './engines.mjs';
import { serveSite } from './server.mjs';
import { SITE, MAIN, button } from './browser.mjs';

export { CHROMIUM_ARGS, SITE, MAIN, button };
export const ROOT = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const WORKER_TEMPLATE = resolve(ROOT, 'platform/web/site/sw.js');
export const WORKER_SCRIPT = resolve(ROOT, 'platform/web/offline_cache.py');

export const run = promisify(execFile);

export async function temporaryFolder(prefix) {
    return mkdtemp(join(tmpdir(), `estrazia-${prefix}-`));
}

// The site's files as the build declares them for the service worker, beside the site's folder.
export const SITE_LIST = process.env.ESTRAZIA_SITE_LIST || resolve(SITE, '..', 'site-files.txt');
export async function siteFiles() {
    return (await readFile(SITE_LIST, 'utf8')).split('\n').filter(Boolean).sort();
}

export async function copySite(to) {
    for (const name of await readdir(SITE)) await copyFile(join(SITE, name), join(to, name));
}

// Writes the folder's sw.js the way the build does; returns its cache's name.
export async function writeWorker(folder) {
    await run('python3', [WORKER_SCRIPT, folder, WORKER_TEMPLATE, SITE_LIST]);
    return cacheNameOf(folder);
}

export async function cacheNameOf(folder) {
    const worker = await readFile(join(folder, 'sw.js'), 'utf8');
    return JSON.parse(/^const CACHE = (.*);$/m.exec(worker)[1]);
}

// Noted before the page's own scripts: every error the page raised.
export function errorRecorder() {
    window.__errors = [];
    window.addEventListener('error', (event) => window.__errors.push(String(event.message)));
    window.addEventListener('unhandledrejection', (event) => window.__errors.push(String(event.reason)));
}

// A served folder; stop() closes even the connections kept alive, as a network that went away would.
export function serveFolder(folder, { inject = [errorRecorder] } = {}) {
    return serveSite(folder, { inject });
}

// This run's engine with a fresh profile of its own; close() ends it and removes the profile.
export async function openBrowser({ width = 1280, height = 800 } = {}) {
    const engine = await launch({ profile: true });
    const page = await engine.open({ width, height }).catch(async (error) => {
        await engine.close().catch(() => {});
        throw error;
    });
    return {
        engine,
        page,
        // The errors of the document now shown (a page loaded offline runs without the recorder).
        errors: () => page.evaluate(() => window.__errors ?? []),
        close: () => engine.close(),
    };
}

export async function waitForProgram(page) {
    await page.locator(button('END')).waitFor({ timeout: 30000 });
}

// The service worker has installed, precached the site and taken the page over.
export async function waitForWorker(page) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
}

export function cacheContents(page) {
    return page.evaluate(async () => {
        const names = await caches.keys();
        const contents = {};
        for (const name of names) {
            const cache = await caches.open(name);
            contents[name] = (await cache.keys()).map((request) => new URL(request.url).pathname).sort();
        }
        return { names, contents };
    });
}

// Retries a check until it holds, across the page's own reloads.
export async function eventually(check, what, timeoutMs = 30000) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
        try {
            last = await check();
            if (last.ok) return last;
        } catch (error) {
            last = { error: error.message };  // the page was reloading
        }
        if (Date.now() > deadline) throw new Error(`${what}: never came; last seen ${JSON.stringify(last)}`);
        await new Promise((wait) => setTimeout(wait, 100));
    }
}

// Presses START at 5 cycles and waits for the draw to end: the five number
// labels (the main window's labels after the banner) set a whole number of
// draws' worth of times (a draw may be repeated), then still for far longer
// than the longest pause. Returns the labels' final texts.
export async function draw(page) {
    await page.evaluate((main) => {
        const numbers = [...document.querySelectorAll(`${main} div.label`)].slice(1);
        const record = { sets: 0, last: performance.now() };
        window.__numberSets = record;
        const observer = new MutationObserver((changes) => {
            record.sets += changes.filter((change) => change.type === 'childList').length;
            record.last = performance.now();
        });
        for (const label of numbers) observer.observe(label, { childList: true });
    }, MAIN);
    await page.locator(button('START')).click();
    const perDraw = 5 * 5;
    const settled = await eventually(() => page.evaluate(({ main, perDraw }) => {
        const { sets, last } = window.__numberSets;
        const texts = [...document.querySelectorAll(`${main} div.label`)].map((label) => label.textContent);
        return { ok: sets > 0 && sets % perDraw === 0 && performance.now() - last > 1500, sets, texts };
    }, { main: MAIN, perDraw }), 'the end of the draw', 60000);
    return settled;
}
