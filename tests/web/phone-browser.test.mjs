// The page inside a phone's browser: a pull from the top never reloads it, the
// browser never enlarges its text, and the browser's own bar takes the colour
// of the title bar under it in the light and in the dark theme.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINE, MAIN, SITE, engineLooks, openReadyPage, serveRecorded } from './browser.mjs';

const PHONE = { width: 390, height: 844, phone: true };

let site;
let looks;
before(async () => {
    site = await serveRecorded(SITE);
    looks = engineLooks();
});
after(async () => {
    await looks?.close();
    await site?.stop();
});

async function openPhone({ dark = false } = {}) {
    return openReadyPage(await looks.engine({ touch: true, dark }), site.url, PHONE);
}

test('on a phone a pull from the top stops at the page, on the main window and on a sheet; the text keeps its size', async () => {
    const page = await openPhone();
    try {
        const overscroll = () => page.evaluate(() => {
            const sheet = document.querySelector('#desktop > section.window[role="dialog"]');
            return {
                fitted: document.documentElement.classList.contains('fitted'),
                page: getComputedStyle(document.scrollingElement).overscrollBehaviorY,
                sheet: sheet && getComputedStyle(sheet).overscrollBehaviorY,
            };
        });
        assert.deepEqual(await overscroll(), { fitted: true, page: 'none', sheet: null });
        await page.tap(`${MAIN} .button:text-is("HELP")`);
        await page.locator('#desktop > section.window[role="dialog"]').waitFor();
        assert.deepEqual(await overscroll(), { fitted: true, page: 'none', sheet: 'none' });

        // Each engine that knows the property, prefixed or not, leaves the text at the page's size
        // (WebKitGTK knows it not: only WebKit on a phone enlarges text).
        const adjust = await page.evaluate(() => ['textSizeAdjust', 'webkitTextSizeAdjust', 'MozTextSizeAdjust']
            .filter((name) => name in document.documentElement.style)
            .map((name) => `${name} ${getComputedStyle(document.documentElement)[name]}`));
        assert.ok(adjust.length > 0 || ENGINE === 'webkit', 'the engine knows no text size adjustment');
        for (const entry of adjust) assert.match(entry, / (100%|none)$/);
    } finally {
        await page.close();
    }
});

for (const dark of [false, true]) {
    test(`the browser's bar in the ${dark ? 'dark' : 'light'} theme: the title bar's colour`, async () => {
        const page = await openPhone({ dark });
        try {
            const seen = await page.evaluate(() => {
                const metas = [...document.querySelectorAll('meta[name="theme-color"]')];
                const bar = document.querySelector('#desktop > section.window .titlebar');
                return {
                    dark: matchMedia('(prefers-color-scheme: dark)').matches,
                    media: metas.map((meta) => meta.media),
                    matching: metas.filter((meta) => !meta.media || matchMedia(meta.media).matches).map((meta) => meta.content),
                    bar: getComputedStyle(bar).backgroundColor,
                };
            });
            assert.equal(seen.dark, dark, 'the engine\'s theme');
            assert.deepEqual(seen.media, ['(prefers-color-scheme: light)', '(prefers-color-scheme: dark)']);
            assert.equal(seen.matching.length, 1, `theme colours in force: ${seen.matching}`);
            const rgb = (hex) => `rgb(${[1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join(', ')})`;
            assert.equal(rgb(seen.matching[0]), seen.bar, 'the bar\'s colour against the title bar\'s');
        } finally {
            await page.close();
        }
    });
}
