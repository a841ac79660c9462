// tpedit's page around the editor: the canvas, the keyboard, the mouse, the speaker and the
// files. Each file opened starts the editor afresh on it, with every file opened so far in the
// page's file system, as DOS would find them in its current directory.
'use strict';
(() => {
    const canvas = document.getElementById('screen');
    // A desynchronized canvas goes to the screen without waiting for the page's next frame: in
    // Chromium a blinking cursor then costs about half the CPU.
    const context = canvas.getContext('2d', { desynchronized: true });
    const bar = document.getElementById('bar');
    const statusLine = document.getElementById('status');
    const openButton = document.getElementById('open');
    const fileInput = document.getElementById('file');
    const Folder = '/work';
    const SampleName = 'DEMO.NFO';

    // Name in the page's file system -> { name: as the user's system calls it, bytes, handle }.
    const opened = new Map();
    let run = null;  // the editor running now
    let image = null;

    // What the page shows, for its tests and benchmarks.
    const page = {
        file: null,  // the name of the file the editor runs on; null for the sample page
        frames: 0,
        phase: null,
        firstFrameAt: null,
        keyToFrame: [],  // milliseconds from a key event to the frame painted for it
        tones: [],  // what the speaker was told: { hertz (0: silence), at (milliseconds) }
        busyMilliseconds: 0,  // the editor's time from a wake-up to its next wait, summed
        ended: null,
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

    function fit() {
        const room = Math.min(innerWidth / canvas.width, (innerHeight - bar.offsetHeight) / canvas.height);
        const scale = Math.max(1, Math.floor(room));
        canvas.style.width = canvas.width * scale + 'px';
        canvas.style.height = canvas.height * scale + 'px';
    }
    addEventListener('resize', fit);
    fit();

    // The editor's side of the page (web_host.cpp).

    function paint(self, rgba, width, height, top, bottom, blinkOn, cursorOn) {
        if (self !== run) return;
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
            fit();
        }
        if (!image || image.width !== width || image.height !== height) {
            image = context.createImageData(width, height);
            top = 0;
            bottom = height - 1;
        }
        if (bottom >= top) {
            image.data.set(rgba.subarray(top * width * 4, (bottom + 1) * width * 4), top * width * 4);
            context.putImageData(image, 0, 0, 0, top, width, bottom - top + 1);
        }
        page.frames += 1;
        page.phase = { blinkOn, cursorOn };
        if (page.firstFrameAt === null) page.firstFrameAt = performance.now();
        if (keyAt !== null) {
            const since = keyAt;
            keyAt = null;
            requestAnimationFrame(() => page.keyToFrame.push(performance.now() - since));
        }
    }

    function sleep(self, milliseconds, forInput, modified) {
        if (self.wokeAt !== null) page.busyMilliseconds += performance.now() - self.wokeAt;
        self.wokeAt = null;
        self.modified = modified;
        checkSaves(self);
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

    function ended(self, status) {
        if (self !== run) return;
        self.ended = true;
        self.events.length = 0;
        self.modified = false;
        page.ended = status;
        tone(0);
        say('The editor has ended. Open a file, or reload the page, to start again.');
    }

    function push(event) {
        if (!run || !run.module || run.ended) return;
        run.events.push(event);
        if (run.wake) run.wake();
    }

    async function start(name) {
        if (run) {
            run.stopped = true;
            clearTimeout(run.timer);
        }
        const self = { events: [], wake: null, wokeAt: null, timer: 0, idle: false, modified: false, written: new Map() };
        run = self;
        page.file = name && opened.get(name).name;
        page.ended = null;
        tone(0);
        const module = await createTpedit({
            print: () => {},
            printErr: (text) => console.warn(text),
            tpeditNextEvent: () => self.events.shift(),
            tpeditPaint: (rgba, width, height, top, bottom, blinkOn, cursorOn) =>
                paint(self, rgba, width, height, top, bottom, blinkOn, cursorOn),
            tpeditTone: (hertz) => {
                if (self !== run) return;
                page.tones.push({ hertz, at: performance.now() });
                tone(hertz);
            },
            tpeditSleep: (milliseconds, forInput, modified) => sleep(self, milliseconds, forInput, modified),
            tpeditVirtualScreen: (sizes) => {
                virtualScreen = sizes;
            },
            tpeditEnded: (status) => ended(self, status),
        });
        if (self !== run) return;
        const FS = module.FS;
        FS.mkdir(Folder);
        if (!name) FS.writeFile(`${Folder}/${SampleName}`, FS.readFile(`/sample/${SampleName}`));
        for (const [pageName, file] of opened) FS.writeFile(`${Folder}/${pageName}`, file.bytes);
        for (const pageName of FS.readdir(Folder)) {
            if (pageName !== '.' && pageName !== '..') self.written.set(pageName, writtenAt(FS, pageName));
        }
        FS.chdir(Folder);
        self.module = module;
        const shown = name ? opened.get(name).name : 'the sample page';
        say(`${shown} — F8 saves${name && opened.get(name).handle ? ' into the file' : ' and offers the file'}.`);
        canvas.focus();
        module.callMain([name || SampleName]);
    }

    function writtenAt(FS, pageName) {
        return FS.stat(`${Folder}/${pageName}`).mtime.getTime();
    }

    // A save shows as a file in the folder written since the last look, at the next idle point.
    function checkSaves(self) {
        if (!self.module || self !== run) return;
        for (const [pageName, before] of self.written) {
            const now = writtenAt(self.module.FS, pageName);
            if (now === before) continue;
            self.written.set(pageName, now);
            saved(pageName, self.module.FS.readFile(`${Folder}/${pageName}`));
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
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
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

    async function openFiles(entries) {
        if (entries.length === 0) return;
        if (run && run.modified && !confirm('The page has unsaved changes. Open the file anyway?')) return;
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

    openButton.addEventListener('click', async () => {
        openButton.blur();
        if (!window.showOpenFilePicker) {
            fileInput.click();
            return;
        }
        let handles;
        try {
            handles = await showOpenFilePicker({ multiple: true });
        } catch (error) {
            if (error.name !== 'AbortError') fileInput.click();
            return;
        }
        const entries = [];
        for (const handle of handles) entries.push({ file: await handle.getFile(), handle: await writableHandle(handle) });
        await openFiles(entries);
    });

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
        if (run && run.modified) {
            event.preventDefault();
            event.returnValue = '';
        }
    });

    // The keyboard: keys by their place; the editor needs F-keys and Ctrl combinations the
    // browser would otherwise take.

    function locksOf(event) {
        return (
            (event.getModifierState('NumLock') ? 0x20 : 0) |
            (event.getModifierState('CapsLock') ? 0x40 : 0) |
            (event.getModifierState('ScrollLock') ? 0x10 : 0)
        );
    }

    function forEditor(event) {
        return !(event.target instanceof Element && event.target.closest('#bar'));
    }

    addEventListener('keydown', (event) => {
        if (!forEditor(event)) return;
        event.preventDefault();
        startAudio();
        if (!event.repeat) keyAt = event.timeStamp;
        push({ kind: 1, fields: [event.repeat ? 1 : 0, locksOf(event)], code: event.code });
    });
    addEventListener('keyup', (event) => {
        if (!forEditor(event)) return;
        event.preventDefault();
        push({ kind: 2, fields: [], code: event.code });
    });
    addEventListener('blur', () => push({ kind: 5, fields: [] }));

    // The mouse: where the pointer is on the mouse driver's virtual screen, whose size the editor
    // tells when it starts; the editor makes the motion from the places.

    let virtualScreen = null;
    let last = null;
    let buttons = 0;

    function pointer(event) {
        if (!virtualScreen) return;
        const { width, height } = virtualScreen;
        const rect = canvas.getBoundingClientRect();
        const x = Math.min(width - 1, Math.max(0, Math.floor(((event.clientX - rect.left) * width) / rect.width)));
        const y = Math.min(height - 1, Math.max(0, Math.floor(((event.clientY - rect.top) * height) / rect.height)));
        if (!last || x !== last.x || y !== last.y) push({ kind: 3, fields: [x, y] });
        last = { x, y };
        if ((event.buttons & 7) !== buttons) {
            buttons = event.buttons & 7;
            push({ kind: 4, fields: [buttons] });
        }
    }

    canvas.addEventListener('pointermove', pointer);
    canvas.addEventListener('pointerdown', (event) => {
        canvas.focus();
        canvas.setPointerCapture(event.pointerId);
        startAudio();
        pointer(event);
        event.preventDefault();
    });
    canvas.addEventListener('pointerup', pointer);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());

    // The speaker: a square wave; browsers let sound start only after a gesture. The audio
    // runs only while a tone sounds, so that a silent page costs nothing.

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

    start(null);
})();
