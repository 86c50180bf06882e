// The two build steps of the installable site, run as the build runs them:
// the icons drawn from xico.ico, and the service worker named after the site.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile, rm, unlink } from 'node:fs/promises';
import { join } from 'node:path';
import {
    ICON_DRAWER, ICON_SCRIPT, ICON_SOURCE, SITE, WORKER_SCRIPT, WORKER_TEMPLATE, cacheNameOf, copySite, run, siteFiles,
    temporaryFolder, writeWorker,
} from './webapp.mjs';

const ICONS = { 'icon-192.png': 192, 'icon-512.png': 512, 'icon-maskable-512.png': 512, 'apple-touch-icon.png': 180 };

function pngChunks(data) {
    assert.deepEqual([...data.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const chunks = [];
    for (let at = 8; at < data.length;) {
        const length = data.readUInt32BE(at);
        chunks.push({ kind: data.toString('latin1', at + 4, at + 8), body: data.subarray(at + 8, at + 8 + length) });
        at += 12 + length;
    }
    return chunks;
}

async function withFolder(prefix, body) {
    const folder = await temporaryFolder(prefix);
    try {
        return await body(folder);
    } finally {
        await rm(folder, { recursive: true, force: true });
    }
}

test('the icons come out the same byte for byte, as bare RGBA PNGs of their sizes', () => withFolder('icons', async (folder) => {
    await run('python3', [ICON_SCRIPT, ICON_SOURCE, folder]);
    for (const [name, size] of Object.entries(ICONS)) {
        const made = await readFile(join(folder, name));
        assert.ok(made.equals(await readFile(join(SITE, name))), `${name} as the build made it`);
        const chunks = pngChunks(made);
        // No time, text or other chunk that could vary between builds; the image data may span several chunks.
        assert.match(chunks.map((chunk) => chunk.kind).join(' '), /^IHDR( IDAT)+ IEND$/, name);
        const header = chunks[0].body;
        assert.deepEqual([header.readUInt32BE(0), header.readUInt32BE(4), header[8], header[9]], [size, size, 8, 6], name);
    }
}));

// An icon file of the given images, each a DIB or a PNG as it is stored.
function iconFile(images) {
    const header = Buffer.alloc(6 + 16 * images.length);
    header.writeUInt16LE(1, 2);
    header.writeUInt16LE(images.length, 4);
    let offset = header.length;
    images.forEach(({ size, data }, index) => {
        const at = 6 + 16 * index;
        header[at] = size % 256;
        header[at + 1] = size % 256;
        header.writeUInt16LE(1, at + 4);
        header.writeUInt16LE(32, at + 6);
        header.writeUInt32LE(data.length, at + 8);
        header.writeUInt32LE(offset, at + 12);
        offset += data.length;
    });
    return Buffer.concat([header, ...images.map((image) => image.data)]);
}

test('a PNG image in the icon is read too, and the largest image is the one scaled', () => withFolder('png-icon', async (folder) => {
    const original = await readFile(ICON_SOURCE);
    // The 16 px DIB of xico.ico beside a 192 px PNG: the PNG, scaled 1:1, must come back unchanged.
    const small = { size: 16, data: original.subarray(original.readUInt32LE(18), original.readUInt32LE(18) + original.readUInt32LE(14)) };
    const png = await readFile(join(SITE, 'icon-192.png'));
    const source = join(folder, 'mixed.ico');
    await writeFile(source, iconFile([small, { size: 192, data: png }]));
    await run('python3', [ICON_SCRIPT, source, join(folder, 'out')]);
    assert.ok((await readFile(join(folder, 'out', 'icon-192.png'))).equals(png));
}));

test('an input that is no icon, or an icon cut short, stops the build with a reason', () => withFolder('bad-icon', async (folder) => {
    const original = await readFile(ICON_SOURCE);
    for (const [what, data, reason] of [
        ['a page', Buffer.from('<!doctype html>'), /not an icon file/],
        ['an icon cut within its directory', original.subarray(0, 20), /directory is cut short/],
        ['an icon without its last byte', original.subarray(0, original.length - 1), /truncated icon file: its 48x48 image lies past the end/],
    ]) {
        const source = join(folder, 'bad.ico');
        await writeFile(source, data);
        await assert.rejects(run('python3', [ICON_SCRIPT, source, folder]),
            (error) => error.code === 1 && reason.test(error.stderr), what);
    }
}));

// The icon drawer, run again, must give the program the icon it has: the sizes
// of the committed xico.ico, each with its very pixels (Pillow is Debian's).
test('the icon drawer writes xico.ico\'s sizes with the committed pixels', () => withFolder('drawn-icon', async (folder) => {
    const drawn = join(folder, 'xico.ico');
    await run('python3', [ICON_DRAWER, drawn]);
    const { stdout } = await run('/usr/bin/python3', ['-c', `
import sys
from PIL import Image
drawn, committed = (Image.open(path) for path in sys.argv[1:])
print(sorted(drawn.ico.sizes()) == sorted(committed.ico.sizes()), sorted(committed.ico.sizes()))
for size in sorted(committed.ico.sizes()):
    same = drawn.ico.getimage(size).convert("RGBA").tobytes() == committed.ico.getimage(size).convert("RGBA").tobytes()
    print(size, same)`, drawn, ICON_SOURCE]);
    assert.equal(stdout, 'True [(16, 16), (32, 32), (48, 48)]\n(16, 16) True\n(32, 32) True\n(48, 48) True\n');
}));

test('the service worker lists every file of the site and is written the same twice', () => withFolder('worker', async (folder) => {
    await copySite(folder);
    const name = await writeWorker(folder);
    const worker = await readFile(join(folder, 'sw.js'), 'utf8');
    assert.equal(worker, await readFile(join(SITE, 'sw.js'), 'utf8'), 'as the build wrote it');
    assert.equal(await writeWorker(folder), name);
    assert.equal(await readFile(join(folder, 'sw.js'), 'utf8'), worker);
    assert.match(name, /^estrazia-[0-9a-f]{16}$/);
    const listed = JSON.parse(/^const FILES = (.*);$/m.exec(worker)[1]);
    assert.deepEqual(listed, await siteFiles(folder));
    for (const needed of ['index.html', 'estrazia.js', 'estrazia.wasm', 'page.css', 'page.js', 'layout.js',
        'offline.js', 'manifest.webmanifest', 'xico.ico', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'])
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
    for (const file of ['estrazia.wasm', 'estrazia.js', 'index.html', 'page.css', 'page.js', 'layout.js',
        'offline.js', 'manifest.webmanifest', 'icon-512.png', 'xico.ico', 'robots.txt']) {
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
    // A new file is listed and changes the name too; the worker never lists itself.
    await writeFile(join(folder, 'extra.txt'), 'nuovo\n');
    assert.ok(!seen.has(await writeWorker(folder)));
    const listed = JSON.parse(/^const FILES = (.*);$/m.exec(await readFile(join(folder, 'sw.js'), 'utf8'))[1]);
    assert.ok(listed.includes('extra.txt'));
    assert.ok(!listed.includes('sw.js'));
    await unlink(join(folder, 'extra.txt'));
    assert.equal(await writeWorker(folder), original);
}));

test('a template without the lines to fill stops the build with a reason', () => withFolder('bad-template', async (folder) => {
    const template = join(folder, 'sw.js.template');
    await writeFile(template, (await readFile(WORKER_TEMPLATE, 'utf8')).replace('const CACHE = ', 'let CACHE = '));
    await assert.rejects(run('python3', [WORKER_SCRIPT, folder, template]),
        (error) => error.code === 1 && /const CACHE = /.test(error.stderr));
    assert.equal(await cacheNameOf(folder).catch(() => 'none'), 'none');
}));
