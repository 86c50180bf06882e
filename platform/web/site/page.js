// The page side of the browser realisation: windows and gadgets as the page's
// own elements, the event queue the program waits on, and the few services a
// page offers. It translates only; what an event means is the program's affair.
'use strict';

const EstraziaPage = (() => {
    const CLOSE_REQUEST = 16387;
    const GADGET_ACTION = 8193;
    const KIND = { label: 1, dropDown: 2, button: 3, textArea: 4 };
    const CLASS_OF_KIND = { 1: 'label', 2: 'drop-down', 3: 'button', 4: 'text-area' };

    const elements = [null];  // a gadget's number is its place here, and its data-gadget; 0 is none
    const entriesAdded = new WeakMap();  // per list taken from the first frame: the entries the program has added
    const fonts = [null];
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
    // index.html holds the main window as the program builds it, numbered as
    // it will number it: each element the program makes is taken over from
    // there while the page still shows it, and what it never made goes.

    const showsFirstFrame = () => desktop()?.hasAttribute('data-first-frame');

    function fromFirstFrame(id, className) {
        if (!showsFirstFrame()) return null;
        const element = desktop().querySelector(`[data-gadget="${id}"]`);
        return element && element.classList.contains(className) ? element : null;
    }

    function endFirstFrame() {
        if (!showsFirstFrame()) return;
        for (const element of desktop().querySelectorAll('[data-gadget]'))
            if (elements[Number(element.dataset.gadget)] !== element) element.remove();
        desktop().removeAttribute('data-first-frame');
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
        post(GADGET_ACTION, numberOf(list), index);
    });
    // Escape dismisses a dialog, as on a desktop; in the main window it does nothing.
    document.addEventListener('keydown', (event) => {
        const dialog = gadgetOf(event, '.window[role="dialog"]');
        if (!dialog || event.key !== 'Escape') return;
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
        frame.dataset.frame = frameRect.join(' ');
        return frame;
    }

    function createWindow(title, x, y, width, height) {
        const first = windows.length === 0 && elements.length === 1;
        const id = elements.length;
        const frame = fromFirstFrame(id, 'window') || makeWindow(id, title, first, [x, y, width, height]);
        remember(frame);
        place(frame, x, y, width, height);
        raise(frame);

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
        const index = windows.findIndex((window) => window.id === id);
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

    function windowOf(id) {
        return windows.find((window) => window.id === id);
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
        const taken = fromFirstFrame(id, CLASS_OF_KIND[kind]);
        if (taken && kind === KIND.dropDown) entriesAdded.set(taken, 0);
        const element = taken || makeGadget(kind, caption, id, windowOf(parent), { x, y, width, height });
        if (!element) return 0;
        remember(element);
        place(element, x, y, width, height);
        return id;
    }

    function addEntry(list, caption, selected) {
        const select = elements[list];
        if (!select) return;
        // A list of the first frame shows its entries already, and a choice made there stands.
        if (entriesAdded.has(select)) {
            const added = entriesAdded.get(select);
            entriesAdded.set(select, added + 1);
            if (select.options[added]?.textContent === caption) return;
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
