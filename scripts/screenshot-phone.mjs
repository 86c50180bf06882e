// Remakes docs/screenshot-phone.png: the browser build on a 360 × 640 phone
// screen, after one START, in Chromium's mobile emulation; ESTRAZIA_ENGINE=firefox
// or webkit (under scripts/with-xvfb.sh) shows the same in another engine.
// Usage: make web-site && npm ci --prefix tests/web && node scripts/screenshot-phone.mjs [OUTPUT.png]
import { fileURLToPath } from 'node:url';
import { dirname, join, resolve } from 'node:path';
import { launch } from '../tests/web/engines.mjs';
import { serveSite } from '../tests/web/server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const output = resolve(process.argv[2] || join(root, 'docs/screenshot-phone.png'));

const site = await serveSite(join(root, 'build/web/site'));
const engine = await launch();
try {
    const page = await engine.open({ width: 360, height: 640, phone: true, scale: 1 });
    await page.goto(site.url);
    await page.tap('button:text-is("START")');
    await page.waitForFunction(() => document.getElementById('announcer').textContent !== '', null, { timeout: 90000 });
    await page.screenshot({ path: output });
} finally {
    await engine.close();
    await site.stop();
}
