// Lighthouse, pinned, run from its command line with Debian's Chromium and its
// default mobile settings against a site served on 127.0.0.1. The browser
// tests ask it for what depends on the page alone; the bench for performance,
// whose score scales with the host's processor.
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { CHROMIUM, CHROMIUM_ARGS } from './engines.mjs';

const CLI = resolve(fileURLToPath(new URL('.', import.meta.url)), 'node_modules/lighthouse/cli/index.js');
// One audit takes about 20 s here, and three times that on a busy machine.
export const LIGHTHOUSE_DEADLINE_MS = 300000;

// Warnings about the machine Lighthouse ran on, not about the page.
// Lighthouse writes this one with two blanks before its own name.
const ABOUT_THE_HOST = [/slower CPU than\s+Lighthouse expects/];
export const aboutThePage = (warnings) => warnings.filter((warning) => !ABOUT_THE_HOST.some((host) => host.test(warning)));

// The report of one run over `categories`; `nice` below 0 raises its priority where the system allows.
export async function lighthouse(url, output, categories, { nice = 0 } = {}) {
    const command = [process.execPath, CLI, url,
        `--only-categories=${categories.join(',')}`,
        '--output=json', `--output-path=${output}`, '--quiet', '--disable-full-page-screenshot',
        `--chrome-flags=--headless=new ${CHROMIUM_ARGS.join(' ')}`];
    const options = { env: { ...process.env, CHROME_PATH: CHROMIUM }, maxBuffer: 1 << 24, timeout: LIGHTHOUSE_DEADLINE_MS };
    try {
        // nice runs the command even where it may not raise the priority.
        await promisify(execFile)('nice', ['-n', String(nice), ...command], options);
    } catch (error) {
        if (error.killed) throw new Error(`waited ${LIGHTHOUSE_DEADLINE_MS / 1000} s for Lighthouse to audit ${url}`);
        throw error;
    }
    return JSON.parse(await readFile(output, 'utf8'));
}
