// The text rule's tables and the generator's tests, compiled to WebAssembly,
// run inside the browser.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { WASM_TESTS } from './browser.mjs';
import { launch } from './engines.mjs';
import { serveSite } from './server.mjs';

// Noted before the tests' own scripts: a crash never reaches the exit status.
function crashRecorder() {
    window.__crashes = [];
    window.addEventListener('error', (event) => window.__crashes.push(String(event.message)));
    window.addEventListener('unhandledrejection', (event) => window.__crashes.push(String(event.reason)));
}

let server;
let engine;
before(async () => {
    server = await serveSite(WASM_TESTS, { inject: [crashRecorder] });
    engine = await launch();
});
after(async () => {
    await engine?.close();
    await server?.stop();
});

test('the WebAssembly unit tests pass in the page', { timeout: 120000 }, async (t) => {
    const page = await engine.open();
    try {
        await page.goto(`${server.url}wasm-tests.html`);
        // Done when the tests set their status, or at once on a crash, with what was printed.
        const { status, crashes } = await page.waitForFunction(() => (window.testStatus !== undefined || window.__crashes.length > 0)
            && { status: window.testStatus, crashes: window.__crashes }, null, { timeout: 110000 });
        const output = await page.locator('#output').textContent();
        assert.deepEqual(crashes, [], output);
        assert.equal(status, 0, output);
        assert.match(output, /\[ {2}PASSED {2}\] [1-9]\d* tests?\./, output);
        assert.doesNotMatch(output, /FAILED/, output);
        t.diagnostic(output.match(/\[ {2}PASSED {2}\].*/)[0]);
    } finally {
        await page.close();
    }
});
