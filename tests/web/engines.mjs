// The one place that knows how to start each browser engine and what it can
// do. Chromium (Blink) and Firefox ESR (Gecko) are driven by puppeteer-core,
// WebKitGTK by its own WebDriver server; all three come from Debian. The tests
// see one small page API whatever the engine: selectors, in-page functions,
// clicks, taps, keys, screenshots.
import childProcess, { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createServer } from 'node:net';
import { syncBuiltinESMExports } from 'node:module';
import { appendFileSync, closeSync, openSync, readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const ENGINE_NAMES = ['chromium', 'firefox', 'webkit'];

// The engine this run of the tests is for; the suite runs once per engine.
export const ENGINE = process.env.ESTRAZIA_ENGINE || 'chromium';
if (!ENGINE_NAMES.includes(ENGINE)) throw new Error(`unknown engine "${ENGINE}"; known: ${ENGINE_NAMES}`);

export const CHROMIUM = '/usr/bin/chromium';
export const CHROMIUM_ARGS = [
    '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
const FIREFOX = '/usr/bin/firefox-esr';
const WEBKIT_DRIVER = '/usr/bin/WebKitWebDriver';
const WEBKIT_BROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// MiniBrowser keeps data in memory only while automated; with a profile, a browser of our own keeps it on disk.
const WEBKIT_PROFILE_BROWSER = fileURLToPath(new URL('webkit-browser.py', import.meta.url));
// MiniBrowser's window cannot be made narrower than its toolbar.
const WEBKIT_NARROWEST = 447;
// The width of the window that holds a frame for a narrower screen, wide enough for it turned on its side.
const WEBKIT_FRAMING_WIDTH = 1000;

// What an engine lets the tests do; where it says no, a test reaches the same check another way or says why not.
// coarsePointer: a touch screen's `pointer: coarse`, on a viewport of any size. Chromium emulates
// one with DevTools, Firefox takes it from its preferences; WebKitGTK follows the
// seat's real devices, and Xvfb has no touch screen, so there only a narrow frame shows the touch layout.
const ABILITIES = {
    chromium: { devtools: true, coarsePointer: true },
    firefox: { devtools: false, coarsePointer: true },
    webkit: { devtools: false, coarsePointer: false },
};
export const can = ABILITIES[ENGINE];

// Chromium only: a check that needs the DevTools protocol, skipped elsewhere with the reason given.
export function devtoolsOnly(why) {
    return can.devtools ? {} : { skip: `needs Chromium's DevTools protocol: ${why}` };
}

// How long an engine may take to start, to open a page or to close, with room for a busy machine.
// A WebDriver command includes a navigation, which WebKitGTK lets run up to its own 300 s.
export const DEADLINES = { launch: 90000, open: 60000, close: 30000, command: 320000 };

// The promise's outcome, or a failure naming what was awaited once `ms` have passed.
export function within(ms, what, promise) {
    let timer;
    const late = new Promise((_, fail) => {
        timer = setTimeout(() => fail(new Error(`waited ${ms / 1000} s for ${what}`)), ms);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// What this process still waits for and still has open, for the message of a deadline passed.
const waits = new Set();
const running = new Set();
export function pending() {
    return { waits: [...waits].map((entry) => entry.what), open: [...running].map((engine) => engine.describeOpen()) };
}

// Marks `what` as awaited until the promise settles.
export async function awaiting(what, promise) {
    const entry = { what };
    waits.add(entry);
    try {
        return await promise;
    } finally {
        waits.delete(entry);
    }
}

// Ends every engine still running, each within its deadline: what a test left open ends with the file.
export async function closeAll() {
    await Promise.all([...running].map((engine) => engine.close().catch(() => {})));
}

// A stand-in for an engine that refuses a command, so that the tests' clean-up and
// deadlines can be shown to hold: ESTRAZIA_ENGINE_FAULT=open makes every open() fail
// after the page was made; =open-stall makes it never answer; =launch-crash crashes
// the real browser as it starts, once it has started a helper process of its own,
// every time; =launch-crash=N only at the first try of the run's first N launches.
const FAULT = process.env.ESTRAZIA_ENGINE_FAULT || '';
const LAUNCH_CRASH = /^launch-crash(?:=(\d+))?$/.exec(FAULT);
if (!['', 'open', 'open-stall'].includes(FAULT) && !LAUNCH_CRASH) throw new Error(`unknown ESTRAZIA_ENGINE_FAULT "${FAULT}"`);
const crashesAsked = (retry) => LAUNCH_CRASH
    && (LAUNCH_CRASH[1] === undefined || (!retry && crashesAtLaunch().length < Number(LAUNCH_CRASH[1])));
async function refuseIfAsked() {
    if (FAULT === 'open') throw new Error('the engine refused to open a page (ESTRAZIA_ENGINE_FAULT=open)');
    if (FAULT === 'open-stall') await new Promise(() => {});
}

// The processes whose parent is `parent`, read from /proc: no process is
// started for it, so the watch keeps up with a browser's start on a busy machine.
function childProcesses(parent) {
    try {
        return readdirSync(`/proc/${parent}/task`).flatMap((thread) =>
            readFileSync(`/proc/${parent}/task/${thread}/children`, 'utf8').split(' ').filter(Boolean).map(Number));
    } catch {
        return []; // the process, or one of its threads, has gone
    }
}

// The program a process runs, or '' once it has gone.
function programOf(pid) {
    try {
        return readlinkSync(`/proc/${pid}/exe`);
    } catch {
        return '';
    }
}

// Crashes this process's browser `name` once it has started a child of its own, unless `started` settles first.
async function crashWhileStarting(name, started) {
    const program = { chromium: '/usr/lib/chromium/chromium', firefox: '/usr/lib/firefox-esr/firefox-esr' }[name];
    if (!program) throw new Error(`ESTRAZIA_ENGINE_FAULT=launch-crash is not available for ${name}`);
    let done = false;
    started.finally(() => { done = true; }).catch(() => {});
    while (!done) {
        await new Promise((wait) => setTimeout(wait, 20));
        // Debian starts either browser through a shell script, which becomes the browser itself.
        const browser = childProcesses(process.pid).find((pid) => programOf(pid) === program);
        if (browser && childProcesses(browser).length > 0) {
            process.kill(browser, 'SIGSEGV');
            return;
        }
    }
}

// Starts this run's engine; `profile` keeps its data in a folder of its own, as a user's browser does.
// `touch` makes its pages a touch screen's (a coarse pointer and touch input, where the engine
// can: see `can.coarsePointer`), `dark` gives them the system's dark theme, `scriptsOff` a browser
// whose user turned scripts off (Chromium and Firefox; WebKitGTK's driver cannot).
// Every page it opens and the engine itself close within their deadlines, even after a refusal.
export async function launch({ profile = false, name = ENGINE, touch = false, dark = false, scriptsOff = false } = {}) {
    if (scriptsOff && name === 'webkit') throw new Error('WebKitWebDriver cannot turn scripts off');
    const launcher = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit }[name];
    const folder = profile ? await mkdtemp(join(tmpdir(), `estrazia-${name}-profile-`)) : null;
    let engine;
    try {
        const attempt = async (retry) => {
            const started = launcher(folder, { touch, dark, scriptsOff });
            if (crashesAsked(retry)) await crashWhileStarting(name, started);
            return started;
        };
        engine = await within(DEADLINES.launch, `${name} to start`, startOnceMoreIfKilled(name, attempt));
    } catch (error) {
        if (folder) await rm(folder, { recursive: true, force: true });
        throw error;
    }
    const pages = new Set();
    let closing = null;
    const handle = {
        ...engine,
        async open(options = {}) {
            const page = await awaiting(`${name} to open a page`,
                within(DEADLINES.open, `${name} to open a page`, engine.open(options)));
            pages.add(page);
            const close = page.close.bind(page);
            page.close = () => {
                pages.delete(page);
                return within(DEADLINES.close, `${name} to close a page`, close());
            };
            return page;
        },
        describeOpen: () => `${name} with ${pages.size} page(s) open`,
        close() {
            closing ??= (async () => {
                try {
                    await within(DEADLINES.close, `${name} to close`, engine.close());
                } catch (error) {
                    // A browser that will not close is ended, so that it keeps no test waiting.
                    engine.kill();
                    throw error;
                } finally {
                    running.delete(handle);
                    if (folder) await rm(folder, { recursive: true, force: true });
                }
            })();
            return closing;
        },
    };
    running.add(handle);
    return handle;
}

// Firefox ESR is now and then ended by a signal as it starts, before it has
// loaded a page (puppeteer says "Code: null"). Our preferences and profile are
// loaded by then, so a crash they caused now and then could hide behind a
// retry: the browser is started once more only for the first such crash of a
// whole run, and every one is written down, with the signal and what Firefox
// said, on stderr and in the run's record (ESTRAZIA_LAUNCH_RETRIES, a file
// that scripts/test-web-engines.sh makes for each run and reads at its end; a
// process without one keeps its own count). A second crash in the run is not
// retried, and fails the run.
const ENDED_BY_SIGNAL = /Failed to launch the browser process: +Code: null/;
const RUN_RECORD = process.env.ESTRAZIA_LAUNCH_RETRIES || '';
const crashesHere = [];
function crashesAtLaunch() {
    if (!RUN_RECORD) return crashesHere;
    try {
        return readFileSync(RUN_RECORD, 'utf8').split('\n').filter(Boolean);
    } catch {
        return [];
    }
}
// This crash's number in the run. Test files run at once, so a number is claimed by
// creating its own file exclusively: two crashes at one moment never both take the one retry.
function claimCrashNumber() {
    if (!RUN_RECORD) return crashesHere.length + 1;
    for (let number = 1; ; number += 1) {
        try {
            closeSync(openSync(`${RUN_RECORD}.crash-${number}`, 'wx'));
            return number;
        } catch (error) {
            if (error.code !== 'EEXIST') throw error;
        }
    }
}
function recordCrashAtLaunch(line) {
    crashesHere.push(line);
    if (RUN_RECORD) appendFileSync(RUN_RECORD, `${line}\n`);
    console.error(line);
}

// The signal that last ended each program this process started: puppeteer's launch error leaves it out.
// Every child is started through child_process.spawn (puppeteer calls it through the module object),
// so a wrapper there sees each one's exit on any Node the suite runs on.
const lastSignal = new Map();
const spawnChild = childProcess.spawn;
childProcess.spawn = function spawnWatched(...args) {
    const child = spawnChild.apply(this, args);
    child.once('exit', (code, signal) => lastSignal.set(child.spawnfile, signal));
    return child;
};
syncBuiltinESMExports();

async function startOnceMoreIfKilled(name, attempt) {
    for (let retry = false; ; retry = true) {
        try {
            return await attempt(retry);
        } catch (error) {
            if (name !== 'firefox' || !ENDED_BY_SIGNAL.test(error.message)) throw error;
            const number = claimCrashNumber();
            const earlier = crashesAtLaunch();
            const [failure, ...rest] = error.message.split('\n').filter((line) => line && !/^(stderr:|TROUBLESHOOTING)/.test(line));
            const line = `${name} was ended by ${lastSignal.get(FIREFOX) ?? 'a signal'} as it started, before it loaded any page`
                + ` (crash ${number} at launch in this run, in ${basename(process.argv[1] ?? 'node')}`
                + `${retry ? ', at its retry' : ''}; puppeteer: "${failure.replace(/\s+/g, ' ')}"); `
                + `it said: ${rest.join(' | ') || 'nothing'}`;
            recordCrashAtLaunch(line);
            if (number > 1) {
                throw new Error(`${line}\nNot started again: this run had a crash at launch before:\n  ${earlier.join('\n  ')}`);
            }
            console.error(`${name}: starting it once more, this run's one retry`);
        }
    }
}

// ---- Chromium and Firefox, through puppeteer-core

async function launchChromium(profile, look) {
    const browser = await puppeteer.launch({
        browser: 'chrome', executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, timeout: DEADLINES.launch,
        userDataDir: profile ?? undefined, acceptInsecureCerts: true, defaultViewport: null,
    });
    return puppeteerEngine('chromium', browser, Boolean(profile), look);
}

// Firefox's own preferences for a touch screen and the dark theme: its pointer capability flags
// (1 coarse, 2 fine, 4 hover) and the system theme it believes in.
function firefoxLook({ touch, dark, scriptsOff }) {
    return {
        ...(scriptsOff ? { 'javascript.enabled': false } : {}),
        ...(touch ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } : {}),
        ...(dark ? { 'ui.systemUsesDarkTheme': 1 } : {}),
    };
}

async function launchFirefox(profile, look) {
    const browser = await puppeteer.launch({
        browser: 'firefox', executablePath: FIREFOX, headless: true, timeout: DEADLINES.launch, userDataDir: profile ?? undefined,
        acceptInsecureCerts: true, defaultViewport: null,
        // After a crash, the report window would outlive the browser and keep the test file waiting.
        env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' },
        // No background traffic: this machine reaches no other host.
        extraPrefsFirefox: {
            'app.update.enabled': false, 'browser.safebrowsing.malware.enabled': false,
            'browser.safebrowsing.phishing.enabled': false, 'network.captive-portal-service.enabled': false,
            'network.connectivity-service.enabled': false, 'extensions.update.enabled': false,
            ...firefoxLook(look),
        },
    });
    return puppeteerEngine('firefox', browser, Boolean(profile), look);
}

function puppeteerEngine(name, browser, persistent, look) {
    return {
        name,
        async describe() { return browser.version(); },
        async open({ width = 1280, height = 800, phone = look.touch, scale = 2 } = {}) {
            // A profile's pages share its storage; otherwise each page gets a context of its own.
            const context = persistent ? browser.defaultBrowserContext() : await browser.createBrowserContext();
            let page;
            try {
                page = await context.newPage();
                await refuseIfAsked();
                // Firefox took its touch screen from its preferences; Chromium's is emulated page by page.
                const touch = phone && name === 'chromium' ? { isMobile: true, hasTouch: true, deviceScaleFactor: scale } : {};
                await page.setViewport({ width, height, ...touch });
                if (look.scriptsOff && name === 'chromium') await page.setJavaScriptEnabled(false);
                if (look.dark && name === 'chromium') await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
                return new Page(puppeteerSession(page, context, persistent, touch));
            } catch (error) {
                // What a refused open() made is closed here: nobody else holds it.
                await (persistent ? page?.close() : context.close())?.catch(() => {});
                throw error;
            }
        },
        close: () => browser.close(),
        kill: () => browser.process()?.kill('SIGKILL'),
    };
}

function puppeteerSession(page, context, persistent, touch) {
    const handle = async (expression) => {
        const found = (await page.evaluateHandle(expression)).asElement();
        if (!found) throw new Error('no such element');
        return found;
    };
    return {
        goto: (url) => page.goto(url, { waitUntil: 'load', timeout: DEADLINES.open }),
        evaluate: (expression) => page.evaluate(expression),
        click: async (expression) => (await handle(expression)).click(),
        tap: async (expression) => (await handle(expression)).tap(),
        tapAt: (x, y) => page.touchscreen.tap(x, y),
        press: (key) => page.keyboard.press(key === 'Space' ? ' ' : key),
        screenshot: (path) => page.screenshot({ path }),
        // The device turned: a new size, and in Chromium the screen's orientation with it.
        turn: ({ width, height }) => page.setViewport({ width, height, ...touch, isLandscape: width > height }),
        async popup(action) {
            // Only a tab counts: a worker or other target created at the same moment has no page.
            let onTarget;
            const opened = new Promise((found) => {
                onTarget = (target) => { if (target.type() === 'page') found(target); };
                context.on('targetcreated', onTarget);
            });
            let target;
            try {
                await action();
                target = await awaiting('a new tab to open', opened);
            } finally {
                context.off('targetcreated', onTarget);
            }
            const popup = await target.page();
            // Loaded once its document is complete at an address of its own (it starts as about:blank).
            await poll(() => popup.evaluate('document.readyState === "complete" && location.href !== "about:blank"')
                .catch(() => false), 'the new window to load');
            return {
                url: () => popup.url(),
                evaluate: (expression) => popup.evaluate(expression),
                close: () => popup.close(),
            };
        },
        // How many nodes of the accessibility tree a screen reader meets with this role and name.
        accessible: async (role, name) => (await page.$$(`::-p-aria([name=${JSON.stringify(name)}][role="${role}"])`)).length,
        cdp: () => page.createCDPSession(),
        close: () => (persistent ? page.close() : context.close()),
    };
}

// ---- WebKitGTK, through its W3C WebDriver server

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const KEYS = { Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Space: ' ', ArrowDown: '\uE015', ArrowUp: '\uE013' };

async function freePort() {
    const server = createServer().listen(0, '127.0.0.1');
    await once(server, 'listening');
    const { port } = server.address();
    server.close();
    return port;
}

async function launchWebKit(profile, { dark }) {
    if (!process.env.DISPLAY) throw new Error('WebKitGTK needs an X display: run the tests under scripts/with-xvfb.sh');
    const port = await freePort();
    const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'] });
    let driverOutput = '';
    driver.stderr.on('data', (chunk) => { driverOutput += chunk; });
    driver.on('error', (error) => { driverOutput += error.message; });
    const ended = once(driver, 'exit');
    const base = `http://127.0.0.1:${port}`;
    const call = async (method, path, body) => {
        let response;
        let value;
        try {
            response = await fetch(base + path, {
                method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body),
                signal: AbortSignal.timeout(DEADLINES.command),
            });
            ({ value } = await response.json());
        } catch (error) {
            if (error.name !== 'TimeoutError') throw error;
            throw new Error(`waited ${DEADLINES.command / 1000} s for WebDriver to answer ${method} ${path}`);
        }
        if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
        return value;
    };
    for (let tries = 0; ; ++tries) {
        try {
            await call('GET', '/status');
            break;
        } catch (error) {
            if (tries > 100 || driver.exitCode !== null || driver.pid === undefined) {
                driver.kill();
                throw new Error(`WebKitWebDriver did not start: ${driverOutput || error.message}`);
            }
            await new Promise((wait) => setTimeout(wait, 50));
        }
    }
    const binary = profile ? WEBKIT_PROFILE_BROWSER : WEBKIT_BROWSER;
    const args = ['--automation', ...(profile ? [`--profile=${profile}`] : []), ...(dark ? ['--dark-mode'] : [])];
    const sessions = new Set();
    const newSession = async () => {
        const { sessionId, capabilities } = await call('POST', '/session', {
            capabilities: { alwaysMatch: { acceptInsecureCerts: true, 'webkitgtk:browserOptions': { binary, args } } },
        });
        sessions.add(sessionId);
        return { id: sessionId, capabilities };
    };
    return {
        name: 'webkit',
        async describe() {
            const { id, capabilities } = await newSession();
            await call('DELETE', `/session/${id}`);
            sessions.delete(id);
            return `WebKitGTK ${capabilities.browserVersion}`;
        },
        async open(options = {}) {
            const session = await newSession();
            const page = new Page(webkitSession(call, session.id, options, () => sessions.delete(session.id)));
            try {
                await refuseIfAsked();
                await page.resize();
                return page;
            } catch (error) {
                await page.close();
                throw error;
            }
        },
        async close() {
            for (const id of sessions) await call('DELETE', `/session/${id}`).catch(() => {});
            driver.kill();
            await ended;
        },
        kill: () => driver.kill('SIGKILL'),
    };
}

function webkitSession(call, id, { width = 1280, height = 800 }, forget) {
    const at = (path) => `/session/${id}${path}`;
    // Where the window cannot be that narrow, the page stands in a frame of that size instead.
    const framed = width < WEBKIT_NARROWEST;
    const run = (expression) => call('POST', at('/execute/sync'), { script: `return (${expression});`, args: [] });
    const element = async (expression) => {
        const found = await run(expression);
        if (!found || !found[ELEMENT]) throw new Error('no such element');
        return found[ELEMENT];
    };
    const enterFrame = async () => {
        if (!framed) return;
        await call('POST', at('/frame'), { id: null });
        const frame = await element("document.querySelector('iframe')");
        await call('POST', at('/frame'), { id: { [ELEMENT]: frame } });
    };
    const resizeWindow = async (size) => {
        await call('POST', at('/window/rect'), size);
        const [outer, inner] = await run('[window.outerHeight, window.innerHeight]');
        await call('POST', at('/window/rect'), { width: size.width, height: size.height + outer - inner });
    };
    // A frame stands in a window that holds it whole, so that a tap anywhere in it lands.
    const holdFrame = ({ width: frameWidth, height: frameHeight }) =>
        resizeWindow({ width: Math.max(frameWidth, WEBKIT_FRAMING_WIDTH), height: frameHeight });
    return {
        async resize() {
            await (framed ? holdFrame({ width, height }) : resizeWindow({ width, height }));
        },
        // The device turned: a framed page's frame takes the new size, in a window that holds it.
        async turn(size) {
            if (!framed) return resizeWindow(size);
            await call('POST', at('/frame'), { id: null });
            await holdFrame(size);
            await run(`(() => { const frame = document.querySelector('iframe');
                frame.width = ${Number(size.width)}; frame.height = ${Number(size.height)}; return true; })()`);
            await enterFrame();
        },
        async goto(url) {
            if (!framed) return call('POST', at('/url'), { url });
            const harness = new URL('/__test__/frame.html', url);
            harness.search = new URLSearchParams({ src: url, width, height }).toString();
            await call('POST', at('/url'), { url: harness.href });
            await enterFrame();
            await poll(async () => (await run('document.readyState')) === 'complete', 'the framed page to load');
        },
        evaluate: run,
        click: async (expression) => call('POST', at(`/element/${await element(expression)}/click`), {}),
        async tap(expression) {
            const target = { [ELEMENT]: await element(expression) };
            await call('POST', at('/actions'), { actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
                actions: [{ type: 'pointerMove', origin: target, x: 0, y: 0 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }] });
        },
        async tapAt(x, y) {
            await call('POST', at('/actions'), { actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
                actions: [{ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y) },
                    { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }] });
        },
        async press(key) {
            const value = KEYS[key] ?? key;
            await call('POST', at('/actions'), { actions: [{ type: 'key', id: 'keyboard',
                actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }] });
        },
        async screenshot(path) {
            const { writeFile } = await import('node:fs/promises');
            await writeFile(path, Buffer.from(await call('GET', at('/screenshot')), 'base64'));
        },
        async popup(action) {
            const before = new Set(await call('GET', at('/window/handles')));
            const mine = await call('GET', at('/window'));
            await action();
            const handle = await poll(async () => (await call('GET', at('/window/handles'))).find((name) => !before.has(name)),
                'a new window to open');
            const inPopup = async (work) => {
                await call('POST', at('/window'), { handle });
                try {
                    return await work();
                } finally {
                    await call('POST', at('/window'), { handle: mine });
                    await enterFrame();
                }
            };
            return {
                url: () => inPopup(() => call('GET', at('/url'))),
                evaluate: (expression) => inPopup(() => run(expression)),
                close: () => inPopup(() => call('DELETE', at('/window'))),
            };
        },
        // WebKitWebDriver's computed role and label are the element's own, inert or not: not the tree.
        accessible: () => { throw new Error('WebKitGTK shows its accessibility tree over AT-SPI only'); },
        cdp: () => { throw new Error('WebKit has no DevTools protocol'); },
        async close() {
            await call('DELETE', at('')).catch(() => {});
            forget();
        },
    };
}

// ---- The page API the tests use, the same over every engine

// A selector is CSS, optionally ending in :text-is("…"), an exact match of the element's trimmed text.
function parse(selector) {
    const match = /^(.*):text-is\("(.*)"\)$/.exec(selector);
    return match ? [{ css: match[1] }, { text: match[2] }] : [{ css: selector }];
}

// Runs in the page: every element a chain of steps finds, in document order.
function findAll(steps) {
    let found = [document];
    for (const step of steps) {
        if (step.css !== undefined) found = [...new Set(found.flatMap((root) => [...root.querySelectorAll(step.css)]))];
        if (step.text !== undefined) found = found.filter((element) => element.textContent.trim() === step.text);
        if (step.nth !== undefined) found = found.slice(step.nth).slice(0, 1);
    }
    return found;
}

const call = (fn, ...args) => `(${fn})(${args.map((arg) => (arg === undefined ? 'undefined' : JSON.stringify(arg))).join(', ')})`;
const onFirst = (steps, fn, arg) =>
    `(${findAll})(${JSON.stringify(steps)}).slice(0, 1).map((element) => (${fn})(element, ${JSON.stringify(arg ?? null)}))[0]`;
const sleep = (ms) => new Promise((wait) => setTimeout(wait, ms));

// Asks check() every 50 ms until it gives a value, which it returns; fails after about 10 s, naming `what`.
function poll(check, what) {
    return awaiting(what, (async () => {
        for (let tries = 0; ; ++tries) {
            const value = await check();
            if (value) return value;
            if (tries > 200) throw new Error(`waited about 10 s for ${what}`);
            await sleep(50);
        }
    })());
}

class Page {
    constructor(session) {
        this.session = session;
        this.keyboard = { press: (key) => this.press(key) };
    }

    resize() { return this.session.resize?.(); }
    goto(url) { return this.session.goto(url); }
    evaluate(fn, arg) { return this.session.evaluate(call(fn, arg)); }
    title() { return this.session.evaluate('document.title'); }
    locator(selector) { return new Locator(this, parse(selector)); }
    click(selector) { return this.locator(selector).click(); }
    tap(selector) { return this.locator(selector).tap(); }
    // A finger at a point of the viewport, whatever stands there.
    tapAt(x, y) { return this.session.tapAt(x, y); }
    focus(selector) { return this.locator(selector).focus(); }
    screenshot({ path }) { return this.session.screenshot(path); }
    turn(size) { return this.session.turn(size); }
    waitForTimeout(ms) { return sleep(ms); }
    popup(action) { return this.session.popup(action); }
    cdp() { return this.session.cdp(); }
    accessible(role, name) { return this.session.accessible(role, name); }
    close() { return this.session.close(); }

    // Over once a new document has loaded: the old one, marked, may stand complete a while after the call.
    async reload() {
        await this.session.evaluate('void (window.__beforeReload = true, location.reload())');
        await this.waitForFunction(() => window.__beforeReload === undefined && document.readyState === 'complete');
    }

    press(key) { return this.session.press(key); }

    // Chooses an entry of a drop-down by its text, as a person's choice reaches the page: input, then change.
    async selectOption(selector, { label }) {
        const chosen = await this.locator(selector).evaluate((select, text) => {
            const option = [...select.options].find((entry) => entry.text === text);
            if (!option) return false;
            select.value = option.value;
            select.dispatchEvent(new Event('input', { bubbles: true }));
            select.dispatchEvent(new Event('change', { bubbles: true }));
            return true;
        }, label);
        if (!chosen) throw new Error(`no entry "${label}" in ${selector}`);
    }

    waitForFunction(fn, arg, { timeout = 30000 } = {}) {
        return awaiting(`${String(fn).slice(0, 120)} in the page`, this.pollFunction(fn, arg, timeout));
    }

    async pollFunction(fn, arg, timeout) {
        const deadline = Date.now() + timeout;
        for (;;) {
            const value = await this.evaluate(fn, arg).catch((error) => {
                // The document asked went away under the question (WebKit's driver: "...before the unload event").
                if (/navigat|context|destroyed|reload|unload/i.test(error.message)) return undefined;
                throw error;
            });
            if (value) return value;
            if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${String(fn).slice(0, 120)}`);
            await sleep(50);
        }
    }
}

class Locator {
    constructor(page, steps) {
        this.page = page;
        this.steps = steps;
    }

    locator(selector) { return new Locator(this.page, [...this.steps, ...parse(selector)]); }
    nth(index) { return new Locator(this.page, [...this.steps, { nth: index }]); }
    first() { return this.nth(0); }

    count() { return this.page.session.evaluate(`(${findAll})(${JSON.stringify(this.steps)}).length`); }
    allTextContents() {
        return this.page.session.evaluate(`(${findAll})(${JSON.stringify(this.steps)}).map((element) => element.textContent)`);
    }

    async evaluate(fn, arg) {
        await this.waitFor();
        return this.page.session.evaluate(onFirst(this.steps, fn, arg));
    }

    textContent() { return this.evaluate((element) => element.textContent); }
    getAttribute(name) { return this.evaluate((element, attribute) => element.getAttribute(attribute), name); }
    inputValue() { return this.evaluate((element) => element.value); }
    focus() { return this.evaluate((element) => element.focus()); }

    async boundingBox() {
        const box = await this.evaluate((element) => {
            const { x, y, width, height } = element.getBoundingClientRect();
            return { x, y, width, height };
        });
        return box;
    }

    async click() {
        await this.waitFor();
        return this.page.session.click(`(${findAll})(${JSON.stringify(this.steps)})[0]`);
    }

    async tap() {
        await this.waitFor();
        return this.page.session.tap(`(${findAll})(${JSON.stringify(this.steps)})[0]`);
    }

    // attached (the default), visible or detached; polls the page.
    waitFor({ state = 'attached', timeout = 30000 } = {}) {
        return awaiting(`${JSON.stringify(this.steps)} to be ${state}`, this.pollState(state, timeout));
    }

    async pollState(state, timeout) {
        const deadline = Date.now() + timeout;
        for (;;) {
            const seen = await this.page.session.evaluate(`((elements) => ({ count: elements.length,
                visible: elements.length > 0 && elements[0].getClientRects().length > 0 }))((${findAll})(${JSON.stringify(this.steps)}))`)
                .catch(() => null);
            if (seen) {
                if (state === 'detached' && seen.count === 0) return;
                if (state === 'attached' && seen.count > 0) return;
                if (state === 'visible' && seen.visible) return;
            }
            if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${JSON.stringify(this.steps)} to be ${state}`);
            await sleep(50);
        }
    }
}
