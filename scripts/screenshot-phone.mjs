// Remakes the pictures of the browser build on touch screens, each after one
// START: a phone upright in the light and the dark theme, a phone on its side
// and a tablet, as docs/screenshot-phone*.png and docs/screenshot-tablet.png,
// in Chromium's touch emulation; ESTRAZIA_ENGINE=firefox, or webkit under
// scripts/with-xvfb.sh, shows another engine.
// Usage: make web-site && npm ci --prefix tests/web && node scripts/screenshot-phone.mjs [FOLDER]
import { fileURLToPath } from 'node:url';
import { dirname, join, resolve } from 'node:path';
import { launch } from '../tests/web/engines.mjs';
import { serveSite } from '../tests/web/server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const folder = resolve(process.argv[2] || join(root, 'docs'));

const PICTURES = [
    { file: 'screenshot-phone.png', width: 390, height: 844 },
    { file: 'screenshot-phone-dark.png', width: 390, height: 844, dark: true },
    { file: 'screenshot-phone-side.png', width: 844, height: 390 },
    { file: 'screenshot-tablet.png', width: 768, height: 1024 },
];

const site = await serveSite(join(root, 'build/web/site'));
const engines = {};
try {
    for (const { file, width, height, dark = false } of PICTURES) {
        engines[dark] ??= await launch({ touch: true, dark });
        const page = await engines[dark].open({ width, height, phone: true, scale: 1 });
        await page.goto(site.url);
        await page.tap('button:text-is("START")');
        await page.waitForFunction(() => document.getElementById('announcer').textContent !== '', null, { timeout: 90000 });
        await page.screenshot({ path: join(folder, file) });
        await page.close();
        console.log(join(folder, file));
    }
} finally {
    for (const engine of Object.values(engines)) await engine.close();
    await site.stop();
}
