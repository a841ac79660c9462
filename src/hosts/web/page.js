// tpedit's page around the editor: the canvas and its fit, the keyboard, the mouse, the speaker
// and the files. Each file opened starts the editor afresh on it, with every file opened so far
// in the page's file system, as DOS would find them in its current directory. touch.js,
// toolbar.js and keep.js follow this file in the one script the page runs.

const canvas = document.getElementById('screen');
// A desynchronized canvas goes to the screen without waiting for the page's next frame: in
// Chromium a blinking cursor then costs about half the CPU.
const context = canvas.getContext('2d', { desynchronized: true });
const stage = document.getElementById('stage');
const statusLine = document.getElementById('status');
const liveLine = document.getElementById('live');
const againButton = document.getElementById('again');
const Folder = '/work';
const SampleName = 'DEMO.NFO';
const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');

// Name in the page's file system -> { name: as the user's system calls it, bytes, handle }.
const opened = new Map();
let run = null; // the editor running now
let blinking = !reducedMotion.matches;
let virtualScreen = null; // the mouse driver's, as the editor tells it

// What the page shows, for its tests and benchmarks.
const page = {
    file: null, // the name of the file the editor runs on; null for the sample page
    frames: 0,
    starts: 0, // runs of the editor begun
    phase: null,
    firstFrameAt: tpeditFirst.at, // the start-up screen as the page was built with it (first.js)
    editorFirstFrameAt: null, // the editor's own first frame
    firstFrameDifference: null, // pixels in which the editor's first frame differs from that one
    keyToFrame: [], // milliseconds from a key event to the frame painted for it
    tones: [], // what the speaker was told: { hertz (0: silence), at (milliseconds) }
    bells: 0, // characters the PC could not type
    busyMilliseconds: 0, // the editor's time from a wake-up to its next wait, summed
    ended: null,
    restoreLooked: false, // the page has looked for work a tab left unsaved
    kept: () => keeping, // resolves once what is to be kept so far is written
    pageBytes: () => Array.from(pageBytes(run)), // the page as a save would write it
    get modified() {
        return Boolean(run && run.modified);
    },
    idle() {
        return new Promise((resolve) => {
            if (run && run.idle && run.events.length === 0) resolve();
            else idleWaiters.push(resolve);
        });
    },
};
window.tpeditPage = page;
let idleWaiters = [];
let keyAt = null;

function say(text) {
    statusLine.textContent = text;
}

// The picture's place as the room changes (tpeditFit in first.js).
function fit() {
    tpeditFit(canvas, stage.getBoundingClientRect());
    placeTyping();
}

new ResizeObserver(fit).observe(stage);
function watchRatio() {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener(
        'change',
        () => {
            fit();
            watchRatio();
        },
        { once: true },
    );
}
watchRatio();

// The editor's side of the page (web_host.cpp).

// A part of the editor's frame, and then the frame's phase once its parts are all there.
function paint(self, part, left, top) {
    if (self !== run) return;
    if (page.editorFirstFrameAt === null) {
        // Before the canvas takes it, for the picture the page was built with to be held to it.
        page.editorFirstFrameAt = performance.now();
        const whole = part.width === canvas.width && part.height === canvas.height;
        page.firstFrameDifference = whole ? differingPixels(part.data, tpeditFirst.image.data) : null;
        setTimeout(drawFavicon, 0);
    }
    context.putImageData(part, left, top);
}

function painted(self, blinkOn, cursorOn) {
    if (self !== run) return;
    page.frames += 1;
    page.phase = { blinkOn, cursorOn };

    if (keyAt !== null) {
        const since = keyAt;
        keyAt = null;
        requestAnimationFrame(() => page.keyToFrame.push(performance.now() - since));
    }
}

function differingPixels(a, b) {
    let count = 0;
    for (let i = 0; i < a.length; i += 4) {
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) ++count;
    }
    return count;
}

// The icon is the sample page's edit area as the first frame shows it, centred on a square.
function drawFavicon() {
    const icon = document.createElement('canvas');
    icon.width = icon.height = 64;
    const iconContext = icon.getContext('2d');
    iconContext.fillStyle = '#000';
    iconContext.fillRect(0, 0, 64, 64);
    const cellWidth = canvas.width / 80;
    const cellHeight = canvas.height / 25;
    const [left, top, columns, rows] = [43 * cellWidth, 3 * cellHeight, 34 * cellWidth, 18 * cellHeight];
    const scale = 64 / Math.max(columns, rows);
    iconContext.drawImage(canvas, left, top, columns, rows, (64 - columns * scale) / 2, (64 - rows * scale) / 2, columns * scale, rows * scale);
    const link = document.createElement('link');
    link.rel = 'icon';
    link.href = icon.toDataURL('image/png');
    document.head.appendChild(link);
}

function sleep(self, milliseconds, forInput, modified) {
    if (self.wokeAt !== null) page.busyMilliseconds += performance.now() - self.wokeAt;
    self.wokeAt = null;
    self.modified = modified;
    // A save or a change comes only of something the page handed the editor.
    if (self.handed) {
        checkSaves(self);
        if (forInput) {
            keepWork(self);
            self.handed = false;
        }
    }
    const blinks = self.blinks;
    self.blinks = noBlinks();
    if (self.events.length > 0 || self !== run) return Promise.resolve();
    return new Promise((resolve) => {
        self.idle = forInput;
        self.wake = () => {
            self.wokeAt = performance.now();
            clearTimeout(self.timer);
            clearTimeout(self.blinkTimer);
            clearInterval(self.blinkInterval);
            self.wake = null;
            self.idle = false;
            resolve();
        };
        if (milliseconds >= 0) self.timer = setTimeout(self.wake, milliseconds);
        blinkThrough(self, blinks);
        if (forInput) {
            const waiters = idleWaiters;
            idleWaiters = [];
            waiters.forEach((resolveIdle) => resolveIdle());
        }
    });
}

// The picture's phases the editor handed out for its rest, each shown when it comes: the
// cursor's cell where the cursor's phase changes, the blinking cells where the blink's does. The
// changes come at even steps (the cursor's, or the blink's where no cursor shows), so one
// interval timer serves them all.
function blinkThrough(self, blinks) {
    if (blinks.times.length === 0) return;
    let next = 0;
    const show = () => {
        if (self !== run || next >= blinks.times.length) {
            clearInterval(self.blinkInterval);
            return;
        }
        const phase = blinks.phases[next++];
        const changed = phase ^ blinks.shown;
        for (let group = 0; group < 2; ++group) {
            if (!(changed & (group === 0 ? 1 : 2))) continue;
            for (const { image, bitmap, left, top } of blinks.parts[phase][group]) {
                if (bitmap) context.drawImage(bitmap, left, top);
                else context.putImageData(image, left, top);
            }
        }
        blinks.shown = phase;
        page.frames += 1;
        page.phase = { blinkOn: phase >= 2, cursorOn: phase % 2 === 1 };
    };
    const step = blinks.times.length > 1 ? blinks.times[1] - blinks.times[0] : 0;
    self.blinkTimer = setTimeout(() => {
        show();
        if (step > 0) self.blinkInterval = setInterval(show, step);
    }, blinks.times[0] - performance.now());
}

// A part as a bitmap as well, once the browser has made it: drawing one costs less than putting
// image data.
function keepBlinkPart(parts, image, left, top) {
    const part = { image, bitmap: null, left, top };
    parts.push(part);
    if (window.createImageBitmap) createImageBitmap(image).then((bitmap) => (part.bitmap = bitmap), () => {});
}

function noBlinks() {
    return { parts: [0, 1, 2, 3].map(() => [[], []]), shown: 0, times: [], phases: [] };
}

// What the editor says of its page, at the idle point after it changed: the tab's title as the
// window's, and whether the file asked for was taken.
function showFile(self, name, modified) {
    if (self !== run) return;
    self.fileName = name;
    self.modified = modified;
    showTitle(self);
    if (self.opening === null) return;
    const asked = self.opening;
    self.opening = null;
    if (name) say(`${asked} is open. ${saveHint(self)}`);
    else say(`${asked} was not opened: the editor's bottom line says why. Give it another name there, or Open a file.`);
}

function showTitle(self) {
    const name = self.fileName;
    document.title = name ? `${name}${self.modified || self.restored ? ' (modified)' : ''} - tpedit` : 'tpedit';
}

function saveHint(self) {
    if (self.restored) return 'It was restored from what the page kept and is not saved yet: F8, then Y saves it.';
    const file = opened.get(self.pageName);
    return file && file.handle ? 'F8, then Y saves into the file.' : 'F8, then Y saves it and offers the file for download.';
}

// The bottom line (the status line, the prompts, the save question and the errors), read out
// by a screen reader once it has settled.
function showBottomLine(self, text) {
    if (self !== run) return;
    clearTimeout(self.lineTimer);
    self.lineTimer = setTimeout(() => {
        liveLine.textContent = text.replace(/\s+/g, ' ').trim();
    }, 150);
}

function ended(self, status) {
    if (self !== run) return;
    self.ended = true;
    self.events.length = 0;
    self.modified = false;
    page.ended = status;
    tone(0);
    endKeeping(self);
    const name = self.pageName ? opened.get(self.pageName).name : 'the sample page';
    say(`The editor has ended; keys go to the browser again. Start again on ${name}, or open another file.`);
    againButton.hidden = false;
    againButton.textContent = `Start again on ${name}`;
    liveLine.textContent = 'The editor has ended.';
}

onPress(againButton, () => start(run.pageName, { restored: run.restored }));

// Events wait for a run that is still starting: keys typed at once are not lost.
function push(event) {
    if (!run || run.ended) return;
    run.events.push(event);
    run.handed = true;
    if (run.wake) run.wake();
}

// The editor's program (tpeditProgram) is compiled once while the page loads and started
// afresh for every run; the runs before stay suspended where they were and are dropped.

async function start(pageName, { restored = false } = {}) {
    if (run) {
        // Nothing of a run before may keep it alive: its program is dropped with it.
        clearTimeout(run.timer);
        clearTimeout(run.blinkTimer);
        clearInterval(run.blinkInterval);
    }
    againButton.hidden = true;
    const self = {
        events: [],
        wake: null,
        wokeAt: null,
        timer: 0,
        idle: false,
        modified: false,
        restored,
        handed: false, // events went to the editor since it last waited for input
        blinks: noBlinks(), // what the editor hands out for its next rest
        blinkTimer: 0,
        blinkInterval: 0,
        pageName,
        fileName: null,
        opening: pageName ? opened.get(pageName).name : null,
        written: new Map(),
    };
    run = self;
    page.starts += 1;
    page.file = pageName && opened.get(pageName).name;
    page.ended = null;
    tone(0);
    let module;
    try {
        if (!tpeditProgram) throw new Error('this browser has no WebAssembly, or no DecompressionStream to unpack the program with');
        // The program's runtime is set up while the program itself still compiles.
        module = await createTpedit({
            print: () => {},
            printErr: (text) => console.warn(text),
            instantiateWasm: (imports, done) => {
                tpeditProgram.then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled))).catch((error) => say(`The editor cannot start: ${error.message}.`));
                return {};
            },
            tpeditNextEvent: () => self.events.shift(),
            tpeditPaint: (part, left, top) => paint(self, part, left, top),
            tpeditPainted: (blinkOn, cursorOn) => painted(self, blinkOn, cursorOn),
            tpeditBlinkPart: (phase, group, image, left, top) => keepBlinkPart(self.blinks.parts[phase][group], image, left, top),
            tpeditBlinks: (shown, times, phases) => Object.assign(self.blinks, { shown, times, phases }),
            tpeditTone: (hertz) => {
                if (self !== run) return;
                page.tones.push({ hertz, at: performance.now() });
                tone(hertz);
            },
            tpeditBell: () => bell(self),
            tpeditCopy: (text) => copied(self, text),
            tpeditSleep: (milliseconds, forInput, modified) => sleep(self, milliseconds, forInput, modified),
            tpeditFile: (name, modified) => showFile(self, name, modified),
            tpeditBottomLine: (text) => showBottomLine(self, text),
            tpeditVirtualScreen: (sizes) => {
                virtualScreen = sizes;
            },
            tpeditBlinking: () => blinking,
            tpeditEnded: (status) => ended(self, status),
        });
    } catch (error) {
        say(`The editor cannot start: ${error.message}.`);
        return;
    }
    if (self !== run) return;
    const FS = module.FS;
    FS.mkdir(Folder);
    if (!pageName) FS.writeFile(`${Folder}/${SampleName}`, FS.readFile(`/sample/${SampleName}`));
    for (const [name, file] of opened) FS.writeFile(`${Folder}/${name}`, file.bytes);
    for (const name of FS.readdir(Folder)) {
        if (name !== '.' && name !== '..') self.written.set(name, writtenAt(FS, name));
    }
    FS.chdir(Folder);
    self.module = module;
    if (!pageName) say(`The sample page. Open a .NFO file, or make a New one. ${saveHint(self)}`);
    if (document.activeElement !== typing) canvas.focus();
    module.callMain([pageName || SampleName]);
}

function writtenAt(FS, name) {
    return FS.stat(`${Folder}/${name}`).mtime.getTime();
}

// A save shows as a file in the folder written since the last look, at the next idle point.
function checkSaves(self) {
    if (!self.module || self !== run) return;
    for (const [name, before] of self.written) {
        const now = writtenAt(self.module.FS, name);
        if (now === before) continue;
        self.written.set(name, now);
        if (self.restored) {
            self.restored = false;
            showTitle(self);
        }
        saved(name, self.module.FS.readFile(`${Folder}/${name}`));
    }
}

async function saved(pageName, bytes) {
    const file = opened.get(pageName);
    if (file) file.bytes = bytes;
    const name = file ? file.name : pageName;
    if (file && file.handle) {
        try {
            const writable = await file.handle.createWritable();
            await writable.write(bytes);
            await writable.close();
            say(`Saved into ${name}.`);
            return;
        } catch (error) {
            say(`Could not write ${name} (${error.message}); it is offered for download instead.`);
        }
    }
    download(name, bytes, 'application/octet-stream');
    say(`Saved: ${name} (${bytes.length} bytes) is offered for download; the browser keeps it in its downloads.`);
}

function download(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// Files coming in.

// The name DOS finds the file by: the file's own where the editor can take it (39 characters
// of printable ASCII, no separator), else a short one of the page's.
function pageNameFor(name) {
    for (const pageName of opened.keys()) {
        if (opened.get(pageName).name === name) return pageName;
    }
    if (/^[!-~][ -~]{0,38}$/.test(name) && !/[\\/]/.test(name)) {
        for (const pageName of opened.keys()) {
            if (pageName.toUpperCase() === name.toUpperCase()) opened.delete(pageName);
        }
        return name;
    }
    let n = 1;
    while (opened.has(`PAGE${n}.NFO`)) ++n;
    return `PAGE${n}.NFO`;
}

function unsavedGoes() {
    return !run || !(run.modified || run.restored) || confirm('The page has unsaved changes. Leave them?');
}

async function openFiles(entries) {
    if (entries.length === 0 || !unsavedGoes()) return;
    let first = null;
    for (const { file, handle } of entries) {
        const pageName = pageNameFor(file.name);
        opened.set(pageName, { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), handle });
        if (first === null) first = pageName;
    }
    await start(first);
}

async function writableHandle(handle) {
    try {
        return (await handle.requestPermission({ mode: 'readwrite' })) === 'granted' ? handle : null;
    } catch (error) {
        return null;
    }
}

const fileInput = document.getElementById('file');

async function pickFiles() {
    if (!window.showOpenFilePicker) {
        fileInput.click();
        return;
    }
    let handles;
    try {
        handles = await showOpenFilePicker({
            multiple: true,
            types: [{ description: 'Title pages (.NFO)', accept: { 'application/octet-stream': ['.nfo'] } }],
        });
    } catch (error) {
        if (error.name !== 'AbortError') fileInput.click();
        return;
    }
    const entries = [];
    for (const handle of handles) entries.push({ file: await handle.getFile(), handle: await writableHandle(handle) });
    await openFiles(entries);
}

fileInput.addEventListener('change', async () => {
    const files = Array.from(fileInput.files);
    fileInput.value = '';
    await openFiles(files.map((file) => ({ file, handle: null })));
});

addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
});
addEventListener('dragleave', () => document.body.classList.remove('dropping'));
addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const items = Array.from(event.dataTransfer.items).filter((item) => item.kind === 'file');
    // Handles must be asked for before the first await, while the drop's data is readable.
    const pending = items.map((item) => (item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null));
    const files = items.map((item) => item.getAsFile());
    const entries = [];
    for (let i = 0; i < items.length; ++i) {
        const handle = pending[i] ? await pending[i].catch(() => null) : null;
        entries.push({ file: files[i], handle: handle && handle.kind === 'file' ? await writableHandle(handle) : null });
    }
    await openFiles(entries);
});

addEventListener('beforeunload', (event) => {
    if (run && (run.modified || run.restored)) {
        event.preventDefault();
        event.returnValue = '';
    }
});

// The keyboard: keys by their place, each with the character the system's layout makes of it;
// the editor needs F-keys and Ctrl combinations the browser would otherwise take.

let locks = 0; // as the last key reported them

function locksOf(event) {
    return (event.getModifierState('NumLock') ? 0x20 : 0) | (event.getModifierState('CapsLock') ? 0x40 : 0) | (event.getModifierState('ScrollLock') ? 0x10 : 0);
}

// The character the layout typed with the key: one code point, not under Ctrl or Alt (AltGr
// types), and never from the keypad, whose keys stay the PC's.
function layoutCharacter(event) {
    if (event.code.startsWith('Numpad')) return 0;
    if ((event.ctrlKey || event.altKey) && !event.getModifierState('AltGraph')) return 0;
    const point = event.key.codePointAt(0);
    return point !== undefined && String.fromCodePoint(point) === event.key ? point : 0;
}

function forEditor(event) {
    return run && !run.ended && event.target instanceof Element && (event.target === canvas || event.target === typing || event.target === document.body);
}

// Keys the page leaves to the browser: those the PC keyboard lacks, the paste and the way out.
function forBrowser(event) {
    return (
        event.code === 'F11' ||
        event.code === 'F12' ||
        (event.code === 'Tab' && event.shiftKey) ||
        (event.code === 'KeyV' && event.ctrlKey && event.shiftKey) ||
        event.key === 'Dead' ||
        event.key === 'Process' ||
        event.key === 'Unidentified'
    );
}

addEventListener('keydown', (event) => {
    if (!forEditor(event)) return;
    if (forBrowser(event)) {
        if (event.code === 'Tab') push({ kind: 5, fields: [] });
        return;
    }
    event.preventDefault();
    startAudio();
    if (!event.repeat) keyAt = event.timeStamp;
    locks = locksOf(event);
    // An on-screen keyboard names the keys it has, with no place.
    const code = event.code || event.key;
    push({ kind: 1, fields: [event.repeat ? 1 : 0, locks, layoutCharacter(event)], code });
});
addEventListener('keyup', (event) => {
    if (!forEditor(event) || forBrowser(event)) return;
    event.preventDefault();
    push({ kind: 2, fields: [], code: event.code || event.key });
});
addEventListener('blur', () => push({ kind: 5, fields: [] }));

// A button of the page acts when a pointer that went down on it comes up on it, or from the
// keyboard (Enter, Space): a tap that follows a finger's drag brings no click in Chromium.
function onPress(button, action) {
    let down = null;
    button.addEventListener('pointerdown', (event) => {
        down = event.pointerId;
    });
    button.addEventListener('pointerup', (event) => {
        if (event.pointerId !== down) return;
        down = null;
        if (button.contains(document.elementFromPoint(event.clientX, event.clientY))) action();
    });
    button.addEventListener('pointercancel', () => {
        down = null;
    });
    button.addEventListener('click', (event) => {
        if (event.detail === 0) action();
    });
}

// A key pressed and let go, from the page's own buttons; `held` are modifier keys around it.
function pressKey(code, held = []) {
    startAudio();
    for (const modifier of held) push({ kind: 1, fields: [0, locks, 0], code: modifier });
    push({ kind: 1, fields: [0, locks, 0], code });
    push({ kind: 2, fields: [], code });
    for (const modifier of [...held].reverse()) push({ kind: 2, fields: [], code: modifier });
}

function codePoints(text) {
    return Array.from(text, (character) => character.codePointAt(0));
}

// Text from an input method or an on-screen keyboard, typed as keys are.
function typeText(text) {
    if (text) push({ kind: 6, text: codePoints(text) });
}

// The clipboard's text, typed into the page as one paste (one step for undo).
function pasteText(text) {
    if (text) push({ kind: 7, text: codePoints(text) });
}

addEventListener('paste', (event) => {
    if (!forEditor(event)) return;
    event.preventDefault();
    pasteText(event.clipboardData.getData('text/plain'));
});

async function pasteClipboard() {
    try {
        pasteText(await navigator.clipboard.readText());
    } catch (error) {
        say(`The browser gave no text from the clipboard (${error.message}); Ctrl+Shift+V pastes too.`);
    }
}

function copied(self, text) {
    if (self !== run) return;
    if (!navigator.clipboard) return;
    navigator.clipboard.writeText(text).catch((error) => say(`The block is kept for Ctrl+P, but the clipboard refused it (${error.message}).`));
}

// The mouse: where the pointer is on the mouse driver's virtual screen, whose size the editor
// tells when it starts; the editor makes the motion from the places.

let last = null;
let buttons = 0;

function pointAt(clientX, clientY) {
    if (!virtualScreen) return;
    const { width, height } = virtualScreen;
    const rect = canvas.getBoundingClientRect();
    const x = Math.min(width - 1, Math.max(0, Math.floor(((clientX - rect.left) * width) / rect.width)));
    const y = Math.min(height - 1, Math.max(0, Math.floor(((clientY - rect.top) * height) / rect.height)));
    if (!last || x !== last.x || y !== last.y) push({ kind: 3, fields: [x, y] });
    last = { x, y };
}

function setButtons(down) {
    if (down === buttons) return;
    buttons = down;
    push({ kind: 4, fields: [buttons] });
}

function mouse(event) {
    pointAt(event.clientX, event.clientY);
    setButtons(event.buttons & 7);
}

canvas.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'touch') touchMove(event);
    else mouse(event);
});
canvas.addEventListener('pointerdown', (event) => {
    if (document.activeElement !== typing) canvas.focus();
    canvas.setPointerCapture(event.pointerId);
    startAudio();
    if (event.pointerType === 'touch') touchDown(event);
    else mouse(event);
    event.preventDefault();
});
canvas.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'touch') touchUp(event);
    else mouse(event);
});
canvas.addEventListener('pointercancel', (event) => {
    if (event.pointerType === 'touch') touchCancel(event);
});
canvas.addEventListener('contextmenu', (event) => event.preventDefault());

// The speaker: a square wave; browsers let sound start only after a gesture. The audio runs
// only while a tone sounds, so that a silent page costs nothing.

let audio = null;
let toneHertz = 0;

function startAudio() {
    if (audio || !window.AudioContext) return;
    const audioContext = new AudioContext();
    const oscillator = audioContext.createOscillator();
    const gain = audioContext.createGain();
    oscillator.type = 'square';
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(audioContext.destination);
    oscillator.start();
    audio = { context: audioContext, oscillator };
    tone(toneHertz);
}

function tone(hertz) {
    toneHertz = hertz;
    if (!audio) return;
    if (hertz > 0) {
        audio.oscillator.frequency.setValueAtTime(hertz, audio.context.currentTime);
        audio.context.resume();
    } else {
        audio.context.suspend();
    }
}

// The editor's refusal tone for a tick, unless the speaker is sounding already.
const BellHertz = Math.round(1193182 / 300);
function bell(self) {
    if (self !== run) return;
    page.bells += 1;
    if (toneHertz !== 0) return;
    tone(BellHertz);
    setTimeout(() => {
        if (toneHertz === BellHertz) tone(0);
    }, 55);
}

reducedMotion.addEventListener('change', () => setBlinking(!reducedMotion.matches));

function setBlinking(on) {
    blinking = on;
    blinkButton.setAttribute('aria-pressed', String(on));
    push({ kind: 8, fields: [on ? 1 : 0] });
}

// The page as the editor holds it, and the page in the formats tpedit exports, asked of the
// editor between two of its waits (exports.cpp).

const PageBytes = 1224;

function pageBytes(self) {
    const at = self.module._webPage();
    return self.module.HEAPU8.slice(at, at + PageBytes);
}

// The page's bytes in the format an extension names (null for none).
function pageExport(format) {
    if (!run || !run.module || run.ended) {
        say('There is no page to export: the editor has ended.');
        return null;
    }
    const module = run.module;
    const today = new Date();
    const date = today.getFullYear() * 10000 + (today.getMonth() + 1) * 100 + today.getDate();
    const word = module._malloc(8);
    const size = module._malloc(4);
    module.stringToUTF8(format, word, 8);
    const at = module._webExport(word, date, size);
    const count = module.HEAP32[size >> 2];
    module._free(word);
    module._free(size);
    return count >= 0 ? module.HEAPU8.slice(at, at + count) : null;
}
