// The game module's code, compiled while it downloads, or, in the one-file export, while it
// inflates from the page itself. The one-file export inflates it on a worker: on the page's thread
// the inflating took about 15 ms of the start, while the renderer was being made. A download is
// compiled as it streams in (the page preloads it); a worker's fetch would start later.

// Compiles the module from its address, or from its gzipped base64 text. It refers to nothing
// outside itself: the worker runs it from its source.
async function compile({ packed, url }) {
  const response = packed
    ? await fetch('data:application/octet-stream;base64,' + packed).then((r) => new Response(
      r.body.pipeThrough(new DecompressionStream('gzip')), { headers: { 'content-type': 'application/wasm' } }))
    : await fetch(url, { credentials: 'same-origin' });
  if (!response.ok) throw new Error(`${url} could not be loaded (${response.status} ${response.statusText})`);
  return WebAssembly.compileStreaming(response);
}

const WORKER = `const compile = ${compile};
onmessage = ({ data }) => compile(data).then((module) => postMessage({ module }), (e) => postMessage({ error: String(e?.message ?? e) }));`;

/** The compiled module (a promise of a WebAssembly.Module). */
export function compileModule() {
  // The one-file build inlines the module, gzipped, in base64 (build.mjs).
  const packed = document.getElementById('ravelio-wasm')?.text;
  if (!packed) return compile({ url: new URL('ravelio.wasm', location.href).href });
  let worker, script;
  try {
    script = URL.createObjectURL(new Blob([WORKER], { type: 'text/javascript' }));
    worker = new Worker(script);
  } catch {
    if (script) URL.revokeObjectURL(script);
    return compile({ packed });  // a page that may not make workers inflates on its own thread
  }
  return new Promise((resolve, reject) => {
    const done = () => { worker.terminate(); URL.revokeObjectURL(script); };
    worker.onmessage = ({ data }) => {
      done();
      if (data.module) resolve(data.module);
      else reject(new Error(`the game's module could not be compiled: ${data.error}`));
    };
    // A worker that fails to start leaves the work to this thread.
    worker.onerror = (e) => {
      e.preventDefault();
      done();
      compile({ packed }).then(resolve, reject);
    };
    worker.postMessage({ packed });
  });
}
