// The page for a screen reader and for those who ask for less motion: the canvas's label and the
// live region in the accessibility tree, the page as text, the way out of the editor by the
// keyboard, the tab's title and icon, and blinking held still.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { idle, openPage, pageUrl, sharedBrowser } from './support.mjs';

const shared = sharedBrowser();

// The accessibility tree's nodes as the browser gives them to a screen reader.
async function accessibilityTree(page) {
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    await cdp.detach();
    return nodes;
}

function property(node, name) {
    const found = (node.properties || []).find((p) => p.name === name);
    return found && found.value.value;
}

// The text the live region holds, as the tree has it.
async function liveText(page) {
    const nodes = await accessibilityTree(page);
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    const region = nodes.find((node) => property(node, 'live') === 'polite' && property(node, 'atomic') === true);
    assert.ok(region, 'no polite live region in the tree');
    const texts = [];
    const walk = (node) => {
        if (node.role && node.role.value === 'StaticText') texts.push(node.name.value);
        for (const child of node.childIds || []) walk(byId.get(child));
    };
    walk(region);
    return texts.join('');
}

test('the tree holds the screen with its label, and the live region says what the bottom line says', async () => {
    const { page, errors } = await openPage(shared.browser);
    const nodes = await accessibilityTree(page);
    const screen = nodes.find((node) => node.role && node.role.value === 'application');
    assert.ok(screen, 'no application node for the screen');
    assert.match(screen.name.value, /^tpedit, the title page editor/);
    await page.waitForFunction(() => /Column:1/.test(document.getElementById('live').textContent));
    assert.equal(await liveText(page), 'File:DEMO.NFO Row:1 Column:1');

    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('x');
    await page.waitForFunction(() => /modified/.test(document.getElementById('live').textContent));
    assert.equal(await liveText(page), 'File:DEMO.NFO Row:1 Column:3 modified');
    // The save question, then what Esc at it leaves.
    await page.keyboard.press('F8');
    await page.waitForFunction(() => /save changes/.test(document.getElementById('live').textContent));
    assert.equal(await liveText(page), 'save changes? <Y/N>:');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => /modified/.test(document.getElementById('live').textContent));

    assert.equal(await page.title(), 'DEMO.NFO (modified) - tpedit');
    assert.match(await page.getAttribute('link[rel="icon"]', 'href'), /^data:image\/png;base64,/);
    assert.deepEqual(errors, []);
    await page.close();
});

test('the page as text is one button away, and Shift+Tab takes the keyboard out of the editor', async () => {
    const { page, errors } = await openPage(shared.browser);
    await page.click('#text');
    const lines = (await page.textContent('#pageText')).replace(/\n$/, '').split('\n');
    assert.equal(lines.length, 18);
    assert.ok(lines.every((line) => [...line].length === 34), 'a row of the text is not 34 glyphs');
    assert.match(lines[2], /CORVANET {2}DATABASE/);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.activeElement === document.getElementById('screen'));

    await page.keyboard.press('Shift+Tab');
    const focused = await page.evaluate(() => document.activeElement.closest('#bar') !== null);
    assert.equal(focused, true, 'Shift+Tab left the keyboard in the screen');
    assert.deepEqual(errors, []);
    await page.close();
});

test('asked for reduced motion, blinking cells and the cursor hold still, shown, until Blink is pressed', async () => {
    const context = await shared.browser.newContext({ viewport: { width: 1000, height: 600 }, reducedMotion: 'reduce' });
    const page = await context.newPage();
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.tpeditPage && window.tpeditPage.frames > 0);
    await idle(page);
    assert.equal(await page.getAttribute('#blink', 'aria-pressed'), 'false');
    const still = await page.evaluate(async () => {
        const before = window.tpeditPage.frames;
        // Some four phases of the cursor's blink.
        await new Promise((resolve) => setTimeout(resolve, 500));
        return { frames: window.tpeditPage.frames - before, phase: window.tpeditPage.phase };
    });
    assert.deepEqual(still, { frames: 0, phase: { blinkOn: true, cursorOn: true } });
    await page.click('#blink');
    await page.waitForFunction((before) => window.tpeditPage.frames > before + 2, await page.evaluate(() => window.tpeditPage.frames));
    assert.equal(await page.getAttribute('#blink', 'aria-pressed'), 'true');
    await context.close();
});
