// The page's first steps, inlined into the HTML and run as soon as the canvas is read, while the
// page's script (three.js and the game's glue) still downloads and compiles: the WebGL context is
// made at the canvas's size and the game's module starts compiling off the main thread. main.js
// takes both from window.RAVELIO_BOOT. The editor makes its own context, at its first play-test.
import { createContext } from './context.js';
import { compileModule } from './module_code.js';

performance.mark('ravelio:early');
const compiled = compileModule();
compiled.catch(() => {});  // main.js reports a failure when it meets it
const game = document.getElementById('game');
const editing = new URLSearchParams(location.search).has('editor');
window.RAVELIO_BOOT = {
  compiled,
  context: editing ? null
    : createContext(document.getElementById('view'), Math.max(game.clientWidth, 1), Math.max(game.clientHeight, 1)),
};
