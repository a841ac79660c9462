// Makes docs/web-phone.png, docs/web-tablet.png and docs/web-desktop.png: the page on the sample
// page as a phone (upright), a tablet and a desktop at 125 % show it, in Debian's chromium.
// After make web and npm ci in tests/web: node docs/web-screenshots.mjs
import path from 'node:path';

import { idle, launch, openPage, top } from '../tests/web/support.mjs';

const layouts = [
    { name: 'phone', options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
    { name: 'tablet', options: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
    { name: 'desktop', options: { viewport: { width: 1536, height: 864 }, deviceScaleFactor: 1.25 } },
];

const browser = await launch();
for (const { name, options } of layouts) {
    const { page } = await openPage(browser, undefined, undefined, options);
    // The cursor held in its visible phase, so that every picture shows it.
    await page.click('#blink');
    await idle(page);
    await page.screenshot({ path: path.join(top, 'docs', `web-${name}.png`), scale: 'css' });
    await page.close();
}
await browser.close();
