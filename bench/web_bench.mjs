// Measures the browser build in one engine (ESTRAZIA_ENGINE: chromium, firefox
// or webkit, as the browser tests run them) and prints one JSON object for
// desktop_bench.py's table: the draw's pacing (measured / pauses, the desktop
// rows' measure), the bytes a first visit transfers, gzipped, the time from
// navigation until the five number labels are on screen, against the same for
// a plain HTML page of the same controls served beside it (the median of each
// pair's ratio, the pairs' pages opened in turn, the plain one first every
// other time), with where the page's time goes, and, in Chromium, the page's
// own processor time while idle and Lighthouse's mobile performance score,
// which scales with the host's processor. The same pacing and start again for
// the page in a browser without WebAssembly, which runs the JavaScript build.
// Usage: node bench/web_bench.mjs SITE_DIR [--pacing-runs N] [--startup-runs N] [--idle-seconds S]
//        [--start-only] [--beside OTHER_SITE_DIR]
// --start-only: the start and the first visit alone, to try a change to the page's head quickly.
// --beside: another build of the site (an older one, say) started in the same runs, in turn
// with the two others, against the same plain page: a change measured before and after at once.
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINE, can, launch } from '../tests/web/engines.mjs';
import { serveSite } from '../tests/web/server.mjs';
import { lighthouse } from '../tests/web/lighthouse.mjs';
// A browser with no WebAssembly at all, before the page's own scripts.
const WITHOUT_WEBASSEMBLY = () => { delete window.WebAssembly; };
const PAUSES_PER_CYCLE_MS = 100 + 150 + 200 + 250 + 300;
// One pair's ratio moves by a frame or more on a shared machine: with 11 pairs
// the median moved by a tenth or more from one run to the next.
const STARTUP_RUNS = 21;

// Inside the page: when each number label changed, and when the program ended.
function watchLabels() {
    window.benchLog = { changes: [], ended: null, shown: null, closed: null, window: null, running: null };
    // The program has taken over the first frame the page was written with.
    new MutationObserver(() => {
        if (window.benchLog.running === null && !document.querySelector('#desktop[data-first-frame]'))
            window.benchLog.running = performance.now();
    }).observe(document, { attributes: true, attributeFilter: ['data-first-frame'], subtree: true });
    document.addEventListener('click', (event) => {
        if (event.target.closest('.close')) window.benchLog.closed = performance.now();
    }, true);
    new MutationObserver(() => {
        const log = window.benchLog;
        if (log.ended === null && document.querySelector('.ended')) log.ended = performance.now();
        if (log.window === null && document.querySelector('.window')) log.window = performance.now();
        const labels = document.querySelectorAll('.label');
        if (log.shown === null && labels.length >= 6)
            requestAnimationFrame(() => { if (log.shown === null) log.shown = performance.now(); });
    }).observe(document, { childList: true, subtree: true });
    document.addEventListener('DOMContentLoaded', () => {
        new MutationObserver((records) => {
            for (const record of records) {
                const label = record.target.nodeType === 1 ? record.target : record.target.parentElement;
                if (label && label.classList.contains('label'))
                    window.benchLog.changes.push(performance.now());
            }
        }).observe(document.getElementById('desktop'), { childList: true, characterData: true, subtree: true });
    });
}

const START = '.window .client button.button:text-is("START")';

const MINIMAL_PAGE = fileURLToPath(new URL('minimal_page.html', import.meta.url));

// Where a first visit's time went, in ms from the navigation: the document, the
// scripts and the WebAssembly fetched, the first window, five labels shown, and
// the program running in the window the page was written with.
function startParts() {
    const [navigation] = performance.getEntriesByType('navigation');
    const fetched = (ending) => Math.max(0, ...performance.getEntriesByType('resource')
        .filter((entry) => entry.name.endsWith(ending)).map((entry) => entry.responseEnd));
    return {
        document: navigation.responseEnd, scripts: fetched('.js'), wasm: fetched('.wasm'),
        window: window.benchLog.window, shown: window.benchLog.shown, running: window.benchLog.running,
    };
}

// From navigation to the plain page's controls on screen, in ms.
async function plainPageShown(engine, address) {
    const page = await openPage(engine, `${address}__test__/minimal.html`, { program: false });
    const shown = await page.evaluate(() => window.benchLog.shown);
    await page.close();
    return shown;
}

// Shown, and for the program's page, with the program running.
async function openPage(engine, address, { program = true } = {}) {
    const page = await engine.open({ width: 1280, height: 800 });
    await page.goto(address);
    await page.waitForFunction(() => window.benchLog.shown !== null);
    if (program) await page.waitForFunction(() => window.benchLog.running !== null);
    return page;
}

// How long the idle program takes to end on a close request.
async function endTime(engine, address) {
    const page = await openPage(engine, address);
    await page.click('.window .close');
    await page.waitForFunction(() => window.benchLog.ended !== null);
    const log = await page.evaluate(() => window.benchLog);
    await page.close();
    return log.ended - log.closed;
}

// From the first number on screen to the end of START, marked by a close
// request queued during the draw that the program takes as soon as START
// returns, less the time the idle program takes to end on one.
async function drawPacing(engine, address, cycles, ending) {
    const page = await openPage(engine, address);
    if (cycles !== 5) await page.selectOption('select', { label: `${cycles} Cicli` });
    await page.click(START);
    await page.waitForFunction(() => window.benchLog.changes.length > 0);
    await page.click('.window .close');
    await page.waitForFunction(() => window.benchLog.ended !== null, null, { timeout: 11 * cycles * 1200 });
    const log = await page.evaluate(() => window.benchLog);
    await page.close();
    const draws = Math.round(log.changes.length / (5 * cycles));
    const pauses = draws * cycles * PAUSES_PER_CYCLE_MS;
    const measured = log.ended - log.changes[0] - ending;
    return { ratio: measured / pauses, overMs: measured - pauses, draws };
}

// The page's own processor time while it waits for input (Chromium's DevTools alone report it).
async function idleTaskMs(engine, address, seconds) {
    const page = await openPage(engine, address);
    const devtools = await page.cdp();
    await devtools.send('Performance.enable');
    const metric = async (name) => (await devtools.send('Performance.getMetrics')).metrics
        .find((entry) => entry.name === name).value * 1000;
    await page.waitForTimeout(1000);
    const [task, script] = [await metric('TaskDuration'), await metric('ScriptDuration')];
    await page.waitForTimeout(seconds * 1000);
    const spent = { task: (await metric('TaskDuration')) - task, script: (await metric('ScriptDuration')) - script };
    await page.close();
    return spent;
}

// Lighthouse's mobile performance score of the site served as published, with
// the host's benchmark index it scales by and its warnings about the host.
async function lighthousePerformance(site) {
    const server = await serveSite(site);
    const folder = await mkdtemp(join(tmpdir(), 'estrazia-bench-lighthouse-'));
    try {
        // A higher priority where the system allows, so that other work on the machine counts less.
        const report = await lighthouse(server.url, join(folder, 'report.json'), ['performance'], { nice: -10 });
        return {
            score: Math.round(report.categories.performance.score * 100),
            benchmarkIndex: report.environment.benchmarkIndex,
            warnings: report.runWarnings,
        };
    } finally {
        await server.stop();
        await rm(folder, { recursive: true, force: true });
    }
}

// The files the page itself asked for until it had loaded, gzipped.
async function firstVisitBytes(site, paths) {
    let total = 0;
    for (const path of paths) {
        const body = await readFile(join(site, path === '/' ? 'index.html' : path)).catch(() => null);
        if (body) total += gzipSync(body, { level: 9 }).length;
    }
    return total;
}

// The middle value (of an odd count, one of the values themselves).
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// The first and third quartiles: where the middle half of the values lies, the run's own spread.
const middleHalf = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return [sorted[Math.floor((sorted.length - 1) / 4)], sorted[Math.ceil((sorted.length - 1) * 3 / 4)]];
};

async function main() {
    const [site, ...options] = process.argv.slice(2);
    const option = (name, fallback) => {
        const at = options.indexOf(name);
        return at < 0 ? fallback : Number(options[at + 1]);
    };
    const startOnly = options.includes('--start-only');
    const besideSite = options.includes('--beside') ? options[options.indexOf('--beside') + 1] : null;
    const pages = { 'minimal.html': await readFile(MINIMAL_PAGE, 'utf8') };
    const server = await serveSite(site, { inject: [watchLabels], pages });
    const plainServer = await serveSite(site, { inject: [watchLabels, WITHOUT_WEBASSEMBLY], pages });
    const besideServer = besideSite && await serveSite(besideSite, { inject: [watchLabels], pages });
    const address = server.url;
    const engine = await launch();
    try {
        const version = await engine.describe();
        const minimalShown = [];
        // Per build started: where each run's time went, its ratio to the plain page, a first visit's bytes.
        const measured = () => ({ parts: [], ratios: [], bytes: 0 });
        const own = measured();
        const plain = measured();
        const beside = measured();
        const visit = async (page, root = site) => {
            await page.waitForFunction(() => document.readyState === 'complete');
            // The document's own account of what it fetched: a worker's downloads are not in it.
            const paths = await page.evaluate(() => [location.pathname,
                ...performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname)]);
            return [await page.evaluate(startParts),
                await firstVisitBytes(root, [...new Set(paths.filter((path) => !path.startsWith('/__test__/')))])];
        };
        // Each run opens the pages in turn, each run starting one later (the plain one first
        // every other time, with no other build beside), so that none always gains from what
        // the engine warmed for another; the page without WebAssembly follows, against the
        // same plain page.
        const started = async (into, url, root = site) => {
            const page = await openPage(engine, url);
            try {
                let part;
                [part, into.bytes] = await visit(page, root);
                into.parts.push(part);
            } finally {
                await page.close();
            }
        };
        const turns = [
            async () => minimalShown.push(await plainPageShown(engine, address)),
            () => started(own, address),
        ];
        if (besideServer) turns.push(() => started(beside, besideServer.url, besideSite));
        const builds = besideServer ? [own, plain, beside] : [own, plain];
        for (let run = 0; run < option('--startup-runs', STARTUP_RUNS); ++run) {
            for (let turn = 0; turn < turns.length; ++turn) await turns[(run + turn) % turns.length]();
            await started(plain, plainServer.url);
            for (const build of builds) build.ratios.push(build.parts[run].shown / minimalShown[run]);
        }
        const pacingOf = async (at) => {
            const endings = [];
            for (let run = 0; run < option('--startup-runs', STARTUP_RUNS); ++run) endings.push(await endTime(engine, at));
            const ending = median(endings);
            const pacing = {};
            for (const cycles of [5, 25]) {
                const runs = [];
                for (let run = 0; run < option('--pacing-runs', 3); ++run)
                    runs.push(await drawPacing(engine, at, cycles, ending));
                const middle = runs.map((run) => run.ratio).indexOf(median(runs.map((run) => run.ratio)));
                pacing[cycles] = { ...runs[middle], draws: runs.map((run) => run.draws) };
            }
            return { ending, pacing };
        };
        const none = { ending: null, pacing: null };
        const { ending, pacing } = startOnly ? none : await pacingOf(address);
        const plainPacing = startOnly ? none : await pacingOf(plainServer.url);
        const middleParts = (list) => Object.fromEntries(Object.keys(list[0]).map((key) => [key, median(list.map((part) => part[key]))]));
        const startOf = (build) => ({
            gzippedBytes: build.bytes, shownMs: median(build.parts.map((part) => part.shown)),
            startRatio: median(build.ratios), startRatioMiddleHalf: middleHalf(build.ratios), startParts: middleParts(build.parts),
        });
        const idleSeconds = option('--idle-seconds', 10);
        const idle = can.devtools && !startOnly ? await idleTaskMs(engine, address, idleSeconds) : null;
        const performance = can.devtools && !startOnly ? await lighthousePerformance(site) : null;
        console.log(JSON.stringify({
            engine: ENGINE, version, pacing, endMs: ending, ...startOf(own), minimalShownMs: median(minimalShown),
            idleTaskMs: idle?.task ?? null, idleScriptMs: idle?.script ?? null, idleSeconds, lighthouse: performance,
            withoutWebAssembly: {
                pacing: plainPacing.pacing, endMs: plainPacing.ending, ...startOf(plain),
            },
            beside: besideServer ? { site: besideSite, ...startOf(beside) } : null,
        }));
    } finally {
        await engine.close();
        await server.stop();
        await plainServer.stop();
        await besideServer?.stop();
    }
}

await main();
