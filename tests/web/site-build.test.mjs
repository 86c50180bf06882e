// The service worker, the installable site's build step, run as the build runs
// it: named after the site and listing every file of it. (The site's icons are
// checked with the packages, tests/icons/packages_test.py.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir, writeFile, rm, unlink } from 'node:fs/promises';
import { join } from 'node:path';
import {
    SITE, SITE_LIST, WORKER_SCRIPT, WORKER_TEMPLATE, cacheNameOf, copySite, run, siteFiles, temporaryFolder, writeWorker,
} from './webapp.mjs';

async function withFolder(prefix, body) {
    const folder = await temporaryFolder(prefix);
    try {
        return await body(folder);
    } finally {
        await rm(folder, { recursive: true, force: true });
    }
}

test('the service worker lists every file the build declares and is written the same twice', () => withFolder('worker', async (folder) => {
    await copySite(folder);
    const name = await writeWorker(folder);
    const worker = await readFile(join(folder, 'sw.js'), 'utf8');
    assert.equal(worker, await readFile(join(SITE, 'sw.js'), 'utf8'), 'as the build wrote it');
    assert.equal(await writeWorker(folder), name);
    assert.equal(await readFile(join(folder, 'sw.js'), 'utf8'), worker);
    assert.match(name, /^estrazia-[0-9a-f]{16}$/);
    const listed = JSON.parse(/^const FILES = (.*);$/m.exec(worker)[1]);
    assert.deepEqual(listed, await siteFiles());
    // Every file of the built site but the worker itself, the JavaScript build among them.
    assert.deepEqual(listed, (await readdir(SITE)).filter((name) => name !== 'sw.js').sort());
    for (const needed of ['index.html', 'estrazia.js', 'estrazia.wasm', 'estrazia-js.js', 'page.css', 'page.js',
        'start.js', 'offline.js', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'])
        assert.ok(listed.includes(needed), needed);
    // Only the two written lines differ from the template.
    const template = (await readFile(WORKER_TEMPLATE, 'utf8')).split('\n');
    const differing = worker.split('\n').filter((line, at) => line !== template[at]);
    assert.deepEqual(differing.map((line) => line.split(' = ')[0]), ['const CACHE', 'const FILES']);
}));

test('a change to any one file names a new cache; undone, the old name returns', () => withFolder('versions', async (folder) => {
    await copySite(folder);
    const original = await writeWorker(folder);
    const seen = new Set([original]);
    for (const file of ['estrazia.wasm', 'estrazia.js', 'estrazia-js.js', 'index.html', 'page.css', 'page.js',
        'start.js', 'offline.js', 'manifest.webmanifest', 'icon-512.png', 'icon.svg', 'robots.txt']) {
        const path = join(folder, file);
        const before = await readFile(path);
        const changed = Buffer.from(before);
        changed[changed.length >> 1] ^= 1;
        await writeFile(path, changed);
        const name = await writeWorker(folder);
        assert.ok(!seen.has(name), `a change to ${file} gives a name of its own`);
        seen.add(name);
        await writeFile(path, before);
        assert.equal(await writeWorker(folder), original, `${file} restored`);
    }
    // A file the build did not declare (an older build's, left in the folder) is neither listed nor hashed.
    await writeFile(join(folder, 'xico.ico'), 'vecchio\n');
    assert.equal(await writeWorker(folder), original);
    const listed = JSON.parse(/^const FILES = (.*);$/m.exec(await readFile(join(folder, 'sw.js'), 'utf8'))[1]);
    assert.ok(!listed.includes('xico.ico'));
    assert.ok(!listed.includes('sw.js'));
}));

test('a declared file missing from the site stops the build, naming it', () => withFolder('missing', async (folder) => {
    await copySite(folder);
    await unlink(join(folder, 'estrazia-js.js'));
    await assert.rejects(writeWorker(folder), (error) => error.code === 1 && /estrazia-js\.js/.test(error.stderr));
}));

test('a template without the lines to fill stops the build with a reason', () => withFolder('bad-template', async (folder) => {
    await copySite(folder);
    await unlink(join(folder, 'sw.js'));
    const template = join(folder, 'sw.js.template');
    await writeFile(template, (await readFile(WORKER_TEMPLATE, 'utf8')).replace('const CACHE = ', 'let CACHE = '));
    await assert.rejects(run('python3', [WORKER_SCRIPT, folder, template, SITE_LIST]),
        (error) => error.code === 1 && /const CACHE = /.test(error.stderr));
    assert.equal(await cacheNameOf(folder).catch(() => 'none'), 'none');
}));
