// Starts the program: its WebAssembly where the browser runs it, and the same
// program built to plain JavaScript where the browser has no WebAssembly or
// refuses the module, or where the module does not arrive. Where neither can
// start, the page says so in words and the window that cannot work goes, so
// nothing looks ready that is not.
'use strict';

(() => {
    // page.js's binding is the script's own, not the window's.
    const page = typeof EstraziaPage === 'object' ? EstraziaPage : null;
    let running = false;   // a build's program was handed its module
    let waiting = false;   // the program reached its first wait: it has started
    let pausing = 0;       // pauses under way before that
    let gaveUp = false;

    // Nothing in flight and no first wait: the program has ended or failed on its way there.
    function check() {
        if (running && !waiting && pausing === 0) giveUp('stopped');
    }

    if (page) {
        const nextEvent = page.nextEvent;
        // A page that gave up never hands out the input queued on its window.
        page.nextEvent = () => {
            if (gaveUp) return new Promise(() => {});
            waiting = true;
            return nextEvent();
        };
        const pause = page.pause;
        page.pause = async (ms) => {
            if (waiting) return pause(ms);
            ++pausing;
            try {
                await pause(ms);
            } finally {
                --pausing;
                // The program resumes in the tasks this pause's end starts; the check comes after them.
                setTimeout(check, 0);
            }
        };
    }

    // Runs one build's script; its program starts once `instance(imports)` gives the module.
    // `otherwise` is called, once, if the script or its module never arrives or is refused.
    function run(script, instance, otherwise) {
        let asked = false;
        let over = false;
        const fall = () => {
            if (over || running) return;
            over = true;
            otherwise();
        };
        window.Module = {
            instantiateWasm(imports, receive) {
                asked = true;
                instance(imports).then((module) => {
                    if (over || gaveUp) return;
                    over = true;
                    running = true;
                    try {
                        receive(module);
                    } catch (error) {
                        giveUp('stopped');
                        throw error;
                    }
                    check();
                }, fall);
                return {};
            },
        };
        const element = document.createElement('script');
        element.src = script;
        element.onerror = fall;
        // A script that ran whole has asked for its module; one cut short has not.
        element.onload = () => { if (!asked) fall(); };
        document.head.append(element);
    }

    // Asked for at once, beside its script, as the script itself would ask for it.
    const wasm = () => {
        const bytes = fetch('estrazia.wasm', { credentials: 'same-origin' }).then((response) => {
            if (!response.ok) throw new Error(`estrazia.wasm: ${response.status}`);
            return response.arrayBuffer();
        });
        bytes.catch(() => {});
        return (imports) => bytes.then((body) => WebAssembly.instantiate(body, imports)).then((result) => result.instance);
    };
    // The plain build brings its module and the stand-in for WebAssembly that runs it.
    const plain = (imports) => Promise.resolve().then(() => new WebAssembly.Instance(new WebAssembly.Module(), imports));
    const startPlain = () => run('estrazia-js.js', plain, () => giveUp('missing'));

    // The smallest module: a browser that cannot even check it runs no WebAssembly.
    function runsWebAssembly() {
        try {
            return typeof WebAssembly === 'object' && WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]));
        } catch (error) {
            return false;
        }
    }

    const WORDS = {
        missing: ['Estrazia non è partito',
            'Il programma non è arrivato per intero, oppure questo browser non ha potuto avviarlo.'],
        stopped: ['Estrazia si è fermato all\'avvio',
            'Il programma si è interrotto prima di mostrare la sua finestra.'],
    };

    function giveUp(why) {
        if (gaveUp) return;
        gaveUp = true;
        const desktop = document.getElementById('desktop');
        if (!desktop) return;
        // The window goes with its controls: none of them would ever answer.
        for (const window of desktop.querySelectorAll('.window')) window.remove();
        const [title, what] = WORDS[why];
        const notice = document.createElement('section');
        notice.className = 'failed';
        notice.setAttribute('role', 'alert');
        notice.setAttribute('aria-labelledby', 'failed-title');
        const heading = document.createElement('h1');
        heading.id = 'failed-title';
        heading.textContent = title + '.';
        const reason = document.createElement('p');
        reason.textContent = what;
        const advice = document.createElement('p');
        advice.textContent = 'Ricarica la pagina. Se non basta, riprova più tardi o con un altro browser.';
        const again = document.createElement('button');
        again.type = 'button';
        again.className = 'again';
        again.textContent = 'Ricarica la pagina';
        again.addEventListener('click', () => location.reload());
        notice.append(heading, reason, advice, again);
        desktop.append(notice);
        document.title = title;
        again.focus();
    }

    function start() {
        if (!page) giveUp('missing');
        else if (runsWebAssembly()) run('estrazia.js', wasm(), startPlain);
        else startPlain();
    }

    // The window stands already: fetching and compiling the program waits
    // until it is on screen, so it never holds back the first paint. A page
    // opened out of sight paints nothing, and starts at once.
    if (document.visibilityState === 'hidden') start();
    else requestAnimationFrame(() => setTimeout(start, 0));
})();
