// The page on a phone (390 x 844 CSS pixels at 3 device pixels each, touch only): taps, a finger
// dragging a block, the on-screen keyboard's text and the row of PC keys, each step pixel for
// pixel against the scripted host's picture, and the file saved with the on-screen Y.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { openFiles, openPage, playChecked, reference, samplePage, scratch, sharedBrowser } from './support.mjs';

const Phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const shared = sharedBrowser();

test('a phone session: taps, a finger drag, the on-screen keyboard and keys, and the save', async () => {
    const folder = scratch('touch');
    fs.writeFileSync(path.join(folder, 'DEMO.NFO'), samplePage());
    const expected = reference('touch.txt', folder, 'DEMO.NFO');
    const { page, errors } = await openPage(shared.browser, undefined, undefined, Phone);
    assert.equal(await page.isVisible('#keys'), true, 'a touch screen shows the row of PC keys');
    const downloads = [];
    page.on('download', (download) => downloads.push(download));
    await playChecked(page, 'touch.txt', expected, { changing: true });
    for (let tries = 0; downloads.length === 0 && tries < 50; ++tries) await new Promise((r) => setTimeout(r, 100));
    assert.equal(downloads.length, 1, 'one download after the save');
    const saved = fs.readFileSync(await downloads[0].path());
    assert.deepEqual(saved, fs.readFileSync(path.join(folder, 'DEMO.NFO')), 'the page saved other bytes than the scripted host');
    assert.notDeepEqual(saved, samplePage(), 'the save wrote nothing new');
    assert.match(await page.textContent('#status'), /DEMO\.NFO .*download/);
    assert.deepEqual(errors, []);
    await page.close();
});

test('a long press paints with the right button as the finger moves; a two-finger tap paints a cell', async () => {
    const folder = scratch('paint');
    fs.writeFileSync(path.join(folder, 'DEMO.NFO'), samplePage());
    const expected = reference('paint.txt', folder, 'DEMO.NFO');
    const { page, errors } = await openPage(shared.browser, undefined, undefined, Phone);
    await playChecked(page, 'paint.txt', expected, { changing: true });
    assert.deepEqual(errors, []);
    await page.close();
});

test('a Shift held on the row of keys is let go with the run it was held in', async () => {
    const folder = scratch('shift');
    fs.writeFileSync(path.join(folder, 'Maps.nfo'), samplePage());
    const { page, errors } = await openPage(shared.browser, undefined, undefined, Phone);
    const leftShift = '#keys button[data-code="ShiftLeft"]';
    await page.tap(leftShift);
    assert.equal(await page.getAttribute(leftShift, 'aria-pressed'), 'true');
    await openFiles(page, [path.join(folder, 'Maps.nfo')]);
    assert.equal(await page.getAttribute(leftShift, 'aria-pressed'), 'false', 'the row shows a Shift down that the new run has not');
    // With no Shift down the arrow moves the edit cursor, not the glyph palette's.
    await page.tap('#keys button[data-code="ArrowRight"]');
    await page.waitForFunction(() => /^File:Maps\.nfo Row:1 Column:2/.test(document.getElementById('live').textContent));
    assert.deepEqual(errors, []);
    await page.close();
});
