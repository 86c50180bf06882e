// Lighthouse, pinned, with its default mobile settings against the built site
// on 127.0.0.1: accessibility, best practices and SEO all 100, performance 95
// or more. One run; on a shortfall it names the audits to fix.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, rm } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { copySite, run, serveFolder, temporaryFolder } from './webapp.mjs';
import { CHROMIUM, CHROMIUM_ARGS, devtoolsOnly } from './engines.mjs';

const CLI = resolve(fileURLToPath(new URL('.', import.meta.url)), 'node_modules/lighthouse/cli/index.js');
const REQUIRED = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };

// Lighthouse's mobile figures scale what it measures of the page's own work,
// so other load on a small machine would count against the page: the run
// gets a higher priority where the system allows it, and runs as is elsewhere.
async function lighthouse(url, output) {
    const command = [process.execPath, CLI, url,
        `--only-categories=${Object.keys(REQUIRED).join(',')}`,
        '--output=json', `--output-path=${output}`, '--quiet', '--disable-full-page-screenshot',
        `--chrome-flags=--headless=new ${CHROMIUM_ARGS.join(' ')}`];
    const options = { env: { ...process.env, CHROME_PATH: CHROMIUM }, maxBuffer: 1 << 24 };
    // nice runs the command even where it may not raise the priority.
    await run('nice', ['-n', '-10', ...command], options);
    return JSON.parse(await readFile(output, 'utf8'));
}

test('Lighthouse (mobile): accessibility, best practices and SEO 100, performance at least 95',
    devtoolsOnly('Lighthouse audits through Chromium alone'), async (t) => {
    const folder = await temporaryFolder('lighthouse');
    const site = join(folder, 'site');
    await mkdir(site);
    await copySite(site);
    // Served exactly as published: nothing added for the tests.
    const server = await serveFolder(site, { inject: [] });
    try {
        const report = await lighthouse(server.url, join(folder, 'report.json'));
        assert.deepEqual(report.runWarnings, [], 'Lighthouse ran without warnings');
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
