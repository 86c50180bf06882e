// What the page may do and what it leaves behind: it runs under a strict
// content security policy, asks only its own origin for anything, and keeps
// nothing about the user but the offline copy of the site.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import {
    MAIN, button, copySite, draw, openBrowser, serveFolder, siteFiles, temporaryFolder, waitForProgram, waitForWorker,
} from './webapp.mjs';
import { devtoolsOnly } from './engines.mjs';
import { TEST_PREFIX } from './server.mjs';

const POLICY = {
    'default-src': ["'none'"],
    'script-src': ["'self'", "'wasm-unsafe-eval'"],
    'style-src': ["'self'"],
    'img-src': ["'self'"],
    'connect-src': ["'self'"],
    'manifest-src': ["'self'"],
    'worker-src': ["'self'"],
    'base-uri': ["'none'"],
    'form-action': ["'none'"],
};

const parsePolicy = (text) => Object.fromEntries(text.split(';').map((part) => part.trim()).filter(Boolean)
    .map((part) => { const [name, ...sources] = part.split(/\s+/); return [name, sources]; }));

// Installed before the page's own scripts: every policy violation, as it happens.
function watchViolations() {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
        window.__violations.push({
            directive: event.effectiveDirective, blocked: event.blockedURI, policy: event.originalPolicy,
        });
    });
}

let folder;
let server;
let browser;

// One session as a user would have it: the page loads, draws, shows HELP and closes it.
before(async () => {
    folder = await temporaryFolder('site');
    await copySite(folder);
    server = await serveFolder(folder, { inject: [watchViolations] });
    browser = await openBrowser();
    const { page } = browser;
    await page.goto(server.url);
    await waitForProgram(page);
    await waitForWorker(page);
    await draw(page);
    await page.locator(button('HELP')).click();
    const help = page.locator('#desktop > section.window').nth(1);
    await help.waitFor();
    await help.locator('.close').click();
    await help.waitFor({ state: 'detached' });
});
after(async () => {
    await browser?.close();
    await server?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
});

test('every request of the session went to the page\'s own origin, for the site\'s own files', async () => {
    // The page's own account of everything it fetched, and the server's of what it was asked.
    const fetched = await browser.page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
    assert.ok(fetched.length > 0);
    assert.deepEqual(fetched.filter((url) => new URL(url).origin !== server.origin), []);
    const known = new Set(['/', '/sw.js', ...(await siteFiles(folder)).map((name) => '/' + name)]);
    const unknown = server.requests.map((request) => request.path)
        .filter((path) => !known.has(path) && !path.startsWith(TEST_PREFIX));
    assert.deepEqual(unknown, []);
    // The record is complete: the page's loads and the service worker's downloads are both in it
    // (the page asks for "/" and the worker for "index.html"; both fetch the WebAssembly).
    const asked = (path) => server.requests.filter((request) => request.path === path).length;
    for (const path of ['/', '/estrazia.js', '/page.css', '/sw.js', '/index.html']) assert.ok(asked(path) >= 1, path);
    assert.ok(asked('/estrazia.wasm') >= 2, 'the WebAssembly was fetched by the page and by the worker');
    assert.deepEqual(await browser.errors(), []);
    assert.deepEqual(await browser.page.evaluate(() => window.__violations), []);
});

test('nothing stored about the user: no cookies, web storage or databases, only the offline cache', async () => {
    const { page } = browser;
    const stored = await page.evaluate(async () => ({
        local: localStorage.length,
        session: sessionStorage.length,
        cookie: document.cookie,
        databases: (await indexedDB.databases()).map((database) => database.name),
        caches: (await caches.keys()).length,
    }));
    assert.deepEqual(stored, { local: 0, session: 0, cookie: '', databases: [], caches: 1 });
});

test('the browser\'s own account of the origin\'s storage: the offline cache and the worker only',
    devtoolsOnly('the storage the browser keeps for an origin'), async () => {
        const { page } = browser;
        const cdp = await page.cdp();
        const { usageBreakdown } = await cdp.send('Storage.getUsageAndQuota', { origin: new URL(server.url).origin });
        const used = usageBreakdown.filter((entry) => entry.usage > 0).map((entry) => entry.storageType).sort();
        assert.deepEqual(used, ['cache_storage', 'service_workers']);
    });

test('the policy in force is the strict one: no inline script, no eval, no other origin', async () => {
    const { page } = browser;
    const html = await readFile(join(folder, 'index.html'), 'utf8');
    // Scripts come from files only; nothing inline, no handler attributes, no inline styles.
    // A data block, which no engine runs, is data: JSON and nothing else.
    for (const [tag, attributes, body] of [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)]) {
        if (/^\s*type="application\/json"\s+id="[a-z-]+"\s*$/.test(attributes)) assert.doesNotThrow(() => JSON.parse(body), tag);
        else assert.ok(/\bsrc=/.test(attributes) && body.trim() === '', `inline script: ${tag}`);
    }
    assert.doesNotMatch(html, /\son[a-z]+\s*=/i);
    assert.doesNotMatch(html, /<style\b|\sstyle\s*=/i);

    const meta = await page.evaluate(() => {
        const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
        const first = document.head.querySelector('script, link, style');
        return {
            count: document.querySelectorAll('meta[http-equiv="Content-Security-Policy"]').length,
            content: policy.content,
            // A policy in a meta tag covers only what comes after it.
            beforeEverything: Boolean(policy.compareDocumentPosition(first) & Node.DOCUMENT_POSITION_FOLLOWING),
        };
    });
    assert.equal(meta.count, 1);
    assert.ok(meta.beforeEverything);
    assert.deepEqual(parsePolicy(meta.content), POLICY);
    // Nothing the session did broke the policy.
    assert.deepEqual(await page.evaluate(() => window.__violations), []);

    const probe = await page.evaluate(async () => {
        const script = document.createElement('script');
        script.textContent = 'window.__inlineRan = true;';
        document.head.append(script);
        // Later, in a task of the page's own: code run for the test here may eval regardless.
        const evalBlocked = await new Promise((resolve) => setTimeout(() => {
            try {
                (0, eval)('1');
                resolve(false);
            } catch (error) {
                resolve(error instanceof EvalError);
            }
        }));
        let fetchBlocked = false;
        try {
            await fetch('https://example.org/');
        } catch (error) {
            fetchBlocked = true;
        }
        // Violation events are queued as tasks: let them arrive.
        await new Promise((resolve) => setTimeout(resolve, 100));
        return { inlineRan: window.__inlineRan === true, evalBlocked, fetchBlocked, violations: window.__violations };
    });
    assert.equal(probe.inlineRan, false);
    assert.ok(probe.evalBlocked, 'eval is refused');
    assert.ok(probe.fetchBlocked, 'a request to another origin is refused');
    const directives = probe.violations.map((violation) => [violation.directive, violation.blocked]);
    assert.deepEqual(directives, [['script-src-elem', 'inline'], ['script-src', 'eval'], ['connect-src', 'https://example.org/']]);
    for (const violation of probe.violations) assert.deepEqual(parsePolicy(violation.policy), POLICY);
});
