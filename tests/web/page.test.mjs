// The web page in headless chromium: what it shows after each step of a session, pixel for
// pixel against the display model's picture of the scripted host's frame for the same steps,
// and the file it offers after F8, byte for byte against what the scripted host saves.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
    canvasPicture,
    idle,
    openFiles,
    openPage,
    pageTones,
    pictureDifference,
    playChecked,
    reference,
    referenceTones,
    samplePage,
    scratch,
    servePage,
    sharedBrowser,
} from './support.mjs';

const shared = sharedBrowser();

// The sample page with a tail past the title page that a save must leave as it is.
function databaseFile(folder, name, patch = {}) {
    const bytes = Buffer.concat([samplePage().subarray(0, 1224), Buffer.from(Array.from({ length: 300 }, (_, i) => (i * 7 + 3) & 0xff))]);
    for (const [offset, value] of Object.entries(patch)) bytes[Number(offset)] = value;
    fs.writeFileSync(path.join(folder, name), bytes);
    return bytes;
}

test('a session on the page shows and saves what the editor does on the scripted host', async () => {
    const input = scratch('input');
    const folder = scratch('folder');
    const original = databaseFile(input, 'Maps.nfo');
    databaseFile(folder, 'Maps.nfo');
    const expected = reference('session.txt', folder, 'Maps.nfo');

    const { page, errors } = await openPage(shared.browser);
    const downloads = [];
    page.on('download', (download) => downloads.push(download));
    await openFiles(page, [path.join(input, 'Maps.nfo')]);
    // Every step between two checkpoints changes the picture (a cursor, a palette, a block).
    await playChecked(page, 'session.txt', expected, { changing: true });

    for (let tries = 0; downloads.length === 0 && tries < 50; ++tries) await new Promise((r) => setTimeout(r, 100));
    assert.equal(downloads.length, 1, 'one download after the save');
    assert.equal(downloads[0].suggestedFilename(), 'Maps.nfo');
    const saved = fs.readFileSync(await downloads[0].path());
    assert.deepEqual(saved, fs.readFileSync(path.join(folder, 'Maps.nfo')), 'the scripted host saved other bytes');
    assert.deepEqual(saved.subarray(1224), original.subarray(1224), 'the bytes past the title page changed');
    assert.notDeepEqual(saved.subarray(0, 1224), original.subarray(0, 1224), 'the save wrote nothing new');
    assert.deepEqual(errors, []);

    // The save question's beep: the same tones, each lasting its ticks (54.9 ms each) in real time.
    const expectedTones = referenceTones(expected);
    const tones = await pageTones(page);
    assert.ok(expectedTones.length > 0);
    assert.deepEqual(tones.map((t) => t.hertz), expectedTones.map((t) => t.hertz));
    tones.forEach((t, i) => {
        const tick = 65536000 / 1193182;
        assert.ok(t.milliseconds >= (expectedTones[i].ticks - 1) * tick, `tone ${i} lasted ${t.milliseconds} ms`);
        assert.ok(t.milliseconds <= (expectedTones[i].ticks + 2) * tick, `tone ${i} lasted ${t.milliseconds} ms`);
    });

    assert.equal(await leavingAsks(page), false, 'leaving asks after a save');
    await page.close();
});

// Whether the page's beforeunload handler asks: headless chromium shows no beforeunload dialog
// here even for a plain page, so the event is dispatched and its cancellation read.
async function leavingAsks(page) {
    return page.evaluate(() => {
        const event = new Event('beforeunload', { cancelable: true });
        dispatchEvent(event);
        return event.defaultPrevented;
    });
}

test('without a file the page shows the sample page, blinking at rest, and leaving with changes asks first', async () => {
    const folder = scratch('sample');
    fs.writeFileSync(path.join(folder, 'DEMO.NFO'), samplePage());
    const expected = reference('sample.txt', folder, 'DEMO.NFO');
    const { page, errors } = await openPage(shared.browser);
    assert.equal(pictureDifference(await canvasPicture(page), expected, 'sample'), null);
    // The picture the page shows before the editor runs is the one the editor then draws.
    assert.equal(await page.evaluate(() => window.tpeditPage.firstFrameDifference), 0);
    assert.equal(await leavingAsks(page), false, 'leaving an unchanged page asks');

    // At rest only the blink redraws the canvas: each frame it paints shows its own phase.
    const cursorPhases = new Set();
    for (let blinks = 0; blinks < 4; ++blinks) {
        const frames = await page.evaluate(() => window.tpeditPage.frames);
        await page.waitForFunction((before) => window.tpeditPage.frames > before, frames);
        const picture = await canvasPicture(page);
        assert.equal(pictureDifference(picture, expected, 'sample'), null, `after blink ${blinks + 1}`);
        cursorPhases.add(picture.phase.cursorOn);
    }
    assert.equal(cursorPhases.size, 2, 'the cursor did not blink');

    await page.keyboard.type('x');
    await idle(page);
    assert.equal(await leavingAsks(page), true, 'leaving with unsaved changes does not ask');
    assert.deepEqual(errors, []);
    await page.close();
});

test('F7 opens a second file opened with the first, whatever the case of its name', async () => {
    const input = scratch('input2');
    const folder = scratch('folder2');
    // The second file's first cell holds another glyph, so that the two pictures differ there.
    for (const dir of [input, folder]) {
        databaseFile(dir, 'First.NFO');
        databaseFile(dir, 'Second.nfo', { 0: 0x58 });
    }
    const expected = reference('reopen.txt', folder, 'First.NFO');
    const { page, errors } = await openPage(shared.browser);
    await openFiles(page, [path.join(input, 'First.NFO'), path.join(input, 'Second.nfo')]);
    await playChecked(page, 'reopen.txt', expected);
    assert.deepEqual(errors, []);
    await page.close();
});

test('served from a web server, a file opened with write access is saved back into it', async () => {
    const server = await servePage();
    const folder = scratch('writeback');
    const original = databaseFile(folder, 'Atlas.nfo');
    const expected = reference('writeback.txt', folder, 'Atlas.nfo');
    // The picker hands over a file of the page's origin-private file system: a handle of the
    // same kind as the one a user picks, which the page may write to.
    const { page, errors } = await openPage(shared.browser, server.url, (page) =>
        page.addInitScript(() => {
            window.showOpenFilePicker = async () => [await (await navigator.storage.getDirectory()).getFileHandle('Atlas.nfo')];
        }),
    );
    await page.evaluate(async (bytes) => {
        const handle = await (await navigator.storage.getDirectory()).getFileHandle('Atlas.nfo', { create: true });
        const writable = await handle.createWritable();
        await writable.write(new Uint8Array(bytes));
        await writable.close();
    }, Array.from(original));
    const downloads = [];
    page.on('download', (download) => downloads.push(download));
    await page.click('#open');
    await page.waitForFunction(() => window.tpeditPage.file === 'Atlas.nfo');
    await idle(page);
    await playChecked(page, 'writeback.txt', expected);
    const onDisk = async () =>
        page.evaluate(async () => {
            const file = await (await (await navigator.storage.getDirectory()).getFileHandle('Atlas.nfo')).getFile();
            return Array.from(new Uint8Array(await file.arrayBuffer()));
        });
    let saved = Buffer.from(await onDisk());
    for (let tries = 0; saved.equals(original) && tries < 50; ++tries) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        saved = Buffer.from(await onDisk());
    }
    assert.deepEqual(saved, fs.readFileSync(path.join(folder, 'Atlas.nfo')), 'the file on disk is not what the scripted host saved');
    assert.equal(downloads.length, 0, 'a file written back is not offered for download too');
    assert.deepEqual(errors, []);
    await page.close();
    server.close();
});

test('the keypad follows the Num Lock the browser reports with each key', async () => {
    const folder = scratch('numlock');
    fs.writeFileSync(path.join(folder, 'DEMO.NFO'), samplePage());
    const expected = reference('numlock.txt', folder, 'DEMO.NFO');
    const { page, errors } = await openPage(shared.browser);
    await playChecked(page, 'numlock.txt', expected, { changing: true });
    assert.deepEqual(errors, []);
    await page.close();
});

test('Ctrl+C at the name prompt ends the editor, and the page says so without an error', async () => {
    const { page, errors } = await openPage(shared.browser);
    await page.keyboard.press('F7');
    await idle(page);
    await page.keyboard.down('ControlLeft');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('ControlLeft');
    await page.waitForFunction(() => window.tpeditPage.ended !== null);
    assert.match(await page.textContent('#status'), /ended/);
    const frames = await page.evaluate(() => window.tpeditPage.frames);
    await page.keyboard.type('abc');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.evaluate(() => window.tpeditPage.frames), frames, 'keys after the end reached the editor');
    assert.deepEqual(errors, []);
    await page.close();
});

test('a German layout types its own characters, mapped to CP437; one CP437 lacks rings the bell', async () => {
    const folder = scratch('layout');
    fs.writeFileSync(path.join(folder, 'DEMO.NFO'), samplePage());
    const expected = reference('layout.txt', folder, 'DEMO.NFO');
    const { page, errors } = await openPage(shared.browser);
    let typed = null;
    await playChecked(page, 'layout.txt', expected, {
        onCheck: async (check) => {
            if (check === 'typed') typed = await page.evaluate(() => window.tpeditPage.pageBytes());
            if (check === 'unchanged') assert.equal(await page.evaluate(() => window.tpeditPage.bells), 1, 'no bell for the euro sign');
        },
    });
    // z, then o umlaut (94h) and the pound sign (9Ch), in the current attribute.
    assert.deepEqual([typed[0], typed[2], typed[4]], [0x7a, 0x94, 0x9c]);
    assert.deepEqual(errors, []);
    await page.close();
});
