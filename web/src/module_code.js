// The game module's code, compiled off the main thread while it downloads (or, in the one-file
// export, while it inflates from the page itself).
export function compileModule() {
  const packed = window.RAVELIO_WASM_GZ;  // the one-file build inlines the module, gzipped, in base64
  const response = packed
    ? fetch('data:application/octet-stream;base64,' + packed).then((r) => new Response(
      r.body.pipeThrough(new DecompressionStream('gzip')), { headers: { 'content-type': 'application/wasm' } }))
    : fetch(new URL('ravelio.wasm', location.href), { credentials: 'same-origin' });
  return WebAssembly.compileStreaming(response);
}
