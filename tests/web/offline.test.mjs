// The site as an installed app: after one visit it opens and draws with no
// network at all, and a rebuilt site replaces the old one and its cache.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import {
    MAIN, cacheContents, cacheNameOf, copySite, draw, eventually, openBrowser, serveFolder,
    siteFiles, temporaryFolder, waitForProgram, waitForWorker, writeWorker,
} from './webapp.mjs';

test('after one visit the program opens and draws with the network gone', async () => {
    const folder = await temporaryFolder('site');
    await copySite(folder);
    const server = await serveFolder(folder);
    let browser;
    try {
        browser = await openBrowser();
        const { page } = browser;
        await page.goto(server.url);
        await waitForProgram(page);
        await waitForWorker(page);
        assert.deepEqual(await browser.errors(), []);

        // One cache, named as the build named it, holding every file of the site.
        const { names, contents } = await cacheContents(page);
        assert.deepEqual(names, [await cacheNameOf(folder)]);
        assert.deepEqual(contents[names[0]], (await siteFiles(folder)).map((name) => '/' + name));

        // The network gone: the server stops, and its open connections with it.
        await server.stop();
        await page.reload();
        await waitForProgram(page);
        assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'no service worker served the page');
        const settled = await draw(page);
        assert.equal(settled.texts[0], 'E S T R A Z I A');
        assert.equal(settled.texts.length, 6);
        for (const number of settled.texts.slice(1)) assert.match(number, /^-?\d+$/);
        assert.equal(await page.locator(`${MAIN} div.label`).count(), 6);
    } finally {
        await browser?.close();
        await server.stop();
        await rm(folder, { recursive: true, force: true });
    }
});

const changeStyle = (folder, version) =>
    appendFile(join(folder, 'page.css'), `\n:root { --site-version: "${version}"; }\n`);

// The site is rebuilt as the build would: a file changes and the worker is written anew.
async function rebuild(folder, version) {
    await changeStyle(folder, version);
    return writeWorker(folder);
}

const versionShown = (page) => page.evaluate(() => ({
    version: getComputedStyle(document.documentElement).getPropertyValue('--site-version').trim(),
    same: window.__sameDocument === true,
}));

test('a rebuilt site serves its new files on the next visit and drops the old cache', async () => {
    const folder = await temporaryFolder('site');
    await copySite(folder);
    const server = await serveFolder(folder);
    let browser;
    try {
        browser = await openBrowser();
        const { page } = browser;
        await page.goto(server.url);
        await waitForWorker(page);
        const first = await cacheNameOf(folder);
        assert.deepEqual((await cacheContents(page)).names, [first]);

        // The site's files come from the cache: one changed on the server alone is not seen.
        await changeStyle(folder, '1');
        await page.reload();
        assert.deepEqual(await versionShown(page), { version: '', same: false });

        // Untouched, the page that finds the new version shows it at once.
        const second = await rebuild(folder, '2');
        assert.notEqual(second, first);
        await page.reload();
        await eventually(async () => ({ ok: (await versionShown(page)).version === '"2"' }), 'the new page.css');
        await eventually(async () => {
            const { names } = await cacheContents(page);
            return { ok: names.length === 1 && names[0] === second, names };
        }, 'only the new cache');
        await waitForProgram(page);

        // Once the user has begun, a new version found meanwhile leaves this page alone
        // and serves the next load.
        await page.evaluate(() => {
            window.__sameDocument = true;
            navigator.serviceWorker.addEventListener('controllerchange', () => { window.__changed = true; });
        });
        await page.click(`${MAIN} .label`);
        const third = await rebuild(folder, '3');
        await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
        await eventually(async () => {
            const { names } = await cacheContents(page);
            const changed = await page.evaluate(() => window.__changed === true);
            return { ok: changed && names.length === 1 && names[0] === third, names };
        }, 'the third version in charge');
        // A reload, had one been started, would have begun with the change of worker.
        await page.waitForTimeout(1000);
        assert.deepEqual(await versionShown(page), { version: '"2"', same: true });
        await page.reload();
        assert.deepEqual(await versionShown(page), { version: '"3"', same: false });
        assert.deepEqual(await browser.errors(), []);
    } finally {
        await browser?.close();
        await server.stop();
        await rm(folder, { recursive: true, force: true });
    }
});
