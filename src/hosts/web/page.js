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
let image = null;
let blinking = !reducedMotion.matches;
let virtualScreen = null; // the mouse driver's, as the editor tells it

// What the page shows, for its tests and benchmarks.
const page = {
    file: null, // the name of the file the editor runs on; null for the sample page
    frames: 0,
    starts: 0, // runs of the editor begun
    phase: null,
    firstFrameAt: null,
    keyToFrame: [], // milliseconds from a key event to the frame painted for it
    tones: [], // what the speaker was told: { hertz (0: silence), at (milliseconds) }
    bells: 0, // characters the PC could not type
    busyMilliseconds: 0, // the editor's time from a wake-up to its next wait, summed
    ended: null,
    restoreLooked: false, // the page has looked for work a tab left unsaved
    kept: () => keeping, // resolves once what is to be kept so far is written
    copied: null, // the text of the block Ctrl+C kept last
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

// The picture fills the room at a whole number of device pixels a dot, so that it stays sharp
// at any display scaling (125 % gives 1.25 device pixels a CSS pixel); where not even one CSS
// pixel a dot fits (a phone), it is scaled down smoothly to fit. It sits on whole device pixels,
// placed from the viewport's corner so that no fraction of a parent's place moves it, at a
// place the browser's 1/64 CSS pixel holds exactly (at 125 %, every fifth device pixel), or it
// would draw the picture's edge half a device pixel off.
function fit() {
    const ratio = devicePixelRatio;
    const room = stage.getBoundingClientRect();
    let scale = Math.min(room.width / canvas.width, room.height / canvas.height); // CSS pixels a dot
    const whole = scale >= 1 && Math.floor(scale * ratio) >= 1;
    if (whole) scale = Math.floor(Math.min((room.width * ratio) / canvas.width, (room.height * ratio) / canvas.height)) / ratio;
    const width = Math.floor(canvas.width * scale * ratio); // device pixels
    const height = Math.floor(canvas.height * scale * ratio);
    const left = exactPlace(room.left * ratio + (room.width * ratio - width) / 2, ratio);
    const top = exactPlace(room.top * ratio + (room.height * ratio - height) / 2, ratio);
    canvas.classList.toggle('smooth', !whole);
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    canvas.style.left = `${left / ratio}px`;
    canvas.style.top = `${top / ratio}px`;
    placeTyping();
}
function exactPlace(devicePixels, ratio) {
    const near = Math.round(devicePixels);
    for (let off = 0; off < 32; ++off) {
        for (const place of [near - off, near + off]) {
            const units = (place / ratio) * 64;
            if (Math.abs(units - Math.round(units)) < 1e-6) return place;
        }
    }
    return near;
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

function paint(self, rgba, width, height, left, top, right, bottom, blinkOn, cursorOn) {
    if (self !== run) return;
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        fit();
    }
    if (!image || image.width !== width || image.height !== height) {
        image = context.createImageData(width, height);
        [left, top, right, bottom] = [0, 0, width - 1, height - 1];
    }
    if (bottom >= top) {
        for (let y = top; y <= bottom; ++y) image.data.set(rgba.subarray((y * width + left) * 4, (y * width + right + 1) * 4), (y * width + left) * 4);
        context.putImageData(image, 0, 0, left, top, right - left + 1, bottom - top + 1);
    }
    page.frames += 1;
    page.phase = { blinkOn, cursorOn };
    if (page.firstFrameAt === null) {
        page.firstFrameAt = performance.now();
        setTimeout(drawFavicon, 0);
    }
    if (keyAt !== null) {
        const since = keyAt;
        keyAt = null;
        requestAnimationFrame(() => page.keyToFrame.push(performance.now() - since));
    }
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
    if (self.events.length > 0 || self !== run) return Promise.resolve();
    return new Promise((resolve) => {
        self.idle = forInput;
        self.wake = () => {
            self.wokeAt = performance.now();
            clearTimeout(self.timer);
            self.wake = null;
            self.idle = false;
            resolve();
        };
        if (milliseconds >= 0) self.timer = setTimeout(self.wake, milliseconds);
        if (forInput) {
            const waiters = idleWaiters;
            idleWaiters = [];
            waiters.forEach((resolveIdle) => resolveIdle());
        }
    });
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
        run.stopped = true;
        clearTimeout(run.timer);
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
        if (!tpeditProgram) throw new Error('this browser runs no WebAssembly, which the editor is compiled to');
        // The program's runtime is set up while the program itself still compiles.
        module = await createTpedit({
            print: () => {},
            printErr: (text) => console.warn(text),
            instantiateWasm: (imports, done) => {
                tpeditProgram.then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled))).catch((error) => say(`The editor cannot start: ${error.message}.`));
                return {};
            },
            tpeditNextEvent: () => self.events.shift(),
            tpeditPaint: (rgba, width, height, left, top, right, bottom, blinkOn, cursorOn) => paint(self, rgba, width, height, left, top, right, bottom, blinkOn, cursorOn),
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
    page.copied = text;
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

// The page's bytes in the format an extension names; null, said on the page, when it cannot be.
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
    if (count >= 0) return module.HEAPU8.slice(at, at + count);
    say(`The ${format} export cannot be made: ${module.UTF8ToString(at)}.`);
    return null;
}
