// The toolbar beside the screen: files, export, the clipboard, undo and redo, the page as text,
// blinking, full screen and help. What the editor does is asked of it with its own keys.

const blinkButton = document.getElementById('blink');
const exportButton = document.getElementById('export');
const exportMenu = document.getElementById('menu');
const helpDialog = document.getElementById('helpDialog');
const textDialog = document.getElementById('textDialog');
const newDialog = document.getElementById('newDialog');

function onClick(id, action) {
    onPress(document.getElementById(id), action);
}

// After a toolbar button the keyboard goes back to the screen.
function backToScreen() {
    if (!document.querySelector('dialog[open]')) canvas.focus();
}

onClick('open', pickFiles);
onClick('save', () => {
    pressKey('F8');
    pressKey('KeyY');
    backToScreen();
});
onClick('new', () => {
    document.getElementById('newName').value = 'NEW.NFO';
    newDialog.showModal();
});
onClick('paste', async () => {
    await pasteClipboard();
    backToScreen();
});
onClick('undo', () => {
    pressKey('F9');
    backToScreen();
});
onClick('redo', () => {
    pressKey('F9', ['ShiftLeft']);
    backToScreen();
});
onClick('text', () => {
    const text = pageExport('txt');
    if (!text) return;
    document.getElementById('pageText').textContent = new TextDecoder().decode(text);
    textDialog.showModal();
});
onClick('textCopy', () => navigator.clipboard.writeText(document.getElementById('pageText').textContent));
onClick('textSave', () => exportAs('txt'));
onClick('full', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch((error) => say(`No full screen: ${error.message}.`));
});
onClick('help', showHelp);
onPress(blinkButton, () => {
    setBlinking(!blinking);
    backToScreen();
});
blinkButton.setAttribute('aria-pressed', String(blinking));

function showHelp() {
    if (!helpDialog.open) helpDialog.showModal();
}

for (const dialog of document.querySelectorAll('dialog')) dialog.addEventListener('close', backToScreen);

// A new page: 1224 bytes of spaces in light grey on black, under the name given.
newDialog.addEventListener('close', () => {
    if (newDialog.returnValue !== 'make' || !unsavedGoes()) return;
    let name = document.getElementById('newName').value.trim();
    if (!name.toUpperCase().includes('.NFO')) name += '.NFO'; // as the editor names the file it opens
    const bytes = new Uint8Array(PageBytes);
    for (let i = 0; i < PageBytes; i += 2) {
        bytes[i] = 0x20;
        bytes[i + 1] = 0x07;
    }
    const pageName = pageNameFor(name);
    opened.set(pageName, { name, bytes, handle: null });
    start(pageName);
});

// Export: the menu of formats, each written by the editor's own writers.

const exportKinds = {
    png: { type: 'image/png' },
    ans: { type: 'text/plain' },
    bin: { type: 'application/octet-stream' },
    xb: { type: 'application/octet-stream' },
    txt: { type: 'text/plain;charset=utf-8' },
};

function showMenu(shown) {
    exportMenu.hidden = !shown;
    exportButton.setAttribute('aria-expanded', String(shown));
    if (!shown) return;
    const box = exportButton.getBoundingClientRect();
    exportMenu.style.left = `${Math.min(box.left, innerWidth - exportMenu.offsetWidth)}px`;
    exportMenu.style.top = `${Math.min(box.bottom, innerHeight - exportMenu.offsetHeight)}px`;
    exportMenu.querySelector('button').focus();
}

onPress(exportButton, () => showMenu(exportMenu.hidden));
for (const item of exportMenu.querySelectorAll('button')) {
    onPress(item, () => {
        showMenu(false);
        exportAs(item.dataset.format);
        backToScreen();
    });
}
exportMenu.addEventListener('keydown', (event) => {
    const items = Array.from(exportMenu.querySelectorAll('button'));
    const at = items.indexOf(document.activeElement);
    if (event.key === 'Escape') {
        showMenu(false);
        exportButton.focus();
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        items[(at + (event.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length].focus();
    } else {
        return;
    }
    event.preventDefault();
});
addEventListener('pointerdown', (event) => {
    if (!exportMenu.hidden && !exportMenu.contains(event.target) && event.target !== exportButton) showMenu(false);
});

function exportName(format) {
    const name = (run && run.fileName) || (run && run.pageName && opened.get(run.pageName).name) || SampleName;
    return `${name.replace(/\.[^.]*$/, '')}.${format}`;
}

function exportAs(format) {
    const bytes = pageExport(format);
    if (!bytes) return;
    const name = exportName(format);
    download(name, bytes, exportKinds[format].type);
    say(`Exported: ${name} (${bytes.length} bytes) is offered for download.`);
}
