// Driving the page in Debian's chromium: the browser, the session steps, the canvas's pixels
// and the reference pictures web_reference draws for the same steps.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { after, before } from 'node:test';

import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const top = path.resolve(here, '../..');
const pagePath = process.env.TPEDIT_WEB_PAGE || path.join(top, 'build-web/index.html');
export const pageUrl = pathToFileURL(pagePath).href;
const referenceTool = process.env.TPEDIT_WEB_REFERENCE || path.join(top, 'build/tests/web/web_reference');

export const Width = 720;
export const Height = 400;
const CellWidth = 9;
const CellHeight = 16;

export function chromiumPath() {
    for (const dir of (process.env.PATH || '').split(':')) {
        const candidate = path.join(dir, 'chromium');
        if (fs.existsSync(candidate)) return candidate;
    }
    throw new Error('no chromium on PATH (Debian package chromium)');
}

export async function launch() {
    return chromium.launch({ executablePath: chromiumPath(), args: ['--no-sandbox'] });
}

// One browser for the tests of a file: `shared.browser` once they begin.
export function sharedBrowser() {
    const shared = {};
    before(async () => {
        shared.browser = await launch();
    });
    after(async () => {
        await shared.browser.close();
    });
    return shared;
}

// The page from a static web server on this machine; close() stops it.
export async function servePage() {
    const server = http.createServer((request, response) => {
        if (request.url !== '/' && request.url !== '/index.html') {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(fs.readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// A desktop page with room for the picture at scale 1 beside the toolbar; `prepare(page)` runs
// before it loads.
export async function openPage(browser, url = pageUrl, prepare = async () => {}, options = { viewport: { width: 1000, height: 600 } }) {
    const page = await browser.newPage(options);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await prepare(page);
    await page.goto(url);
    await page.waitForFunction(() => window.tpeditPage && window.tpeditPage.frames > 0);
    await idle(page);
    return { page, errors };
}

// Until the editor waits for input with everything the page queued taken.
export async function idle(page) {
    await page.evaluate(() => window.tpeditPage.idle());
}

export async function openFiles(page, files) {
    await page.setInputFiles('#file', files);
    const name = path.basename(files[0]);
    await page.waitForFunction((expected) => window.tpeditPage.file === expected, name);
    await idle(page);
}

const scratchFolders = [];
process.on('exit', () => scratchFolders.forEach((folder) => fs.rmSync(folder, { recursive: true, force: true })));

// A folder of its own, removed when the run ends.
export function scratch(prefix) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), `tpedit-web-${prefix}-`));
    scratchFolders.push(folder);
    return folder;
}

export function sessionSteps(file) {
    return fs
        .readFileSync(path.join(here, file), 'utf8')
        .split('\n')
        .map((line) => line.trim())
        .filter((line) => line && !line.startsWith('#'))
        .map((line) => {
            const space = line.indexOf(' ');
            return space < 0 ? { step: line, rest: '' } : { step: line.slice(0, space), rest: line.slice(space + 1) };
        });
}

// The reference pictures and saved file: the same steps on the scripted host in `folder`.
export function reference(sessionFile, folder, name) {
    const output = scratch('reference');
    execFileSync(referenceTool, [path.join(here, sessionFile), folder, name, output], { stdio: 'inherit' });
    return output;
}

// A cell's size and centre on the page, in CSS pixels, whatever the picture's scale.
export async function cellBox(page) {
    const box = await page.locator('#screen').boundingBox();
    return { ...box, cellWidth: box.width / 80, cellHeight: box.height / 25 };
}

export async function cellCentre(page, column, row) {
    const box = await cellBox(page);
    return { x: box.x + (column + 0.5) * box.cellWidth, y: box.y + (row + 0.5) * box.cellHeight };
}

// A finger on the touch screen, through the browser's touch events.
async function touch(page, type, point) {
    page.cdp = page.cdp || (await page.context().newCDPSession(page));
    await page.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: point ? [point] : [] });
}

// A key event as a browser with another layout makes it: the character and the key's place.
async function layoutKey(page, key, code, altGraph) {
    await page.evaluate(
        ({ key, code, altGraph }) => {
            for (const type of ['keydown', 'keyup'])
                document.getElementById('screen').dispatchEvent(new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true, modifierAltGraph: altGraph }));
        },
        { key, code, altGraph },
    );
}

// Plays a session file on the page and compares the canvas at each checkpoint with the
// reference pictures; `changing`: each checkpoint must also show a change from the one before.
// `onCheck(check, picture)` looks at more.
export async function playChecked(page, sessionFile, expected, { changing = false, onCheck = async () => {} } = {}) {
    let previous = null;
    await play(page, sessionSteps(sessionFile), async (check) => {
        const picture = await canvasPicture(page);
        assert.equal(pictureDifference(picture, expected, check), null, `at ${check}`);
        if (changing && previous) assert.notDeepEqual(picture.rgba, previous, `${check} shows no change`);
        previous = picture.rgba;
        await onCheck(check, picture);
    });
}

// Plays the steps on the page; `onCheck(name)` compares at each checkpoint.
export async function play(page, steps, onCheck) {
    let pointer = null;
    let numLock = false;
    for (const { step, rest } of steps) {
        const [a, b] = rest.split(' ').map(Number);
        if (step === 'type') await page.keyboard.type(rest);
        else if (step === 'ctrl') await page.keyboard.press(`Control+Key${rest.toUpperCase()}`);
        else if (step === 'soft-type') {
            // An on-screen keyboard: the page's text field takes the text, with no key events.
            await page.tap('#keys button[data-code="typing"]');
            await page.keyboard.insertText(rest);
        } else if (step === 'paste') {
            const text = rest.replace(/\\u([0-9a-fA-F]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
            await page.evaluate((text) => navigator.clipboard.writeText(text), text);
            await page.keyboard.press('Control+Shift+V');
        } else if (step === 'layout-key') {
            const [hex, code, altGraph] = rest.split(' ');
            await layoutKey(page, String.fromCodePoint(parseInt(hex, 16)), code, altGraph === 'altgraph');
        } else if (step === 'onscreen') await page.tap(`#keys button:text-is("${rest}")`);
        else if (step === 'tap') {
            const { x, y } = await cellCentre(page, a, b);
            await page.touchscreen.tap(x, y);
        } else if (step === 'finger-down') {
            pointer = await cellCentre(page, a, b);
            await touch(page, 'touchStart', pointer);
        } else if (step === 'finger-move') {
            const box = await cellBox(page);
            pointer = { x: pointer.x + a * box.cellWidth, y: pointer.y + b * box.cellHeight };
            await touch(page, 'touchMove', pointer);
        } else if (step === 'long-press') await new Promise((resolve) => setTimeout(resolve, 700));
        else if (step === 'finger-up') await touch(page, 'touchEnd');
        else if (step === 'two-finger-tap') {
            const first = await cellCentre(page, a, b);
            await touch(page, 'touchStart', first);
            await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first, { x: first.x + 40, y: first.y }] });
            await touch(page, 'touchEnd');
        } else if (step === 'press') await page.keyboard.press(rest);
        else if (step === 'hold') await page.keyboard.down(rest);
        else if (step === 'let-go') await page.keyboard.up(rest);
        else if (step === 'point') {
            pointer = await cellCentre(page, a, b);
            await page.mouse.move(pointer.x, pointer.y);
        } else if (step === 'move') {
            const box = await cellBox(page);
            pointer = { x: pointer.x + a * box.cellWidth, y: pointer.y + b * box.cellHeight };
            await page.mouse.move(pointer.x, pointer.y);
        } else if (step === 'num-lock') {
            numLock = a === 1;
        } else if (step === 'keypad') {
            // Key events as the browser makes them with the system's Num Lock on, which no driver
            // of the browser can switch.
            await page.evaluate(
                ({ code, numLock }) => {
                    for (const type of ['keydown', 'keyup'])
                        document.getElementById('screen').dispatchEvent(
                            new KeyboardEvent(type, { code, key: '', bubbles: true, cancelable: true, modifierNumLock: numLock }),
                        );
                },
                { code: `Numpad${a}`, numLock },
            );
        } else if (step === 'alt-code') {
            await page.keyboard.down('AltLeft');
            for (const digit of rest) await page.keyboard.press(`Numpad${digit}`);
            await page.keyboard.up('AltLeft');
        } else if (step === 'button-down') await page.mouse.down();
        else if (step === 'button-up') await page.mouse.up();
        else if (step === 'check') {
            await idle(page);
            await onCheck(rest);
        } else throw new Error(`no step ${step}`);
        await idle(page);
    }
}

// The canvas as RGBA bytes with the blink and cursor phase it was drawn in, read in one go.
export async function canvasPicture(page) {
    const shot = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return { width: canvas.width, height: canvas.height, phase: window.tpeditPage.phase, rgba: btoa(text) };
    });
    return { ...shot, rgba: Buffer.from(shot.rgba, 'base64') };
}

// Where the canvas differs from the reference picture of the phase it shows: the number of
// pixels and the first cell that differs; null when they are the same.
export function pictureDifference(picture, referenceFolder, check) {
    if (picture.width !== Width || picture.height !== Height) return `canvas ${picture.width} x ${picture.height}`;
    const phase = `${picture.phase.blinkOn ? 1 : 0}${picture.phase.cursorOn ? 1 : 0}`;
    const argb = fs.readFileSync(path.join(referenceFolder, `${check}-${phase}.argb`));
    let differing = 0;
    let first = null;
    for (let i = 0; i < Width * Height; ++i) {
        const same =
            picture.rgba[i * 4] === argb[i * 4 + 2] &&
            picture.rgba[i * 4 + 1] === argb[i * 4 + 1] &&
            picture.rgba[i * 4 + 2] === argb[i * 4] &&
            picture.rgba[i * 4 + 3] === argb[i * 4 + 3];
        if (same) continue;
        ++differing;
        if (first === null) first = `column ${Math.floor((i % Width) / CellWidth)}, row ${Math.floor(i / Width / CellHeight)}`;
    }
    return differing === 0 ? null : `${differing} pixels differ, the first in the cell at ${first}`;
}

// The tones the page sounded, as hertz and milliseconds, from what it told the speaker.
export async function pageTones(page) {
    const calls = await page.evaluate(() => window.tpeditPage.tones);
    const tones = [];
    for (let i = 0; i < calls.length; ++i) {
        if (calls[i].hertz === 0) continue;
        const end = i + 1 < calls.length ? calls[i + 1].at : null;
        tones.push({ hertz: calls[i].hertz, milliseconds: end === null ? null : end - calls[i].at });
    }
    return tones;
}

export function referenceClipboard(referenceFolder) {
    return fs.readFileSync(path.join(referenceFolder, 'clipboard.txt'), 'utf8');
}

export function referenceTones(referenceFolder) {
    return fs
        .readFileSync(path.join(referenceFolder, 'tones.txt'), 'utf8')
        .split('\n')
        .filter(Boolean)
        .map((line) => line.split(' ').map(Number))
        .map(([hertz, ticks]) => ({ hertz, ticks }));
}

export function samplePage() {
    return fs.readFileSync(path.join(top, 'samples/DEMO.NFO'));
}
