// The web page's figures in Debian's headless chromium: load to first frame, key event to
// painted frame, CPU while idle, and the size of the download. Medians of runs in one go.
//   node bench/web/web_bench.mjs [idle seconds] [page.html ...]
// (after make web; tests/web has npm ci done). With several pages, e.g. a build from before a
// change and one from after, their idle runs take turns so that both see the same machine.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { idle, launch, openPage, top } from '../../tests/web/support.mjs';

const idleSeconds = Number(process.argv[2] || 20);
const pages = process.argv.length > 3 ? process.argv.slice(3) : [path.join(top, 'build-web/index.html')];
const Loads = 9;
const Keys = 60;
const IdleRuns = 3;
const TicksPerSecond = 100;

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// CPU time (user + system, in clock ticks) of every process this one started, the browser's,
// by kind: the page's renderer, the GPU process (it composites), the browser and the rest.
function childrenTicks() {
    const parents = new Map();
    const ticks = new Map();
    const kinds = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        let stat;
        let command;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
        } catch {
            continue;
        }
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const type = /--type=([a-z-]+)/.exec(command);
        parents.set(Number(entry), Number(fields[1]));
        ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
        kinds.set(Number(entry), !type ? 'browser' : ['renderer', 'gpu-process'].includes(type[1]) ? type[1] : 'other');
    }
    const total = { all: 0, renderer: 0, 'gpu-process': 0, browser: 0, other: 0 };
    for (const [pid, value] of ticks) {
        for (let p = parents.get(pid); p; p = parents.get(p)) {
            if (p === process.pid) {
                total.all += value;
                total[kinds.get(pid)] += value;
                break;
            }
        }
    }
    return total;
}

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
const browser = await launch();

async function responsiveness(url) {
    const loads = [];
    for (let i = 0; i < Loads; ++i) {
        const { page } = await openPage(browser, url);
        loads.push(await page.evaluate(() => window.tpeditPage.firstFrameAt));
        await page.close();
    }
    const { page } = await openPage(browser, url);
    for (let i = 0; i < Keys; ++i) {
        await page.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
        await idle(page);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    }
    const keyToFrame = await page.evaluate(() => window.tpeditPage.keyToFrame);
    await page.close();
    return { loads, keyToFrame };
}

// Idle with the cursor blinking in the edit area, as a user leaves the page, once the browser
// has settled (compiling the page's code in the background takes a few seconds after a load).
async function idleRun(url) {
    const { page } = await openPage(browser, url);
    return measureIdle(page, () => page.evaluate(() => [window.tpeditPage.frames, window.tpeditPage.busyMilliseconds]));
}

// The browser's own floor: a page with nothing but a canvas like the editor's, static or with
// a cursor's underline blinking on it as the VGA's does (8 frames of 70 Hz).
function floorPage(blinks) {
    const blink = `let on = false;
        setInterval(() => { on = !on; context.fillStyle = on ? '#aaa' : '#00a'; context.fillRect(90, 222, 9, 2); }, 8000 / 70);`;
    return `<!DOCTYPE html><body style="margin: 0; background: #000"><canvas width="720" height="400"></canvas><script>
        const context = document.querySelector('canvas').getContext('2d', { desynchronized: true });
        context.fillStyle = '#00a';
        context.fillRect(0, 0, 720, 400);
        ${blinks ? blink : ''}</script>`;
}

async function floorRun(blinks) {
    const page = await browser.newPage({ viewport: { width: 760, height: 460 } });
    await page.setContent(floorPage(blinks));
    return measureIdle(page, async () => [0, 0]);
}

async function measureIdle(page, counters) {
    await sleep(5000);
    const [framesBefore, busyBefore] = await counters();
    const before = childrenTicks();
    const started = Date.now();
    await sleep(idleSeconds * 1000);
    const after = childrenTicks();
    const wallSeconds = (Date.now() - started) / 1000;
    const [framesAfter, busyAfter] = await counters();
    await page.close();
    const percent = (kind) => (100 * (after[kind] - before[kind])) / TicksPerSecond / wallSeconds;
    return {
        all: percent('all'),
        renderer: percent('renderer'),
        gpu: percent('gpu-process'),
        browser: percent('browser'),
        other: percent('other'),
        editor: (busyAfter - busyBefore) / (10 * wallSeconds),
        frames: framesAfter - framesBefore,
    };
}

const results = [];
for (const file of pages) {
    const url = pathToFileURL(path.resolve(file)).href;
    results.push({ file, url, ...(await responsiveness(url)), idle: [] });
}
const floors = { static: [], blinking: [] };
for (let run = 0; run < IdleRuns; ++run) {
    for (const result of results) result.idle.push(await idleRun(result.url));
    floors.static.push(await floorRun(false));
    floors.blinking.push(await floorRun(true));
}
await browser.close();

for (const { file, loads, keyToFrame, idle: runs } of results) {
    const html = fs.readFileSync(file);
    const gzipped = zlib.gzipSync(html, { level: 9 }).length;
    const cpu = (key) => median(runs.map((run) => run[key])).toFixed(2);
    if (pages.length > 1) console.log(`${file}:`);
    console.log(`load to first frame        ${median(loads).toFixed(1)} ms (median of ${Loads} loads)`);
    console.log(`key event to painted frame ${median(keyToFrame).toFixed(1)} ms (median of ${keyToFrame.length} keys; goal <= 16.7)`);
    console.log(
        `CPU while idle             ${cpu('all')} % of a core, all browser processes (median of ${IdleRuns} runs of ` +
            `${idleSeconds} s; ${median(runs.map((run) => run.frames))} frames painted; goal <= 0.5)`,
    );
    console.log(`  the page's renderer        ${cpu('renderer')} %, of which the editor's own work ${cpu('editor')} % (wake-up to wait)`);
    console.log(`  the GPU process            ${cpu('gpu')} % (it composites what the page shows)`);
    console.log(`  the browser and the rest   ${cpu('browser')} % + ${cpu('other')} %`);
    console.log(`download                   ${html.length} bytes, ${gzipped} gzipped (goal <= 300 KB)`);
}
const floor = (runs) => median(runs.map((run) => run.all)).toFixed(2);
console.log(`the browser's floor: a canvas alone ${floor(floors.static)} %, with a blinking cursor on it ${floor(floors.blinking)} % (medians)`);
