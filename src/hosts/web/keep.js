// Nothing lost on a reload, a closed tab or a crash: while the page has unsaved changes, the page
// as the editor holds it and every file brought in are kept in the browser's IndexedDB, one
// record a tab; a tab that finds a record no open tab holds offers to restore it.

const tabId = `${Date.now()}-${Math.random().toString(36).slice(2)}`;
const restoreDialog = document.getElementById('restoreDialog');
let keptPage = null; // the page as last kept, to write only changes
let keeping = Promise.resolve();
let keepAgain = false;

function openStore() {
    return new Promise((resolve, reject) => {
        const request = indexedDB.open('tpedit', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('work', { keyPath: 'tab' });
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}

let store = null;
function storeRequest(mode, act) {
    store = store || openStore();
    return store.then(
        (db) =>
            new Promise((resolve, reject) => {
                const transaction = db.transaction('work', mode);
                const request = act(transaction.objectStore('work'));
                transaction.oncomplete = () => resolve(request.result);
                transaction.onerror = () => reject(transaction.error);
            }),
    );
}

// At an idle point: the page and the files, when the page differs from what was kept last.
function keepWork(self) {
    if (self !== run || !self.module || self.ended) return;
    const now = self.modified ? pageBytes(self) : null;
    if (now === null && keptPage === null) return;
    if (now !== null && keptPage !== null && now.every((byte, i) => byte === keptPage[i])) return;
    keptPage = now;
    if (keepAgain) return;
    keepAgain = true;
    keeping = keeping.then(() => {
        keepAgain = false;
        return writeKept(self).catch((error) => say(`The browser would not keep the work (${error.message}); save it with F8.`));
    });
}

function writeKept(self) {
    if (keptPage === null) return storeRequest('readwrite', (work) => work.delete(tabId));
    const file = self.pageName ? opened.get(self.pageName) : { name: SampleName, bytes: self.module.FS.readFile(`${Folder}/${SampleName}`) };
    return storeRequest('readwrite', (work) =>
        work.put({
            tab: tabId,
            at: Date.now(),
            pageName: self.pageName || SampleName,
            name: self.fileName || file.name,
            page: keptPage,
            files: self.pageName ? Array.from(opened, ([pageName, { name, bytes, handle }]) => ({ pageName, name, bytes, handle })) : [{ pageName: SampleName, name: SampleName, bytes: file.bytes, handle: null }],
        }),
    );
}

// The editor ended: whatever it left unsaved was given up at its save question.
function endKeeping() {
    keptPage = null;
    keeping = keeping.then(() => storeRequest('readwrite', (work) => work.delete(tabId))).catch(() => {});
}

// A record of a tab that is gone: no lock of that tab is held.
async function orphanedRecord() {
    const records = await storeRequest('readonly', (work) => work.getAll());
    const held = navigator.locks ? new Set((await navigator.locks.query()).held.map((lock) => lock.name)) : new Set();
    const orphans = records.filter((record) => !held.has(`tpedit-${record.tab}`));
    orphans.sort((a, b) => b.at - a.at);
    return orphans[0] || null;
}

// The files as they were, and the page kept as a change the editor makes to its file's: it
// resolves once that is kept again under this tab (false: the editor could not take it).
function restore(record) {
    opened.clear();
    for (const { pageName, name, bytes, handle } of record.files) opened.set(pageName, { name, bytes, handle });
    return new Promise((resolve) => {
        const done = (taken) => (taken ? page.idle().then(() => keeping).then(() => resolve(true)) : resolve(false));
        start(record.pageName, { page: record.page, done });
    });
}

async function offerRestore() {
    let record = null;
    try {
        record = await orphanedRecord();
    } catch (error) {
        // No storage (a private window may have none): nothing was kept to offer.
    }
    page.restoreLooked = true;
    if (!record) return;
    const when = new Date(record.at).toLocaleString();
    document.getElementById('restoreText').textContent = `${record.name}, with changes not saved, as it was at ${when}.`;
    restoreDialog.showModal();
    // A restored record goes only once this tab keeps the work, so that a reload or a crash
    // meanwhile still finds it.
    const forget = () => storeRequest('readwrite', (work) => work.delete(record.tab)).catch(() => {});
    restoreDialog.addEventListener(
        'close',
        () => {
            if (restoreDialog.returnValue !== 'restore') forget();
            else restore(record).then((taken) => taken && forget());
        },
        { once: true },
    );
}

// This tab's lock lasts as long as the tab: the page that finds a record without one knows its
// tab is gone.
if (navigator.locks) navigator.locks.request(`tpedit-${tabId}`, () => new Promise(() => {}));

start(null).then(offerRestore);
