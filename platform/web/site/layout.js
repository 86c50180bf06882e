// Where the page puts the program's windows. With a mouse, where they fit the
// viewport, they stand exactly at the program's pixels. A finger (a coarse
// pointer, whatever the width) or a screen narrower than them gets the fitted
// layout: the gadgets flow in rows derived from the program's rectangles, the
// main window fills the screen, and information windows become sheets.
'use strict';

const EstraziaLayout = (() => {
    // Gadgets whose vertical extents overlap share a row; rows go top to
    // bottom and gadgets left to right, so the order of the page is the order
    // the eye follows, for Tab and for a screen reader alike.
    function insert(client, element, rect) {
        let row = [...client.children].find((candidate) => overlaps(candidate, rect));
        if (!row) {
            row = document.createElement('div');
            row.className = 'row';
            row.dataset.top = String(rect.y);
            row.dataset.bottom = String(rect.y + rect.height);
            const below = [...client.children].find((candidate) => Number(candidate.dataset.top) > rect.y);
            client.insertBefore(row, below || null);
        }
        row.dataset.top = String(Math.min(Number(row.dataset.top), rect.y));
        row.dataset.bottom = String(Math.max(Number(row.dataset.bottom), rect.y + rect.height));
        const right = [...row.children].find((candidate) => Number(candidate.dataset.x) > rect.x);
        element.dataset.x = String(rect.x);
        row.insertBefore(element, right || null);
    }

    // A gadget the program placed elsewhere than the first frame did: out of
    // its row, which shrinks to what is left in it, and into the row it meets now.
    function move(client, element, rect) {
        const row = element.parentElement;
        element.remove();
        const left = [...row.children].map((gadget) => gadget.dataset.rect.split(' ').map(Number));
        if (left.length === 0) row.remove();
        row.dataset.top = String(Math.min(...left.map(([, y]) => y)));
        row.dataset.bottom = String(Math.max(...left.map(([, y, , height]) => y + height)));
        insert(client, element, rect);
    }

    function overlaps(row, rect) {
        return rect.y < Number(row.dataset.bottom) && rect.y + rect.height > Number(row.dataset.top);
    }

    const coarse = matchMedia('(pointer: coarse)');

    // Media queries know the pointer and the viewport's width without laying
    // the page out, so creating a window never forces a layout in the middle
    // of the program's start.
    function update() {
        const frames = EstraziaPage.windows();
        const widest = frames.length === 0 ? 0
            : Math.max(...frames.map((frame) => {
                const [x, , width] = frame.dataset.frame.split(' ').map(Number);
                return x + width;
            }));
        const narrow = matchMedia(`(max-width: ${widest - 0.5}px)`).matches;
        const fitted = coarse.matches || narrow;
        document.documentElement.classList.toggle('fitted', fitted);
        coverUnderSheet(fitted);
    }

    // A sheet covers the whole screen, so what lies under it is out of reach
    // for a finger, for Tab and for a screen reader alike; on a desktop every
    // overlapping window stays reachable.
    let sheet = null;
    function coverUnderSheet(fitted) {
        const frames = EstraziaPage.windows();
        sheet = fitted && frames.length > 1 ? frames[frames.length - 1] : null;
        // The focus never rests on what the sheet covers.
        if (sheet !== null && frames.some((frame) => frame !== sheet && frame.contains(document.activeElement))) sheet.focus();
        for (const frame of frames) {
            frame.inert = sheet !== null && frame !== sheet;
            if (frame.getAttribute('role') === 'dialog') frame.setAttribute('aria-modal', String(frame === sheet));
        }
    }

    window.addEventListener('resize', update);
    coarse.addEventListener('change', update);
    // Before the first frame is drawn: this script runs in the page's head.
    update();

    // The window that covers all the others, if one does.
    return { insert, move, update, sheet: () => sheet };
})();
