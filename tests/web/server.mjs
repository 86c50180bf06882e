// The site as the tests serve it on 127.0.0.1: the static files as any host
// sends them, a log of every request, and two additions under /__test__/ that
// work the same in every engine: scripts the page runs before its own (put in
// the page right after its security policy, so the policy covers them too), and
// a frame of a given size for an engine whose window cannot be that small.
import { TYPES, serve, serveFile } from '../../scripts/serve-web.mjs';
import { execFile } from 'node:child_process';
import { createServer } from 'node:https';
import { once } from 'node:events';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { promisify } from 'node:util';

export const TEST_PREFIX = '/__test__/';

// Every server still listening, by what it serves, so that a deadline can name and end them.
const listening = new Map();
export const serversOpen = () => [...listening.values()].map(({ what }) => what);
export const stopAllServers = () => Promise.all([...listening.keys()].map((stop) => stop()));
function track(what, server) {
    const stop = () => new Promise((done) => {
        listening.delete(stop);
        server.closeAllConnections();
        server.close(() => done());
    });
    listening.set(stop, { what });
    return stop;
}

const FRAME_PAGE = `<!doctype html><html lang="it"><meta charset="utf-8"><title>cornice</title>
<style>html, body { margin: 0; } iframe { border: 0; display: block; }</style>
<iframe title="Estrazia"></iframe>
<script src="${TEST_PREFIX}frame.js"></script>`;
const FRAME_SCRIPT = `const wanted = new URLSearchParams(location.search);
const frame = document.querySelector('iframe');
frame.width = wanted.get('width');
frame.height = wanted.get('height');
frame.src = wanted.get('src');`;

// inject: functions (each called) or script sources, each a script of its own before the page's scripts.
// pages: more pages by name, served under /__test__/ beside the site (a yardstick page, say).
// hold: paths answered only once release() is called (a service worker's script, say).
// edit: a change made to every page of the site as it is sent.
// alter: other answers for some of the site's files, by path: 'missing' (404), 'cut' (the
// connection drops halfway through the body) or a function that edits the file's text.
export async function serveSite(root, { inject = [], pages = {}, hold = [], edit = null, alter = {} } = {}) {
    const requests = [];
    let release;
    const released = new Promise((resolve) => { release = resolve; });
    const scripts = inject.map((item) => (typeof item === 'function' ? `(${item})();\n` : item));
    const tags = scripts.map((_, at) => `<script src="${TEST_PREFIX}init-${at}.js"></script>`).join('');
    const server = await serve(root, 0, async (request, response) => {
        const path = new URL(request.url, 'http://localhost').pathname;
        const entry = { path, headers: request.headers };
        requests.push(entry);
        response.on('finish', () => { entry.status = response.statusCode; });
        if (hold.includes(path)) await released;
        const send = (type, body) => response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-cache' }).end(body);
        const script = /^\/__test__\/init-(\d+)\.js$/.exec(path);
        if (script && scripts[script[1]] !== undefined) return send('text/javascript', scripts[script[1]]);
        if (path === `${TEST_PREFIX}frame.html`) return send('text/html; charset=utf-8', FRAME_PAGE);
        if (path === `${TEST_PREFIX}frame.js`) return send('text/javascript', FRAME_SCRIPT);
        const extra = path.startsWith(TEST_PREFIX) && Object.hasOwn(pages, path.slice(TEST_PREFIX.length));
        if (extra) return send('text/html; charset=utf-8', pages[path.slice(TEST_PREFIX.length)]);
        if (Object.hasOwn(alter, path)) return answerAltered(root, path, alter[path], response);
        if ((tags || edit) && (path.endsWith('/') || path.endsWith('.html'))) {
            const read = await readFile(join(root, path.endsWith('/') ? `${path}index.html` : path), 'utf8').catch(() => null);
            const page = read !== null && edit ? edit(read) : read;
            if (page !== null) {
                const policy = /<meta http-equiv="Content-Security-Policy"[^>]*>/.exec(page);
                const at = policy ? policy.index + policy[0].length : page.indexOf('<head>') + '<head>'.length;
                return send('text/html; charset=utf-8', page.slice(0, at) + tags + page.slice(at));
            }
        }
        return serveFile(root, request, response);
    });
    const url = `http://127.0.0.1:${server.address().port}/`;
    return {
        server,
        url,
        origin: `http://127.0.0.1:${server.address().port}`,
        requests,
        release,
        // Closes even the connections kept alive, as a network that went away would.
        stop: track(`the site server at ${url}`, server),
    };
}

async function answerAltered(root, path, how, response) {
    if (how === 'missing') return response.writeHead(404, { 'Content-Type': 'text/plain' }).end('non trovato');
    const body = await readFile(join(root, path));
    const type = TYPES[extname(path)] || 'application/octet-stream';
    if (how === 'cut') {
        response.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length, 'Cache-Control': 'no-cache' });
        response.write(body.subarray(0, body.length >> 1), () => response.destroy());
        return;
    }
    response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-cache' }).end(how(body.toString('utf8')));
}

// The donation page at the very address a site was built with (a name for
// the loopback address, such as localhost), over HTTPS with a certificate
// made for the run that the engines are told to accept. Every request is
// logged with its headers.
export async function serveDonationPage(address) {
    const { hostname, port } = new URL(address);
    const folder = await mkdtemp(join(tmpdir(), 'estrazia-tls-'));
    try {
        await promisify(execFile)('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
            '-subj', `/CN=${hostname}`, '-addext', `subjectAltName=DNS:${hostname}`,
            '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')]);
        const requests = [];
        const server = createServer({
            key: await readFile(join(folder, 'key.pem')), cert: await readFile(join(folder, 'cert.pem')),
        }, (request, response) => {
            requests.push({ url: new URL(request.url, address).href, headers: request.headers });
            response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' })
                .end('<!doctype html><html lang="it"><title>Dona</title><p>Grazie.</p></html>');
        });
        server.listen(Number(port), '127.0.0.1');
        await once(server, 'listening');
        return { requests, stop: track(`the donation page at ${address}`, server) };
    } finally {
        await rm(folder, { recursive: true, force: true });
    }
}
