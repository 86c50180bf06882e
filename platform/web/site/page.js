// The page side of the browser realisation: windows and gadgets as the page's
// own elements, the event queue the program waits on, and the few services a
// page offers. It translates only; what an event means is the program's affair.
'use strict';

const EstraziaPage = (() => {
    const CLOSE_REQUEST = 16387;
    const GADGET_ACTION = 8193;
    const KIND = { label: 1, dropDown: 2, button: 3, textArea: 4 };
    const CLASS_OF_KIND = { 1: 'label', 2: 'drop-down', 3: 'button', 4: 'text-area' };

    let elements = [null];    // a gadget's number is its place here, and its data-gadget; 0 is none
    let fonts = [null];
    const windows = [];       // open top-level windows, oldest first
    const queue = [];
    let wake = null;          // resolves the wait of a suspended nextEvent
    let topmost = 0;

    const desktop = () => document.getElementById('desktop');

    function text(heap, pointer, length) {
        const start = pointer >> 1;
        let result = '';
        for (let at = 0; at < length; at += 8192)
            result += String.fromCharCode.apply(null, heap.subarray(start + at, start + Math.min(length, at + 8192)));
        return result;
    }

    function make(tag, className) {
        const element = document.createElement(tag);
        if (className) element.className = className;
        return element;
    }

    function remember(element) {
        elements.push(element);
        return elements.length - 1;
    }

    // ---- the first frame ----------------------------------------------------
    // index.html holds, as data, the calls the program makes of this page
    // until it first waits. They are replayed here, by the code below that
    // builds every window, as soon as the parser has made #desktop: the main
    // window stands before the first paint. When the program starts, each
    // element it makes is taken over by its number, and the program's word on
    // it is final; what it never made goes when it first waits.

    let framed = null;                 // the replayed elements by number, until the program first waits
    const listsTaken = new Map();      // per list taken over: how many entries the program gave, which it chose
    const chosenEarly = new WeakSet(); // lists whose entry the user chose before the program ran

    const showsFirstFrame = () => desktop()?.hasAttribute('data-first-frame');

    function replayFirstFrame() {
        const block = document.getElementById('first-frame');
        if (!showsFirstFrame() || !block) return;
        let recorded;
        try {
            recorded = JSON.parse(block.textContent);
        } catch (error) {
            return;
        }
        const calls = new Map(Object.entries({
            createWindow, createGadget, addEntry, appendText, setText, loadFont, applyFont, destroyWindow,
        }));
        for (const [name, ...args] of recorded) calls.get(name)?.(...args);
        framed = elements;
        for (const window of windows) window.replayed = true;
        elements = [null];
        fonts = [null];
        topmost = 0;
    }

    // The parser makes #desktop in a task after which, before any paint, this observer is told.
    if (document.getElementById('desktop')) {
        replayFirstFrame();
    } else {
        const watch = new MutationObserver(() => {
            if (!desktop()) return;
            watch.disconnect();
            replayFirstFrame();
        });
        watch.observe(document.documentElement, { childList: true, subtree: true });
    }

    function fromFirstFrame(id, className, parent) {
        const element = framed?.[id];
        if (!element || !element.isConnected || !element.classList.contains(className)) return null;
        return parent === undefined || element.closest('.window') === parent ? element : null;
    }

    // The program's word on an element it took over: a font it never applied goes too.
    function clearFont(element) {
        delete element.dataset.face;
        for (const property of ['font-size', '--program-size', 'font-weight', 'font-style', 'text-decoration'])
            element.style.removeProperty(property);
    }

    function endFirstFrame() {
        if (!showsFirstFrame()) return;
        for (const element of desktop().querySelectorAll('[data-gadget]'))
            if (elements[Number(element.dataset.gadget)] !== element) element.remove();
        for (let at = windows.length - 1; at >= 0; --at)
            if (!windows[at].frame.isConnected) windows.splice(at, 1);
        for (const row of desktop().querySelectorAll('.row')) if (row.children.length === 0) row.remove();
        // A list ends with exactly the program's entries, at its choice unless the user chose meanwhile.
        for (const [select, { added, chosen }] of listsTaken) {
            while (select.options.length > added) select.options[added].remove();
            const index = chosenEarly.has(select) && select.selectedIndex < added ? select.selectedIndex : chosen;
            if (select.selectedIndex !== index) select.selectedIndex = index;
            select.dataset.selected = String(select.selectedIndex);
        }
        listsTaken.clear();
        framed = null;
        desktop().removeAttribute('data-first-frame');
        EstraziaLayout.update();
    }

    // The program's elements answer through the document, so that a tap on
    // the first frame before the program has started is queued like any other.
    function gadgetOf(event, selector) {
        const element = event.target instanceof Element ? event.target.closest(selector) : null;
        return element && desktop().contains(element) ? element : null;
    }

    function numberOf(element) {
        return Number(element.dataset.gadget);
    }

    document.addEventListener('click', (event) => {
        const closeBox = gadgetOf(event, '.window > .titlebar > .close');
        if (closeBox) post(CLOSE_REQUEST, numberOf(closeBox.closest('.window')), 0);
        const button = gadgetOf(event, '.client .button');
        if (button) post(GADGET_ACTION, numberOf(button), 0);
    });
    // Only a change to a different entry is an action.
    document.addEventListener('change', (event) => {
        const list = gadgetOf(event, '.client .drop-down');
        if (!list) return;
        const index = list.selectedIndex;
        if (String(index) === list.dataset.selected) return;
        list.dataset.selected = String(index);
        if (showsFirstFrame()) chosenEarly.add(list);
        post(GADGET_ACTION, numberOf(list), index);
    });
    // Escape dismisses a dialog, as on a desktop; in the main window it does nothing.
    // A sheet is all that can be used, so it goes wherever the focus is (the page itself, past its last control).
    document.addEventListener('keydown', (event) => {
        if (event.key !== 'Escape') return;
        const dialog = EstraziaLayout.sheet() || gadgetOf(event, '.window[role="dialog"]');
        if (!dialog) return;
        event.preventDefault();
        post(CLOSE_REQUEST, numberOf(dialog), 0);
    });
    document.addEventListener('pointerdown', (event) => {
        const frame = gadgetOf(event, '.window');
        if (frame) raise(frame);
    }, true);

    function place(element, x, y, width, height) {
        element.style.left = x + 'px';
        element.style.top = y + 'px';
        element.style.width = width + 'px';
        element.style.height = height + 'px';
    }

    // ---- the queue ----------------------------------------------------------

    function post(kind, source, data) {
        queue.push({ kind, source, data });
        if (wake) {
            const resume = wake;
            wake = null;
            resume();
        }
    }

    async function nextEvent() {
        endFirstFrame();
        while (queue.length === 0) await new Promise((resolve) => { wake = resolve; });
        return queue.shift();
    }

    // ---- windows ------------------------------------------------------------

    function raise(frame) {
        frame.style.zIndex = String(++topmost);
    }

    function makeWindow(id, title, first, frameRect) {
        const frame = make('section', 'window');
        frame.dataset.gadget = String(id);
        const bar = make('div', 'titlebar');
        const heading = make(first ? 'h1' : 'h2', 'title');
        heading.id = 'title-' + id;
        heading.textContent = title;
        const closeBox = make('button', 'close');
        closeBox.type = 'button';
        closeBox.setAttribute('aria-label', 'Chiudi');
        closeBox.textContent = '\u2715';
        bar.append(heading, closeBox);
        frame.append(bar, make('div', 'client'));
        frame.setAttribute('aria-labelledby', heading.id);
        if (!first) {
            frame.setAttribute('role', 'dialog');
            frame.tabIndex = -1;
        }
        frame.dataset.frame = frameRect;
        return frame;
    }

    function createWindow(title, x, y, width, height) {
        const first = elements.length === 1;
        const id = elements.length;
        const rect = [x, y, width, height].join(' ');
        const taken = fromFirstFrame(id, 'window');
        const frame = taken || makeWindow(id, title, first, rect);
        remember(frame);
        place(frame, x, y, width, height);
        raise(frame);
        if (taken) {
            const heading = taken.querySelector('.title');
            if (heading.textContent !== title) heading.textContent = title;
            if (taken.dataset.frame !== rect) taken.dataset.frame = rect;
            const replayed = windows.findIndex((window) => window.frame === taken);
            if (replayed >= 0) windows.splice(replayed, 1);
        }

        const opener = document.activeElement;
        if (!frame.isConnected) desktop().append(frame);
        windows.push({ id, frame, client: frame.querySelector('.client'), opener, main: first });
        if (first) document.title = title;
        EstraziaLayout.update();
        // A window opened by the user's action takes the focus, as on a desktop.
        if (!first) frame.focus();
        return id;
    }

    function destroyWindow(id) {
        const index = windows.findIndex((window) => window.id === id && !window.replayed);
        if (index < 0) return;
        const [closed] = windows.splice(index, 1);
        // Focus left on the page itself (a tap on a sheet's plain text) comes back to the opener too.
        const focus = document.activeElement;
        const hadFocus = closed.frame.contains(focus) || focus === null || focus === document.body;
        closed.frame.remove();
        for (const element of closed.frame.querySelectorAll('*')) {
            const at = elements.indexOf(element);
            if (at > 0) elements[at] = null;
        }
        elements[id] = null;
        EstraziaLayout.update();
        if (hadFocus && closed.opener && closed.opener.isConnected) closed.opener.focus();
    }

    // The program's windows only: the first frame's share their numbers until the program takes them.
    function windowOf(id) {
        return windows.find((window) => window.id === id && !window.replayed);
    }

    // ---- gadgets ------------------------------------------------------------

    function makeGadget(kind, caption, id, owner, rect) {
        let element;
        switch (kind) {
        case KIND.label:
            element = make('div', 'label');
            element.textContent = caption;
            break;
        case KIND.dropDown:
            element = make('select', 'drop-down');
            element.setAttribute('aria-label', 'Numero di cicli');
            break;
        case KIND.button:
            element = make('button', 'button');
            element.type = 'button';
            element.textContent = caption;
            break;
        case KIND.textArea:
            element = make('textarea', 'text-area');
            element.wrap = 'off';
            element.spellcheck = false;
            if (owner) element.setAttribute('aria-labelledby', 'title-' + owner.id);
            break;
        default:
            return null;
        }
        element.dataset.gadget = String(id);
        element.dataset.rect = [rect.x, rect.y, rect.width, rect.height].join(' ');
        if (owner) EstraziaLayout.insert(owner.client, element, rect);
        return element;
    }

    function createGadget(kind, caption, x, y, width, height, parent) {
        const id = elements.length;
        const owner = windowOf(parent);
        const rect = { x, y, width, height };
        const taken = fromFirstFrame(id, CLASS_OF_KIND[kind], owner?.frame);
        if (taken) take(taken, kind, caption, owner, rect);
        const element = taken || makeGadget(kind, caption, id, owner, rect);
        if (!element) return 0;
        remember(element);
        place(element, x, y, width, height);
        return id;
    }

    // An element of the first frame becomes what the program makes now: where
    // the two agree, nothing is touched, so nothing moves.
    function take(element, kind, caption, owner, rect) {
        if (kind === KIND.label || kind === KIND.button) {
            if (element.textContent !== caption) element.textContent = caption;
        } else if (kind === KIND.dropDown) {
            listsTaken.set(element, { added: 0, chosen: -1 });
        } else if (element.value !== '') {
            element.value = '';
        }
        const where = [rect.x, rect.y, rect.width, rect.height].join(' ');
        if (element.dataset.rect !== where && owner) {
            element.dataset.rect = where;
            EstraziaLayout.move(owner.client, element, rect);
        }
        clearFont(element);
    }

    function addEntry(list, caption, selected) {
        const select = elements[list];
        if (!select) return;
        // A list of the first frame shows its entries already: each is the program's in turn.
        const taken = listsTaken.get(select);
        if (taken) {
            const option = select.options[taken.added] || select.appendChild(make('option'));
            if (option.textContent !== caption) option.textContent = caption;
            if (selected) taken.chosen = taken.added;
            taken.added += 1;
            return;
        }
        const option = make('option');
        option.textContent = caption;
        select.append(option);
        // Only the default entry is selected by adding it.
        const keep = select.dataset.selected === undefined ? -1 : Number(select.dataset.selected);
        select.selectedIndex = selected ? select.options.length - 1 : keep;
        select.dataset.selected = String(select.selectedIndex);
    }

    function entryText(list, index) {
        const select = elements[list];
        const option = select && select.options[index];
        return option ? option.textContent : '';
    }

    function appendText(area, addition) {
        const field = elements[area];
        if (!field) return;
        // A carriage return is a line break, as in a desktop rich-text control.
        // The caret stays where it was, at the start of a new area: the text is read from its first line.
        const { selectionStart, selectionEnd } = field;
        field.value += addition.replace(/\r\n?/g, '\n');
        field.setSelectionRange(selectionStart, selectionEnd);
    }

    // Says whether the gadget is a label, whose texts a screen reader hears.
    function setText(id, caption) {
        const element = elements[id];
        if (!element) return false;
        const window = windowOf(id);
        if (window) {
            window.frame.querySelector('.title').textContent = caption;
            if (window.main) document.title = caption;
            return false;
        }
        element.textContent = caption;
        return element.classList.contains('label');
    }

    function loadFont(face, pixels, bold, italic, underline) {
        fonts.push({ face, pixels, bold, italic, underline });
        return fonts.length - 1;
    }

    function applyFont(id, font) {
        const element = elements[id];
        const description = fonts[font];
        if (!element || !description) return;
        // page.css maps the program's faces to ones every system has.
        element.dataset.face = description.face;
        if (description.pixels > 0) {
            element.style.fontSize = description.pixels + 'px';
            // The fitted layout may enlarge a text, never make it smaller than the program asked.
            element.style.setProperty('--program-size', description.pixels + 'px');
        }
        element.style.fontWeight = description.bold ? '700' : '400';
        element.style.fontStyle = description.italic ? 'italic' : 'normal';
        element.style.textDecoration = description.underline ? 'underline' : 'none';
    }

    // The program's sentence for a screen reader, spoken by the live region.
    function announce(sentence) {
        const region = document.getElementById('announcer');
        if (region) region.textContent = sentence;
    }

    // ---- services -----------------------------------------------------------

    function milliseconds() {
        return Math.floor(performance.now());
    }

    // A timer wakes a little after its time, so the pause sleeps on one until
    // just short of the deadline and yields task by task for the last moment:
    // a draw keeps its beat, and never ends a pause early.
    const TIMER_LATENESS_MS = 2;
    const channel = new MessageChannel();
    const nextTask = () => new Promise((resolve) => {
        channel.port1.onmessage = resolve;
        channel.port2.postMessage(0);
    });

    async function pause(ms) {
        const deadline = performance.now() + ms;
        for (let left = ms; left > TIMER_LATENESS_MS; left = deadline - performance.now())
            await new Promise((resolve) => setTimeout(resolve, left - TIMER_LATENESS_MS));
        while (performance.now() < deadline) await nextTask();
    }

    function openAddress(address) {
        let url;
        try {
            url = new URL(address);
        } catch (error) {
            return;
        }
        if (url.protocol !== 'http:' && url.protocol !== 'https:') return;
        window.open(url.href, '_blank', 'noopener,noreferrer');
    }

    // The page's icon already shows the program's icon file, drawn as the one
    // picture every engine takes at any size: asked for that file, it stays.
    function setIcon(file) {
        if (windows.length === 0) return;
        let link = document.querySelector('link[rel="icon"]');
        if (link && link.dataset.programIcon === file) return;
        if (!link) {
            link = make('link');
            link.rel = 'icon';
            document.head.append(link);
        }
        link.href = file;
    }

    function end() {
        for (const window of [...windows]) destroyWindow(window.id);
        const notice = make('section', 'ended');
        notice.setAttribute('aria-labelledby', 'ended-title');
        const heading = make('h1');
        heading.id = 'ended-title';
        heading.textContent = 'Estrazia è terminato.';
        const advice = make('p');
        advice.textContent = 'Una pagina non può chiudersi da sola: chiudi la scheda o avvia di nuovo il programma.';
        const again = make('button', 'again');
        again.type = 'button';
        again.textContent = 'Avvia di nuovo';
        again.addEventListener('click', () => location.reload());
        notice.append(heading, advice, again);
        desktop().append(notice);
        document.title = 'Estrazia terminato';
        again.focus();
    }

    return {
        text, nextEvent, announce, createWindow, destroyWindow, createGadget, addEntry, entryText, appendText, setText,
        loadFont, applyFont, milliseconds, pause, openAddress, setIcon, end,
        windows: () => windows.map((window) => window.frame),
    };
})();
