// The site as an app to install: Chromium's own installability check, the
// manifest and its icons as each engine reads and decodes them.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { copySite, openBrowser, serveFolder, temporaryFolder, waitForProgram, waitForWorker } from './webapp.mjs';
import { devtoolsOnly } from './engines.mjs';
import { rm } from 'node:fs/promises';

const THEME = '#0a2f6b';
const GROUND = '#245a78';

let folder;
let server;
let browser;
before(async () => {
    folder = await temporaryFolder('site');
    await copySite(folder);
    server = await serveFolder(folder);
    browser = await openBrowser();
    await browser.page.goto(server.url);
    await waitForProgram(browser.page);
});
after(async () => {
    await browser?.close();
    await server?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
});

test('Chromium finds the site installable', devtoolsOnly('only Chromium says whether a site can be installed'), async () => {
    const { page } = browser;
    // A service worker that controls the page is part of what an installed app needs here.
    await waitForWorker(page);
    const cdp = await page.cdp();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    assert.equal(manifest.url, new URL('manifest.webmanifest', server.url).href);
});

test('the manifest: Italian, standalone, at the site\'s root, in the page\'s colours', async () => {
    const { page } = browser;
    const found = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const manifest = await (await fetch(link.href)).json();
        const titleBar = document.querySelector('.titlebar');
        return {
            manifest,
            base: link.href,
            metaTheme: document.querySelector('meta[name="theme-color"]').content,
            titleBar: getComputedStyle(titleBar).backgroundColor,
            ground: getComputedStyle(document.documentElement).backgroundColor,
        };
    });
    const { manifest } = found;
    assert.equal(manifest.lang, 'it');
    assert.equal(manifest.name, 'Estrazia');
    assert.equal(manifest.short_name, 'Estrazia');
    assert.match(manifest.description, /\bnumeri\b.*\bLotto\b/);
    assert.equal(manifest.display, 'standalone');
    for (const key of ['start_url', 'scope']) assert.equal(new URL(manifest[key], found.base).href, server.url, key);
    // The id is the application id (the placeholder in a build without a
    // publisher profile), resolved on the start address's origin.
    const start = new URL(manifest.start_url, found.base);
    assert.equal(new URL(manifest.id, start.origin).href, `${start.origin}/org.example.estrazia`, 'id');
    assert.equal(manifest.theme_color, THEME);
    assert.equal(found.metaTheme, THEME);
    assert.equal(manifest.background_color, GROUND);
    const rgb = (hex) => `rgb(${[1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join(', ')})`;
    assert.equal(found.titleBar, rgb(THEME), 'theme colour of the title bars');
    assert.equal(found.ground, rgb(GROUND), 'background colour of the page');
});

// Everything measured in the page from the icons the browser decodes.
function measureIcons({ theme }) {
    const load = async (url) => createImageBitmap(await (await fetch(url)).blob());
    const read = (bitmap, size = bitmap.width) => {
        const canvas = new OffscreenCanvas(size, size);
        const context = canvas.getContext('2d');
        context.imageSmoothingQuality = 'high';
        context.drawImage(bitmap, 0, 0, size, size);
        return context.getImageData(0, 0, size, size).data;
    };
    // Mean difference per channel of premultiplied colour, 0 to 255.
    const difference = (a, b) => {
        let sum = 0;
        for (let at = 0; at < a.length; at += 4) {
            for (let channel = 0; channel < 3; channel++)
                sum += Math.abs(a[at + channel] * a[at + 3] - b[at + channel] * b[at + 3]) / 255;
            sum += Math.abs(a[at + 3] - b[at + 3]);
        }
        return sum / a.length;
    };
    const [r, g, b] = [1, 3, 5].map((at) => parseInt(theme.slice(at, at + 2), 16));
    return (async () => {
        const manifest = await (await fetch('manifest.webmanifest')).json();
        const icons = [];
        for (const icon of manifest.icons) {
            const bitmap = await load(icon.src);
            icons.push({ ...icon, width: bitmap.width, height: bitmap.height });
        }
        // The page's icon, the drawing every picture is made from, as the browser draws it at 256 px.
        const drawing = new Image();
        drawing.src = document.querySelector('link[rel="icon"]').href;
        await drawing.decode();
        const original = await createImageBitmap(drawing, { resizeWidth: 256, resizeHeight: 256 });
        const reference = read(original, 48);
        const resemblance = {};
        for (const name of ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png'])
            resemblance[name] = difference(read(await load(name), 48), reference);

        const stats = {};
        for (const name of ['icon-maskable-512.png', 'apple-touch-icon.png']) {
            const bitmap = await load(name);
            const size = bitmap.width;
            const data = read(bitmap);
            let translucent = 0;
            let outside = 0;
            let reach = 0;
            for (let y = 0; y < size; y++) {
                for (let x = 0; x < size; x++) {
                    const at = 4 * (y * size + x);
                    const radius = Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2);
                    const ground = data[at] === r && data[at + 1] === g && data[at + 2] === b;
                    if (data[at + 3] !== 255) translucent++;
                    if (radius > 0.4 * size && !ground) outside++;
                    const far = Math.max(Math.abs(data[at] - r), Math.abs(data[at + 1] - g), Math.abs(data[at + 2] - b));
                    if (far > 16) reach = Math.max(reach, radius / size);
                }
            }
            stats[name] = { size, translucent, outside, reach };
        }
        const plain = {};
        for (const name of ['icon-192.png', 'icon-512.png']) {
            const data = read(await load(name));
            const size = Math.sqrt(data.length / 4);
            const alpha = (x, y) => data[4 * (y * size + x) + 3];
            plain[name] = {
                corners: [alpha(0, 0), alpha(size - 1, 0), alpha(0, size - 1), alpha(size - 1, size - 1)],
                centre: alpha(size >> 1, size >> 1),
            };
        }
        return { icons, originalWidth: original.width, resemblance, stats, plain };
    })();
}

test('icons: 192 and 512 px as they are, a maskable 512 and a touch icon on the theme colour', async () => {
    const { page } = browser;
    const measured = await page.evaluate(measureIcons, { theme: THEME });
    const declared = (size, purpose) => measured.icons.find(
        (icon) => icon.sizes === `${size}x${size}` && (icon.purpose || 'any').split(' ').includes(purpose));
    for (const [size, purpose] of [[192, 'any'], [512, 'any'], [512, 'maskable']])
        assert.ok(declared(size, purpose), `a ${size} px icon for "${purpose}"`);
    for (const icon of measured.icons) {
        assert.equal(icon.type, 'image/png', icon.src);
        assert.equal(`${icon.width}x${icon.height}`, icon.sizes, `${icon.src} decodes at its declared size`);
    }

    // Each is the program's own icon: it and the page's icon, both scaled to 48 px, match.
    assert.equal(measured.originalWidth, 256);
    for (const [name, difference] of Object.entries(measured.resemblance)) {
        if (name.includes('maskable')) assert.ok(difference > 40, `${name} differs from the bare icon: ${difference}`);
        else assert.ok(difference < 10, `${name} against the page's icon: mean difference ${difference}`);
    }
    for (const [name, { corners, centre }] of Object.entries(measured.plain)) {
        assert.deepEqual(corners, [0, 0, 0, 0], `${name}: transparent corners`);
        assert.equal(centre, 255, `${name}: opaque middle`);
    }
    // Opaque, the theme colour wherever a mask may cut, and the ball filling most of the rest.
    assert.deepEqual(measured.stats['icon-maskable-512.png'].size, 512);
    assert.deepEqual(measured.stats['apple-touch-icon.png'].size, 180);
    for (const [name, { translucent, outside, reach }] of Object.entries(measured.stats)) {
        assert.equal(translucent, 0, `${name}: translucent pixels`);
        assert.equal(outside, 0, `${name}: pixels other than the theme colour outside the safe circle`);
        assert.ok(reach > 0.35 && reach <= 0.4, `${name}: the ball reaches ${reach} of the width from the centre`);
    }
    const touch = await page.evaluate(() => document.querySelector('link[rel="apple-touch-icon"]').href);
    assert.equal(touch, new URL('apple-touch-icon.png', server.url).href);
});
