// Measures the browser build in Debian's headless Chromium and prints one JSON
// object for desktop_bench.py's table: the draw's pacing (measured / pauses, the
// desktop rows' measure), the bytes a first visit transfers, gzipped, and the
// time from navigation until the five number labels are on screen.
// Usage: node bench/web_bench.mjs SITE_DIR [--pacing-runs N] [--startup-runs N] [--idle-seconds S]
import { gzipSync } from 'node:zlib';
import { serve } from '../scripts/serve-web.mjs';
import { launch } from '../tests/web/browser.mjs';
const PAUSES_PER_CYCLE_MS = 100 + 150 + 200 + 250 + 300;

// Inside the page: when each number label changed, and when the program ended.
function watchLabels() {
    window.benchLog = { changes: [], ended: null, shown: null, closed: null };
    document.addEventListener('click', (event) => {
        if (event.target.closest('.close')) window.benchLog.closed = performance.now();
    }, true);
    new MutationObserver(() => {
        const log = window.benchLog;
        if (log.ended === null && document.querySelector('.ended')) log.ended = performance.now();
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

async function openPage(browser, address) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.addInitScript(watchLabels);
    const bodies = [];
    page.on('response', async (response) => {
        try { bodies.push((await response.body()).length === 0 ? 0 : gzipSync(await response.body(), { level: 9 }).length); }
        catch { /* a response without a body */ }
    });
    await page.goto(address);
    await page.waitForFunction(() => window.benchLog.shown !== null);
    return { context, page, bodies };
}

// How long the idle program takes to end on a close request.
async function endTime(browser, address) {
    const { context, page } = await openPage(browser, address);
    await page.click('.window .close');
    await page.waitForFunction(() => window.benchLog.ended !== null);
    const log = await page.evaluate(() => window.benchLog);
    await context.close();
    return log.ended - log.closed;
}

// From the first number on screen to the end of START, marked by a close
// request queued during the draw that the program takes as soon as START
// returns, less the time the idle program takes to end on one.
async function drawPacing(browser, address, cycles, ending) {
    const { context, page } = await openPage(browser, address);
    if (cycles !== 5) await page.selectOption('select', `${cycles} Cicli`);
    await page.click('text=START');
    await page.waitForFunction(() => window.benchLog.changes.length > 0);
    await page.click('.window .close');
    await page.waitForFunction(() => window.benchLog.ended !== null, null, { timeout: 11 * cycles * 1200 });
    const log = await page.evaluate(() => window.benchLog);
    await context.close();
    const draws = Math.round(log.changes.length / (5 * cycles));
    const pauses = draws * cycles * PAUSES_PER_CYCLE_MS;
    const measured = log.ended - log.changes[0] - ending;
    return { ratio: measured / pauses, overMs: measured - pauses, draws };
}

// The page's own processor time while it waits for input.
async function idleTaskMs(browser, address, seconds) {
    const { context, page } = await openPage(browser, address);
    const devtools = await context.newCDPSession(page);
    await devtools.send('Performance.enable');
    const taskMs = async () => (await devtools.send('Performance.getMetrics')).metrics
        .find((metric) => metric.name === 'TaskDuration').value * 1000;
    await page.waitForTimeout(1000);
    const before = await taskMs();
    await page.waitForTimeout(seconds * 1000);
    const spent = (await taskMs()) - before;
    await context.close();
    return spent;
}

// The middle value (of an odd count, one of the values themselves).
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
    const [site, ...options] = process.argv.slice(2);
    const option = (name, fallback) => {
        const at = options.indexOf(name);
        return at < 0 ? fallback : Number(options[at + 1]);
    };
    const server = await serve(site, 0);
    const address = `http://127.0.0.1:${server.address().port}/`;
    const browser = await launch();
    try {
        const shown = [];
        let transferred = 0;
        for (let run = 0; run < option('--startup-runs', 11); ++run) {
            const { context, page, bodies } = await openPage(browser, address);
            shown.push(await page.evaluate(() => window.benchLog.shown));
            await page.waitForLoadState('networkidle');
            transferred = bodies.reduce((sum, size) => sum + size, 0);
            await context.close();
        }
        const endings = [];
        for (let run = 0; run < option('--startup-runs', 11); ++run) endings.push(await endTime(browser, address));
        const ending = median(endings);
        const pacing = {};
        for (const cycles of [5, 25]) {
            const runs = [];
            for (let run = 0; run < option('--pacing-runs', 3); ++run)
                runs.push(await drawPacing(browser, address, cycles, ending));
            const middle = runs.map((run) => run.ratio).indexOf(median(runs.map((run) => run.ratio)));
            pacing[cycles] = { ...runs[middle], draws: runs.map((run) => run.draws) };
        }
        const idleSeconds = option('--idle-seconds', 10);
        const idle = await idleTaskMs(browser, address, idleSeconds);
        console.log(JSON.stringify({
            pacing, endMs: ending, shownMs: median(shown), gzippedBytes: transferred, idleTaskMs: idle, idleSeconds,
        }));
    } finally {
        await browser.close();
        server.close();
    }
}

await main();
