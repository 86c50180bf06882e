// Registers the service worker that keeps the site for use without a network.
// When a new version of the site takes over a page that an older one served,
// the page reloads into it at once, unless the user has begun using it: then
// the new version waits for the next visit.
'use strict';

(() => {
    if (!('serviceWorker' in navigator)) return;
    const updating = navigator.serviceWorker.controller !== null;
    let touched = false;
    const touch = () => { touched = true; };
    window.addEventListener('pointerdown', touch, { capture: true, once: true });
    window.addEventListener('keydown', touch, { capture: true, once: true });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
        if (updating && !touched) location.reload();
    });
    // After the load, so that the worker's downloads never slow the first one.
    window.addEventListener('load', () => {
        navigator.serviceWorker.register('sw.js').catch(() => {
            // Without the worker the page still works while online.
        });
    }, { once: true });
})();
