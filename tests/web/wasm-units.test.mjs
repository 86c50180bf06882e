// The text rule's tables and the generator's tests, compiled to WebAssembly,
// run inside the browser.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { WASM_TESTS, launch } from './browser.mjs';
import { serve } from '../../scripts/serve-web.mjs';

let server;
let browser;
before(async () => {
    server = await serve(WASM_TESTS, 0);
    browser = await launch();
});
after(async () => {
    await browser?.close();
    if (server) await new Promise((done) => server.close(done));
});

test('the WebAssembly unit tests pass in the page', { timeout: 120000 }, async (t) => {
    const page = await browser.newPage();
    // A crash never reaches the exit status: it fails the test at once, with what was printed.
    const crashed = new Promise((_, fail) => page.on('pageerror', fail));
    await page.goto(`http://127.0.0.1:${server.address().port}/wasm-tests.html`);
    const { status } = await Promise.race([
        page.waitForFunction(() => window.testStatus !== undefined && { status: window.testStatus }, null,
            { timeout: 110000 }).then((handle) => handle.jsonValue()),
        crashed,
    ]).catch(async (error) => assert.fail(`${error.message}\n${await page.locator('#output').textContent()}`));
    const output = await page.locator('#output').textContent();
    assert.equal(status, 0, output);
    assert.match(output, /\[ {2}PASSED {2}\] [1-9]\d* tests?\./, output);
    assert.doesNotMatch(output, /FAILED/, output);
    t.diagnostic(output.match(/\[ {2}PASSED {2}\].*/)[0]);
});
