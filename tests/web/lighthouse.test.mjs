// Lighthouse, pinned, with its default mobile settings against the built site
// on 127.0.0.1: accessibility, best practices and SEO all 100, and no warning
// about the page. One run; on a shortfall it names the audits to fix. The
// performance score measures the host's processor as much as the page, so it
// is a figure of `make bench`.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { copySite, serveFolder, temporaryFolder } from './webapp.mjs';
import { devtoolsOnly } from './engines.mjs';
import { aboutThePage, lighthouse } from './lighthouse.mjs';

const REQUIRED = { accessibility: 100, 'best-practices': 100, seo: 100 };

// A busy host makes Lighthouse warn about its processor: that warning, as the
// pinned Lighthouse words it, says nothing about the page; any other does.
test("Lighthouse's warning about a slow host is not taken for one about the page", async () => {
    const messages = JSON.parse(await readFile(
        new URL('node_modules/lighthouse/shared/localization/locales/en-US.json', import.meta.url), 'utf8'));
    const slowHost = messages['core/gather/driver/environment.js | warningSlowHostCpu'].message;
    const aboutPage = 'The page loaded too slowly to finish within the time limit.';
    assert.deepEqual(aboutThePage([slowHost, aboutPage]), [aboutPage]);
});

test('Lighthouse (mobile): accessibility, best practices and SEO 100',
    devtoolsOnly('Lighthouse audits through Chromium alone'), async (t) => {
    const folder = await temporaryFolder('lighthouse');
    const site = join(folder, 'site');
    await mkdir(site);
    await copySite(site);
    // Served exactly as published: nothing added for the tests.
    const server = await serveFolder(site, { inject: [] });
    try {
        const report = await lighthouse(server.url, join(folder, 'report.json'), Object.keys(REQUIRED));
        const aboutPage = aboutThePage(report.runWarnings);
        for (const warning of report.runWarnings.filter((text) => !aboutPage.includes(text)))
            t.diagnostic(`about the host, not the page: ${warning}`);
        assert.deepEqual(aboutPage, [], 'Lighthouse warned about the page');
        const scores = Object.fromEntries(Object.keys(REQUIRED).map((id) => [id, Math.round(report.categories[id].score * 100)]));
        const line = Object.entries(scores).map(([id, score]) => `${id} ${score}`).join(', ');
        t.diagnostic(`Lighthouse ${report.lighthouseVersion}: ${line}`);

        const shortfalls = [];
        for (const [id, minimum] of Object.entries(REQUIRED)) {
            if (scores[id] >= minimum) continue;
            const failing = report.categories[id].auditRefs
                .map((ref) => ({ ref, audit: report.audits[ref.id] }))
                .filter(({ ref, audit }) => ref.weight > 0 && audit.score !== null && audit.score < 1)
                .map(({ audit }) => `    ${audit.id}: ${audit.title}${audit.displayValue ? ` (${audit.displayValue})` : ''}`);
            shortfalls.push(`${id} ${scores[id]} < ${minimum}:\n${failing.join('\n')}`);
        }
        assert.equal(shortfalls.length, 0, `\n${shortfalls.join('\n')}`);
        assert.equal(report.finalDisplayedUrl, server.url);
    } finally {
        await server.stop();
        await rm(folder, { recursive: true, force: true });
    }
});
