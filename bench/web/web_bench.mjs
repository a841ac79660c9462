// The web page's figures in Debian's headless chromium, each beside the browser's own floor in
// the same run: load to first frame, key event to painted frame, CPU while idle with the cursor
// blinking, renderer memory over many files opened, and the size of the download. Medians.
//   node bench/web/web_bench.mjs [idle seconds] [page.html ...]
// (after make web; tests/web has npm ci done). With several pages, e.g. a build from before a
// change and one from after, their runs take turns with the floors' so that all see the same
// machine.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { idle, launch, openPage, samplePage, top } from '../../tests/web/support.mjs';

const idleSeconds = Number(process.argv[2] || 20);
const pages = process.argv.length > 3 ? process.argv.slice(3) : [path.join(top, 'build-web/index.html')];
const Loads = 9;
const Keys = 60;
const IdleRuns = 3;
// The first opens warm the engine up (its compiled code, the allocator's pools); what is measured
// is the memory over the opens after them.
const WarmUpOpens = 50;
const Opens = 200;
const TicksPerSecond = 100;

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The processes this one started, the browser's: pid -> { kind, ticks (user + system CPU in
// clock ticks), rss (KiB) }, by kind the page's renderer, the GPU process (it composites), the
// browser and the rest.
function childProcesses() {
    const parents = new Map();
    const found = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        let stat;
        let command;
        let status;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
            status = fs.readFileSync(`/proc/${entry}/status`, 'utf8');
        } catch {
            continue;
        }
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const type = /--type=([a-z-]+)/.exec(command);
        const rss = /VmRSS:\s+(\d+)/.exec(status);
        parents.set(Number(entry), Number(fields[1]));
        found.set(Number(entry), {
            kind: !type ? 'browser' : ['renderer', 'gpu-process'].includes(type[1]) ? type[1] : 'other',
            ticks: Number(fields[11]) + Number(fields[12]),
            rss: rss ? Number(rss[1]) : 0,
        });
    }
    const ours = new Map();
    for (const [pid, process_] of found) {
        for (let p = parents.get(pid); p; p = parents.get(p)) {
            if (p === process.pid) {
                ours.set(pid, process_);
                break;
            }
        }
    }
    return ours;
}

function childrenTicks() {
    const total = { all: 0, renderer: 0, 'gpu-process': 0, browser: 0, other: 0 };
    for (const { kind, ticks } of childProcesses().values()) {
        total.all += ticks;
        total[kind] += ticks;
    }
    return total;
}

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
const browser = await launch();

// The browser's own floor: a page with nothing but a canvas like the editor's, static or with a
// cursor's underline blinking on it as the VGA's does (8 frames of 70 Hz), which paints a cell
// for a key and tells the same figures as the editor's page.
const floorFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'tpedit-web-bench-'));
process.on('exit', () => fs.rmSync(floorFolder, { recursive: true, force: true }));
function floorUrl(blinks) {
    const blink = `let on = false;
        setInterval(() => { on = !on; context.fillStyle = on ? '#aaa' : '#00a'; context.fillRect(90, 222, 9, 2); page.frames += 1; }, 8000 / 70);`;
    const file = path.join(floorFolder, blinks ? 'blinking.html' : 'static.html');
    fs.writeFileSync(
        file,
        `<!DOCTYPE html><body style="margin: 0; background: #000"><canvas width="720" height="400"></canvas><script>
        const context = document.querySelector('canvas').getContext('2d', { desynchronized: true });
        const page = { frames: 1, keyToFrame: [], busyMilliseconds: 0, idle: () => Promise.resolve() };
        window.tpeditPage = page;
        context.fillStyle = '#00a';
        context.fillRect(0, 0, 720, 400);
        page.firstFrameAt = performance.now();
        let column = 0;
        addEventListener('keydown', (event) => {
            const at = event.timeStamp;
            column = (column + 1) % 80;
            context.fillStyle = column % 2 ? '#aaa' : '#00a';
            context.fillRect(column * 9, 48, 9, 16);
            requestAnimationFrame(() => page.keyToFrame.push(performance.now() - at));
        });
        ${blinks ? blink : ''}</script>`,
    );
    return pathToFileURL(file).href;
}

async function responsiveness(url) {
    const loads = [];
    const editorLoads = [];
    for (let i = 0; i < Loads; ++i) {
        const { page } = await openPage(browser, url);
        const [first, editors] = await page.evaluate(() => [window.tpeditPage.firstFrameAt, window.tpeditPage.editorFirstFrameAt]);
        loads.push(first);
        editorLoads.push(editors ?? first);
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
    return { loads, editorLoads, keyToFrame };
}

// Idle with the cursor blinking in the edit area, as a user leaves the page, once the browser
// has settled (compiling the page's code in the background takes a few seconds after a load).
// `blank`: on a new page, where only the cursor blinks (the sample page has blinking text too).
async function idleRun(url, blank = false) {
    const { page } = await openPage(browser, url);
    if (blank && !(await page.$('#new'))) {
        // A page from before New.
        await page.close();
        return null;
    }
    if (blank) {
        await page.click('#new');
        await page.click('#newDialog button[value="make"]');
        await page.waitForFunction(() => window.tpeditPage.file === 'NEW.NFO');
        await idle(page);
    }
    await sleep(5000);
    const counters = () => page.evaluate(() => [window.tpeditPage.frames, window.tpeditPage.busyMilliseconds]);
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

// The renderers' memory (RSS, MiB) after the garbage collector, as one file after another is
// opened in one page: after the warm-up, halfway through the opens measured and after them all.
async function memoryRun(url) {
    const file = path.join(floorFolder, 'Maps.nfo');
    fs.writeFileSync(file, samplePage());
    const { page } = await openPage(browser, url);
    const cdp = await page.context().newCDPSession(page);
    const renderers = async () => {
        for (let i = 0; i < 2; ++i) await cdp.send('HeapProfiler.collectGarbage');
        await sleep(500);
        let kib = 0;
        for (const { kind, rss } of childProcesses().values()) if (kind === 'renderer') kib += rss;
        return kib / 1024;
    };
    const readings = [];
    const readAt = [WarmUpOpens, WarmUpOpens + Opens / 2, WarmUpOpens + Opens];
    for (let opened = 1; opened <= readAt.at(-1); ++opened) {
        const starts = await page.evaluate(() => window.tpeditPage.starts);
        await page.setInputFiles('#file', [file]);
        // A page from before the count of runs: the time a run takes to start instead.
        if (starts === undefined) await sleep(200);
        else await page.waitForFunction((before) => window.tpeditPage.starts > before, starts);
        await idle(page);
        if (readAt.includes(opened)) readings.push(await renderers());
    }
    await page.close();
    const [first, half, last] = readings;
    return { first, half, last, perOpen: (last - first) / Opens };
}

const results = [];
for (const file of pages) {
    const url = pathToFileURL(path.resolve(file)).href;
    results.push({ file, url, ...(await responsiveness(url)), idle: [], blankIdle: [], memory: await memoryRun(url) });
}
const floors = { static: { url: floorUrl(false), idle: [] }, blinking: { url: floorUrl(true), idle: [] } };
Object.assign(floors.static, await responsiveness(floors.static.url));
Object.assign(floors.blinking, await responsiveness(floors.blinking.url));
for (let run = 0; run < IdleRuns; ++run) {
    for (const result of results) {
        result.idle.push(await idleRun(result.url));
        result.blankIdle.push(await idleRun(result.url, true));
    }
    floors.static.idle.push(await idleRun(floors.static.url));
    floors.blinking.idle.push(await idleRun(floors.blinking.url));
}
await browser.close();

const cpu = (runs, key) => median(runs.filter(Boolean).map((run) => run[key]));
const blinkingCpu = cpu(floors.blinking.idle, 'all');
const floorKey = median(floors.static.keyToFrame);
const floorLoad = median(floors.blinking.loads);
for (const { file, loads, editorLoads, keyToFrame, idle: runs, blankIdle, memory } of results) {
    const html = fs.readFileSync(file);
    const gzipped = zlib.gzipSync(html, { level: 9 }).length;
    const show = (key) => cpu(runs, key).toFixed(2);
    if (pages.length > 1) console.log(`${file}:`);
    console.log(`load to first frame        ${median(loads).toFixed(1)} ms (median of ${Loads} loads), ${(median(loads) / floorLoad).toFixed(2)}x the blinking canvas's (goal <= 2)`);
    console.log(`  the editor's own           ${median(editorLoads).toFixed(1)} ms, ${(median(editorLoads) / floorLoad).toFixed(2)}x (the same picture, drawn by the program once it runs)`);
    console.log(`key event to painted frame ${median(keyToFrame).toFixed(1)} ms (median of ${keyToFrame.length} keys), ${(median(keyToFrame) / floorKey).toFixed(2)}x the bare canvas's (goal <= 1.1)`);
    console.log(
        `CPU while idle             ${show('all')} % of a core, all browser processes (median of ${IdleRuns} runs of ${idleSeconds} s; ` +
            `${median(runs.map((run) => run.frames))} frames painted), ${(cpu(runs, 'all') / blinkingCpu).toFixed(2)}x the blinking canvas's (goal <= 1.15)`,
    );
    console.log(`  the page's renderer        ${show('renderer')} %, of which the editor's own work ${show('editor')} % (wake-up to wait)`);
    console.log(`  on a new page, only the cursor blinking: ${cpu(blankIdle, 'all').toFixed(2)} %, ${(cpu(blankIdle, 'all') / blinkingCpu).toFixed(2)}x`);
    console.log(`  the GPU process            ${show('gpu')} % (it composites what the page shows)`);
    console.log(`  the browser and the rest   ${show('browser')} % + ${show('other')} %`);
    console.log(
        `renderer memory            ${memory.first.toFixed(1)} MiB after ${WarmUpOpens} files opened, then ${memory.half.toFixed(1)} and ` +
            `${memory.last.toFixed(1)} MiB after ${Opens / 2} and ${Opens} more: ${(memory.perOpen * 1024).toFixed(0)} KiB a file (goal: flat)`,
    );
    console.log(`download                   ${html.length} bytes, ${gzipped} gzipped (goal <= 300 KB)`);
}
console.log(
    `the browser's floor: a bare canvas loads to its first frame in ${median(floors.static.loads).toFixed(1)} ms, ` +
        `the blinking one in ${floorLoad.toFixed(1)} ms; a key to its frame ${floorKey.toFixed(1)} ms; ` +
        `idle CPU ${cpu(floors.static.idle, 'all').toFixed(2)} % and ${blinkingCpu.toFixed(2)} % with the cursor blinking (medians)`,
);
console.log(
    `  the blinking one's renderer ${cpu(floors.blinking.idle, 'renderer').toFixed(2)} %, GPU process ${cpu(floors.blinking.idle, 'gpu').toFixed(2)} %, ` +
        `the browser and the rest ${cpu(floors.blinking.idle, 'browser').toFixed(2)} % + ${cpu(floors.blinking.idle, 'other').toFixed(2)} %`,
);
