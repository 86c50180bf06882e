import { test } from 'node:test';
import { MAIN, SITE } from './browser.mjs';
import { serveSite } from './server.mjs';
import { launch, ENGINE } from './engines.mjs';
function spy() { window.__warn = []; const w = console.warn; console.warn = (...a) => { window.__warn.push(a.join(' ')); w.apply(console, a); }; }
test('debug', async () => {
    const site = await serveSite(SITE, { inject: [spy] });
    const engine = await launch({});
    const page = await engine.open({ width: 1280, height: 800 });
    await page.goto(site.url);
    await page.locator(`${MAIN} .client button.button`).nth(3).waitFor();
    console.log(JSON.stringify(await page.evaluate(() => [typeof WebAssembly.instantiateStreaming, window.__warn, performance.getEntriesByType('resource').map((e) => `${e.name} ${e.initiatorType} ${Math.round(e.startTime)}`)])));
    await page.close(); await engine.close(); await site.stop();
});
