// Injected at document start into the page under measurement, the same in the
// real window and in Chromium, so that both are timed from inside the page by
// one clock and one definition of "drawn": the status line shows the text
// that follows a reply, then one frame has been produced.
(() => {
  'use strict';

  const COLLECTED = 'Loyer marqué payé. Quittance depuis l\'onglet Loyers.';

  // Resolves once a frame has been produced after the current task.
  const nextFrame = () =>
    new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

  const domReady = new Promise((resolve) => {
    if (document.readyState !== 'loading') resolve();
    else document.addEventListener('DOMContentLoaded', resolve, { once: true });
  });

  // Resolves when the status line's text passes the test.
  async function statusBecomes(test) {
    await domReady;
    const status = document.getElementById('status');
    if (test(status.textContent)) return;
    await new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if (!test(status.textContent)) return;
        observer.disconnect();
        resolve();
      });
      observer.observe(status, { childList: true, characterData: true, subtree: true });
    });
  }

  // Milliseconds from the navigation's start to the first workspace drawn.
  const startUp = statusBecomes((text) => /^v\d/.test(text))
    .then(nextFrame)
    .then(() => performance.now());

  // Collects the first unpaid rent of the alerts; gives the milliseconds from
  // the click to the page drawn again.
  async function markPaid() {
    await startUp;
    const button = document.querySelector('#today-alerts [data-encaisser]');
    if (!button) throw new Error('no unpaid rent left to collect');
    document.getElementById('status').textContent = '';
    const done = statusBecomes((text) => text === COLLECTED);
    const start = performance.now();
    button.click();
    await done;
    await nextFrame();
    return performance.now() - start;
  }

  window.__hvProbe = { startUp, markPaid };
})();
