// The web page's figures in Debian's headless chromium: load to first frame, key event to
// painted frame, CPU while idle, and the size of the download. Medians of runs in one go.
//   node bench/web/web_bench.mjs [idle seconds]   (after make web; tests/web has npm ci done)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { idle, launch, openPage, top } from '../../tests/web/support.mjs';

const idleSeconds = Number(process.argv[2] || 20);
const Loads = 9;
const Keys = 60;

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// CPU time (user + system, in clock ticks) of every process this one started: the browser's.
function childrenTicks() {
    const parents = new Map();
    const ticks = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        let stat;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        } catch {
            continue;
        }
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        parents.set(Number(entry), Number(fields[1]));
        ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    }
    let total = 0;
    for (const [pid, value] of ticks) {
        for (let p = parents.get(pid); p; p = parents.get(p)) {
            if (p === process.pid) {
                total += value;
                break;
            }
        }
    }
    return total;
}

const TicksPerSecond = 100;
const browser = await launch();

const loads = [];
for (let i = 0; i < Loads; ++i) {
    const { page } = await openPage(browser);
    loads.push(await page.evaluate(() => window.tpeditPage.firstFrameAt));
    await page.close();
}

const { page } = await openPage(browser);
for (let i = 0; i < Keys; ++i) {
    await page.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
    await idle(page);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
}
const keyToFrame = await page.evaluate(() => window.tpeditPage.keyToFrame);

// Idle with the cursor blinking in the edit area, as a user leaves the page, once the browser
// has settled (compiling the page's code in the background takes a few seconds after a load).
await new Promise((resolve) => setTimeout(resolve, 5000));
const [framesBefore, busyBefore] = await page.evaluate(() => [window.tpeditPage.frames, window.tpeditPage.busyMilliseconds]);
const ticksBefore = childrenTicks();
const started = Date.now();
await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
const cpuSeconds = (childrenTicks() - ticksBefore) / TicksPerSecond;
const wallSeconds = (Date.now() - started) / 1000;
const [framesAfter, busyAfter] = await page.evaluate(() => [window.tpeditPage.frames, window.tpeditPage.busyMilliseconds]);
const framesIdle = framesAfter - framesBefore;
await browser.close();

const html = fs.readFileSync(path.join(top, 'build-web/index.html'));
const gzipped = zlib.gzipSync(html, { level: 9 }).length;

console.log(`load to first frame        ${median(loads).toFixed(1)} ms (median of ${Loads} loads)`);
console.log(`key event to painted frame ${median(keyToFrame).toFixed(1)} ms (median of ${keyToFrame.length} keys; goal <= 16.7)`);
console.log(
    `CPU while idle             ${((100 * cpuSeconds) / wallSeconds).toFixed(2)} % of a core over ${wallSeconds.toFixed(0)} s, ` +
        `all browser processes (${framesIdle} frames painted; goal <= 0.5)`,
);
console.log(`  of which the editor        ${((busyAfter - busyBefore) / (10 * wallSeconds)).toFixed(2)} % (its own work, wake-up to wait)`);
console.log(`download                   ${html.length} bytes, ${gzipped} gzipped (goal <= 300 KB)`);
