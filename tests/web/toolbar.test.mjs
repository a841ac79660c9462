// The toolbar beside the screen: Export against what tpedit export writes for the same page, a
// new page, and the clipboard both ways against the scripted host.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
    idle,
    openFiles,
    openPage,
    playChecked,
    reference,
    referenceClipboard,
    samplePage,
    scratch,
    sharedBrowser,
    top,
} from './support.mjs';

const tpedit = process.env.TPEDIT_BINARY || path.join(top, 'build/tpedit');
const Desktop = { viewport: { width: 1000, height: 600 }, permissions: ['clipboard-read', 'clipboard-write'] };

const shared = sharedBrowser();

async function nextDownload(page, action) {
    const [download] = await Promise.all([page.waitForEvent('download'), action()]);
    return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

// The pixels of a PNG as the browser decodes it, R, G, B, A.
async function pngPixels(page, bytes) {
    return page.evaluate(async (base64) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return { width: bitmap.width, height: bitmap.height, rgba: Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data) };
    }, bytes.toString('base64'));
}

test('Export writes the working page as tpedit export does: the PNG pixel for pixel, the rest byte for byte', async () => {
    const folder = scratch('export');
    fs.writeFileSync(path.join(folder, 'Maps.nfo'), samplePage());
    const { page, errors } = await openPage(shared.browser, undefined, undefined, Desktop);
    await openFiles(page, [path.join(folder, 'Maps.nfo')]);
    // Changes on screen, a blinking cell among them, and a block marked, whose highlight is no
    // part of the page.
    await page.keyboard.type('Atlas');
    await page.keyboard.press('F4');
    await page.keyboard.press('Control+KeyB');
    await page.keyboard.press('ArrowRight');
    await idle(page);
    const saved = path.join(folder, 'saved.nfo');
    fs.writeFileSync(saved, Buffer.from(await page.evaluate(() => window.tpeditPage.pageBytes())));

    for (const format of ['png', 'ans', 'bin', 'xb', 'txt']) {
        const exported = await nextDownload(page, async () => {
            await page.click('#export');
            await page.click(`#menu button[data-format="${format}"]`);
        });
        assert.equal(exported.name, `Maps.${format}`);
        const out = path.join(folder, `cli.${format}`);
        execFileSync(tpedit, ['export', saved, out]);
        const expected = fs.readFileSync(out);
        if (format === 'png') {
            const [mine, theirs] = [await pngPixels(page, exported.bytes), await pngPixels(page, expected)];
            assert.equal(`${mine.width} x ${mine.height}`, `${theirs.width} x ${theirs.height}`);
            assert.ok(mine.rgba.every((value, i) => value === theirs.rgba[i]), 'the PNG shows other pixels');
        } else {
            assert.deepEqual(exported.bytes, expected, `the ${format} export differs from tpedit export's`);
        }
    }
    assert.match(await page.textContent('#status'), /Exported: Maps\.txt/);
    assert.deepEqual(errors, []);
    await page.close();
});

test('New makes a blank page under the name given, and Save offers it as a 1224-byte file', async () => {
    const { page, errors } = await openPage(shared.browser, undefined, undefined, Desktop);
    await page.click('#new');
    await page.fill('#newName', 'Poster');
    await page.click('#newDialog button[value="make"]');
    await page.waitForFunction(() => window.tpeditPage.file === 'Poster.NFO');
    await idle(page);
    await page.keyboard.type('x');
    await idle(page);
    const saved = await nextDownload(page, () => page.click('#save'));
    assert.equal(saved.name, 'Poster.NFO');
    const expected = Buffer.alloc(1224);
    for (let i = 0; i < 1224; i += 2) [expected[i], expected[i + 1]] = [0x20, 0x07];
    [expected[0], expected[1]] = [0x78, 0x02]; // the x, in the attribute current at the start
    assert.deepEqual(saved.bytes, expected);
    assert.equal(await page.title(), 'Poster.NFO - tpedit');
    assert.deepEqual(errors, []);
    await page.close();
});

test('Ctrl+C copies a block to the system clipboard; Ctrl+Shift+V pastes text back as one step for F3', async () => {
    const folder = scratch('clipboard');
    fs.writeFileSync(path.join(folder, 'DEMO.NFO'), samplePage());
    const expected = reference('clipboard.txt', folder, 'DEMO.NFO');
    const { page, errors } = await openPage(shared.browser, undefined, undefined, Desktop);
    let beforePaste = null;
    await playChecked(page, 'clipboard.txt', expected, {
        onCheck: async (check) => {
            const bytes = await page.evaluate(() => window.tpeditPage.pageBytes());
            if (check === 'copied') {
                beforePaste = bytes;
                const copied = referenceClipboard(expected);
                assert.ok(copied.length > 0);
                assert.equal(await page.evaluate(() => navigator.clipboard.readText()), copied);
            }
            if (check === 'pasted') assert.notDeepEqual(bytes, beforePaste, 'the paste typed nothing');
            if (check === 'undone') assert.deepEqual(bytes, beforePaste, 'F3 did not undo the whole paste');
        },
    });
    assert.deepEqual(errors, []);
    await page.close();
});

test('Undo and Redo walk the history as F9 and Shift+F9 do', async () => {
    const { page, errors } = await openPage(shared.browser, undefined, undefined, Desktop);
    const bytes = () => page.evaluate(() => window.tpeditPage.pageBytes());
    const before = await bytes();
    await page.keyboard.type('ab');
    await idle(page);
    const typed = await bytes();
    assert.notDeepEqual(typed, before);
    await page.click('#undo');
    await page.click('#undo');
    await idle(page);
    assert.deepEqual(await bytes(), before, 'two undos leave a typed glyph');
    await page.click('#redo');
    await page.click('#redo');
    await idle(page);
    assert.deepEqual(await bytes(), typed, 'two redos do not bring the glyphs back');
    assert.deepEqual(errors, []);
    await page.close();
});
