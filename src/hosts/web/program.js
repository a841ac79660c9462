// The editor's program comes as a gzip of its WebAssembly in a data: URL, which the browser
// unpacks and compiles as it streams in, while the rest of the page loads; null where the
// browser has no WebAssembly or cannot unpack.
function tpeditCompile(url) {
    if (!window.WebAssembly || !window.DecompressionStream) return null;
    return fetch(url).then((packed) => {
        const unpacked = packed.body.pipeThrough(new DecompressionStream('gzip'));
        return WebAssembly.compileStreaming(new Response(unpacked, { headers: { 'Content-Type': 'application/wasm' } }));
    });
}
