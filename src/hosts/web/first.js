// What the page does before its program has run, right after the screen's markup: whether the
// row of PC keys shows, where the picture goes, and the picture itself: the editor's start-up
// screen on the sample page, drawn when the page was built (firstframe.cpp), which the editor's
// own first frame then draws again. Keys typed meanwhile wait for the editor (page.js).
'use strict';

// The row of PC keys shows on a touch screen (touch.js then follows the visitor's choice).
const tpeditTouchScreen = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
document.body.classList.toggle('keys', tpeditTouchScreen);

// The picture fills the room at a whole number of device pixels a dot, so that it stays sharp
// at any display scaling (125 % gives 1.25 device pixels a CSS pixel); where not even one CSS
// pixel a dot fits (a phone), it is scaled down smoothly to fit. It sits on whole device pixels,
// placed from the viewport's corner so that no fraction of a parent's place moves it, at a
// place the browser's 1/64 CSS pixel holds exactly (at 125 %, every fifth device pixel), or it
// would draw the picture's edge half a device pixel off.
function tpeditFit(canvas, room) {
    const ratio = devicePixelRatio;
    let scale = Math.min(room.width / canvas.width, room.height / canvas.height); // CSS pixels a dot
    const whole = scale >= 1 && Math.floor(scale * ratio) >= 1;
    if (whole) scale = Math.floor(Math.min((room.width * ratio) / canvas.width, (room.height * ratio) / canvas.height)) / ratio;
    const width = Math.floor(canvas.width * scale * ratio); // device pixels
    const height = Math.floor(canvas.height * scale * ratio);
    const left = tpeditExactPlace(room.left * ratio + (room.width * ratio - width) / 2, ratio);
    const top = tpeditExactPlace(room.top * ratio + (room.height * ratio - height) / 2, ratio);
    canvas.classList.toggle('smooth', !whole);
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    canvas.style.left = `${left / ratio}px`;
    canvas.style.top = `${top / ratio}px`;
}

function tpeditExactPlace(devicePixels, ratio) {
    const near = Math.round(devicePixels);
    for (let off = 0; off < 32; ++off) {
        for (const place of [near - off, near + off]) {
            const units = (place / ratio) * 64;
            if (Math.abs(units - Math.round(units)) < 1e-6) return place;
        }
    }
    return near;
}

// The first picture, and when it was drawn.
const tpeditFirst = (() => {
    const canvas = document.getElementById('screen');
    canvas.width = tpeditFirstFrame.width;
    canvas.height = tpeditFirstFrame.height;
    const context = canvas.getContext('2d', { desynchronized: true });
    const image = context.createImageData(canvas.width, canvas.height);
    const pixels = new Uint32Array(image.data.buffer); // R, G, B, A bytes: little-endian ABGR words
    const colours = tpeditFirstFrame.palette.map((argb) => (argb & 0xff00ff00) | ((argb & 0xff) << 16) | ((argb >> 16) & 0xff));
    const runs = atob(tpeditFirstFrame.runs);
    for (let i = 0, at = 0; i < runs.length; ) {
        const run = runs.charCodeAt(i++);
        let length = (run >> 4) + 1;
        if (length === 16) {
            const more = runs.charCodeAt(i++);
            if (more === 255) {
                pixels.copyWithin(at, at - canvas.width, at);
                at += canvas.width;
                continue;
            }
            length += more;
        }
        pixels.fill(colours[run & 15], at, at + length);
        at += length;
    }
    context.putImageData(image, 0, 0);
    const at = performance.now();
    tpeditFit(canvas, document.getElementById('stage').getBoundingClientRect());
    return { image, at };
})();
