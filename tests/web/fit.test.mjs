// The picture on any screen: whole device pixels a dot where one CSS pixel a dot fits (sharp at
// 125 % display scaling), scaled down to fit where not (a phone), never cut off, with every
// button of the toolbar in sight.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { canvasPicture, openPage, sharedBrowser } from './support.mjs';

const shared = sharedBrowser();

// The screenshot's pixels (device pixels), R, G, B, A, decoded by the browser.
async function screenPixels(page) {
    const shot = await page.screenshot();
    return page.evaluate(async (base64) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return { width: bitmap.width, height: bitmap.height, rgba: btoa(text) };
    }, shot.toString('base64'));
}

test('at 125 % on a 1536 x 864 screen each dot of the picture is a whole square of device pixels', async () => {
    const { page, errors } = await openPage(shared.browser, undefined, undefined, { viewport: { width: 1536, height: 864 }, deviceScaleFactor: 1.25 });
    const box = await page.locator('#screen').boundingBox();
    const ratio = 1.25;
    const scale = Math.round((box.width * ratio) / 720);
    assert.equal(scale, 2, 'the largest whole scale that fits beside the toolbar');
    const [left, top] = [Math.round(box.x * ratio), Math.round(box.y * ratio)];
    assert.ok(Math.abs(box.x * ratio - left) < 0.01 && Math.abs(box.y * ratio - top) < 0.01, 'the picture is not on whole device pixels');
    assert.equal(box.width * ratio, 720 * scale);
    // The cursor must not blink between the two readings: it is held still for them.
    await page.click('#blink');
    const picture = await canvasPicture(page);
    const shot = await screenPixels(page);
    const screen = Buffer.from(shot.rgba, 'base64');
    let wrong = 0;
    for (let y = 0; y < 400 * scale; ++y) {
        for (let x = 0; x < 720 * scale; ++x) {
            const from = ((Math.floor(y / scale) * 720 + Math.floor(x / scale)) * 4) | 0;
            const at = ((top + y) * shot.width + left + x) * 4;
            for (let c = 0; c < 3; ++c) if (screen[at + c] !== picture.rgba[from + c]) ++wrong;
        }
    }
    assert.equal(wrong, 0, 'device pixels that are not their dot\'s colour');
    assert.deepEqual(errors, []);
    await page.close();
});

const rooms = [
    { name: 'a small window', options: { viewport: { width: 700, height: 400 } } },
    { name: 'a phone upright', options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
    { name: 'a phone on its side', options: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
    { name: 'a tablet', options: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
];

for (const { name, options } of rooms) {
    test(`on ${name} the whole screen shows, clear of the toolbar and the keys`, async () => {
        const { page, errors } = await openPage(shared.browser, undefined, undefined, options);
        const { width, height } = options.viewport;
        const screen = await page.locator('#screen').boundingBox();
        assert.ok(screen.x >= 0 && screen.y >= 0 && screen.x + screen.width <= width + 0.01 && screen.y + screen.height <= height + 0.01, `the picture is cut off: ${JSON.stringify(screen)}`);
        assert.ok(Math.abs(screen.width / screen.height - 720 / 400) < 0.01, 'the picture is stretched');
        for (const selector of ['#bar', '#keys']) {
            if (!(await page.isVisible(selector))) continue;
            const other = await page.locator(selector).boundingBox();
            const apart = other.x >= screen.x + screen.width || other.x + other.width <= screen.x || other.y >= screen.y + screen.height || other.y + other.height <= screen.y;
            assert.ok(apart, `${selector} lies over the picture`);
        }
        for (const button of await page.locator('#bar button:visible, #keys button:visible').all()) {
            const b = await button.boundingBox();
            assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= width + 0.01 && b.y + b.height <= height + 0.01, `${await button.textContent()} is out of sight`);
        }
        assert.deepEqual(errors, []);
        await page.close();
    });
}
