// Remakes docs/screenshot-phone.png: the browser build on a 360 × 640 phone
// screen in Chromium's mobile emulation, after one START.
// Usage: make web-site && npm ci --prefix tests/web && node scripts/screenshot-phone.mjs
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { serve } from './serve-web.mjs';
import { launch } from '../tests/web/browser.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');

const server = await serve(join(root, 'build/web/site'), 0);
const browser = await launch();
try {
    const context = await browser.newContext({
        viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true, deviceScaleFactor: 1,
        serviceWorkers: 'block',
    });
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.tap('button:text-is("START")');
    await page.waitForFunction(() => document.getElementById('announcer').textContent !== '', null, { timeout: 90000 });
    await page.screenshot({ path: join(root, 'docs/screenshot-phone.png') });
} finally {
    await browser.close();
    server.close();
}
