// Builds the page: bundles the scripts with three.js and the game's module into dist/app.js next to
// index.html and ravelio.wasm; with --single-file, also one HTML file with everything inlined (the
// WebAssembly gzipped, in base64) that plays from file://.
// usage: node build.mjs <module dir with ravelio.js and ravelio.wasm> <out dir> [--single-file]
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const [moduleDir, outDir] = process.argv.slice(2).filter((a) => !a.startsWith('--')).map((p) => resolve(p));
const single = process.argv.includes('--single-file');
if (!moduleDir || !outDir) {
  console.error('usage: node build.mjs <module dir> <out dir> [--single-file]');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

const result = await build({
  entryPoints: [join(here, 'src/main.js')],
  bundle: true, minify: true, format: 'esm', target: 'es2020', write: false, legalComments: 'none',
  alias: { 'ravelio-module': join(moduleDir, 'ravelio.js') },
  logLevel: 'warning',
});
const app = result.outputFiles[0].text;
// The page's first steps (src/boot.js), inlined: they run as soon as the HTML is read.
const early = await build({
  entryPoints: [join(here, 'src/boot.js')],
  bundle: true, minify: true, format: 'iife', target: 'es2020', write: false, legalComments: 'none', logLevel: 'warning',
});
const boot = `<script>${early.outputFiles[0].text.trim().replace(/<\/script/gi, '<\\/script')}</script>`;
const html = readFileSync(join(here, 'index.html'), 'utf8');
writeFileSync(join(outDir, 'app.js'), app);
// The module's download starts with the page's, not once the script runs.
writeFileSync(join(outDir, 'index.html'), html.replace('<!--APP-->', () =>
  `<link rel="preload" href="ravelio.wasm" as="fetch" type="application/wasm" crossorigin>\n${boot}\n<script type="module" src="app.js"></script>`));
copyFileSync(join(moduleDir, 'ravelio.wasm'), join(outDir, 'ravelio.wasm'));

if (single) {
  const wasm = gzipSync(readFileSync(join(moduleDir, 'ravelio.wasm')), { level: 9 }).toString('base64');
  // Inline scripts end at the first "</script": keep the bundle from containing one.
  const inline = app.replace(/<\/script/gi, '<\\/script');
  const page = html.replace('<!--APP-->', () =>
    `<script>window.RAVELIO_WASM_GZ="${wasm}";</script>\n${boot}\n<script type="module">${inline}</script>`);
  writeFileSync(join(outDir, 'ravelio.html'), page);
  console.log(`one-file export: ${join(outDir, 'ravelio.html')} (${(Buffer.byteLength(page) / 1024).toFixed(0)} KB)`);
}
