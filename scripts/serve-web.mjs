// Serves a folder of static files on 127.0.0.1 only, as any static host would.
// Usage: node scripts/serve-web.mjs DIR [PORT]   (PORT 0: any free port)
// Prints the address to open on its first line.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

export const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.ico': 'image/x-icon',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.txt': 'text/plain; charset=utf-8',
};

// Answers one request from the files under root, as any static host would.
export async function serveFile(root, request, response) {
    const base = resolve(root);
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    let file = normalize(join(base, path));
    if (file !== base && !file.startsWith(base + sep)) {
        response.writeHead(403).end();
        return;
    }
    try {
        if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
        const body = await readFile(file);
        // Every response is checked again before it is used, and a copy still current costs no body.
        const tag = `"${createHash('sha256').update(body).digest('base64url').slice(0, 22)}"`;
        const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache', ETag: tag };
        if (request.headers['if-none-match'] === tag) {
            response.writeHead(304, headers).end();
            return;
        }
        response.writeHead(200, headers);
        response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
        response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Non trovato\n');
    }
}

export function serve(root, port = 0, handler = (request, response) => serveFile(root, request, response)) {
    const server = createServer(handler);
    return new Promise((started) => {
        server.listen(port, '127.0.0.1', () => started(server));
    });
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
    const [root = 'build/web/site', port = '8080'] = process.argv.slice(2);
    const server = await serve(root, Number(port));
    console.log(`http://127.0.0.1:${server.address().port}/`);
}
