// What the page keeps and says around the editor's run: unsaved work kept across a reload, the
// end of the editor, a file the editor refuses.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { idle, openFiles, openPage, pageUrl, samplePage, scratch, sharedBrowser } from './support.mjs';

const shared = sharedBrowser();

// Whether the page, having looked for work left unsaved, offers to restore it.
async function restoreOffered(page) {
    await page.waitForFunction(() => window.tpeditPage.restoreLooked);
    return page.isVisible('#restoreDialog[open]');
}

async function pageBytes(page) {
    return page.evaluate(() => window.tpeditPage.pageBytes());
}

test('unsaved changes survive a reload: the page offers them back with the name, and a save ends the offer', async () => {
    const folder = scratch('keep');
    fs.writeFileSync(path.join(folder, 'Maps.nfo'), samplePage());
    // One browser context is one profile: the reload finds what the page kept in it.
    const context = await shared.browser.newContext({ viewport: { width: 1000, height: 600 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('dialog', (dialog) => dialog.accept());
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.tpeditPage && window.tpeditPage.frames > 0);
    assert.equal(await restoreOffered(page), false, 'a fresh profile offers something to restore');
    await openFiles(page, [path.join(folder, 'Maps.nfo')]);
    await page.keyboard.type('kept');
    await page.keyboard.press('F4');
    await idle(page);
    const changed = await pageBytes(page);
    assert.notDeepEqual(changed, Array.from(samplePage().subarray(0, 1224)));
    await page.evaluate(() => window.tpeditPage.kept());

    await page.reload();
    await page.waitForFunction(() => window.tpeditPage && window.tpeditPage.frames > 0);
    assert.equal(await restoreOffered(page), true, 'no offer to restore after a reload');
    assert.match(await page.textContent('#restoreText'), /Maps\.nfo, with changes not saved, as it was at /);
    await page.click('#restoreDialog button[value="restore"]');
    await page.waitForFunction(() => window.tpeditPage.file === 'Maps.nfo');
    await idle(page);
    assert.deepEqual(await pageBytes(page), changed, 'the restored page is not the one left');
    assert.equal(await page.title(), 'Maps.nfo (modified) - tpedit');
    assert.match(await page.textContent('#status'), /restored .* not saved yet/);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.deepEqual(Array.from(fs.readFileSync(await download.path()).subarray(0, 1224)), changed);
    await idle(page);
    assert.equal(await page.title(), 'Maps.nfo - tpedit');
    await page.evaluate(() => window.tpeditPage.kept());
    await page.reload();
    await page.waitForFunction(() => window.tpeditPage && window.tpeditPage.frames > 0);
    assert.equal(await restoreOffered(page), false, 'a saved page is offered again');
    assert.deepEqual(errors, []);
    await context.close();
});

test('Esc ends the editor: the page says so, gives the keys back and starts again on the same file', async () => {
    const folder = scratch('ended');
    fs.writeFileSync(path.join(folder, 'Maps.nfo'), samplePage());
    const { page, errors } = await openPage(shared.browser);
    await openFiles(page, [path.join(folder, 'Maps.nfo')]);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.tpeditPage.ended !== null);
    assert.match(await page.textContent('#status'), /The editor has ended; keys go to the browser again/);
    const kept = await page.evaluate(() => {
        const event = new KeyboardEvent('keydown', { key: 'F5', code: 'F5', bubbles: true, cancelable: true });
        document.getElementById('screen').dispatchEvent(event);
        return event.defaultPrevented;
    });
    assert.equal(kept, false, 'the page still keeps the keys after the end');
    assert.equal(await page.textContent('#again'), 'Start again on Maps.nfo');
    await page.click('#again');
    await page.waitForFunction(() => window.tpeditPage.ended === null && window.tpeditPage.file === 'Maps.nfo');
    await idle(page);
    assert.equal(await page.isVisible('#again'), false);
    assert.match(await page.textContent('#status'), /Maps\.nfo is open/);
    assert.deepEqual(errors, []);
    await page.close();
});

test('a file the editor refuses is not said to be open', async () => {
    const folder = scratch('refused');
    fs.writeFileSync(path.join(folder, 'Short.nfo'), samplePage().subarray(0, 1000));
    const { page, errors } = await openPage(shared.browser);
    await openFiles(page, [path.join(folder, 'Short.nfo')]);
    await page.waitForFunction(() => /not opened/.test(document.getElementById('status').textContent));
    assert.match(await page.textContent('#status'), /Short\.nfo was not opened: the editor's bottom line says why/);
    assert.equal(await page.title(), 'tpedit');
    assert.deepEqual(errors, []);
    await page.close();
});

test('without JavaScript or without WebAssembly the page says what is missing instead of loading', async () => {
    const context = await shared.browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(pageUrl);
    assert.match(await page.textContent('noscript'), /needs JavaScript/);
    await context.close();

    const bare = await shared.browser.newPage();
    await bare.addInitScript(() => delete window.WebAssembly);
    await bare.goto(pageUrl);
    await bare.waitForFunction(() => /cannot start/.test(document.getElementById('status').textContent));
    assert.match(await bare.textContent('#status'), /no WebAssembly/);
    await bare.close();
});
