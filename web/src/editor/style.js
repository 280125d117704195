// The editor's look: a toolbar over the track, the palette on the left and the panel on the right on
// a wide screen; on a phone the palette is a strip under the track and the panel a sheet above it.
export const CSS = `
body.editing #game { display: none; }
body.editing.playing #game { display: block; z-index: 20; }
body.editing.playing #editor { filter: brightness(.35); pointer-events: none; }
#editor { position: fixed; inset: 0; display: grid; grid-template: "bar bar bar" auto "palette track panel" 1fr / 200px 1fr 300px;
          background: #1d2733; color: #eef2f5; font-size: 14px; }
#editor button, #editor select, #editor input { font: inherit; }
#editor .bar { grid-area: bar; display: flex; flex-wrap: wrap; align-items: center; gap: 6px; padding: 6px 8px;
               background: #141c25; border-bottom: 1px solid #2c3947; }
#editor .bar button, #editor .panel button, #editor .sheet button { min-height: 36px; padding: 0 12px; border-radius: 8px;
               border: 1px solid #3c4b5c; background: #26323f; color: #fff; cursor: pointer; white-space: nowrap; }
#editor button:disabled { opacity: .4; cursor: default; }
#editor button.primary { background: linear-gradient(#44c767, #2a9d4a); border-color: #2a9d4a; font-weight: 700; }
#editor .bar .name { font-weight: 700; max-width: 160px; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
#editor .bar label { display: flex; align-items: center; gap: 4px; white-space: nowrap; }
#editor .bar .spacer { flex: 1; }
#editor .track .status { position: absolute; left: 26px; top: 6px; z-index: 1; display: flex; flex-wrap: wrap; gap: 4px 12px; max-width: calc(100% - 40px);
               padding: 4px 10px; border-radius: 8px; background: rgba(20,30,40,.78); pointer-events: none; }
#editor .scores { display: flex; gap: 10px; font-size: 13px; color: #cfe3f5; white-space: nowrap; }
#editor .scores b { color: #ffe45c; }
#editor .health { font-size: 13px; max-width: 100%; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
#editor .health.bad { color: #ff9b8f; }
#editor .palette { grid-area: palette; overflow-y: auto; padding: 6px; background: #18212b; border-right: 1px solid #2c3947; }
#editor .palette h3 { margin: 8px 4px 4px; font-size: 11px; text-transform: uppercase; letter-spacing: .06em; color: #8ea3b8; }
#editor .palette .items { display: flex; flex-direction: column; gap: 4px; }
#editor .palette .item { display: flex; align-items: center; gap: 8px; min-height: 36px; padding: 4px 8px; border-radius: 8px;
               border: 1px solid #2f3d4c; background: #222e3b; color: #fff; cursor: grab; text-align: left; touch-action: pan-y; }
#editor .palette .swatch { width: 16px; height: 16px; border-radius: 4px; flex: none; border: 1px solid rgba(0,0,0,.5); }
#editor .track { grid-area: track; position: relative; min-height: 0; overflow: hidden; }
#editor .track canvas { position: absolute; inset: 0; width: 100%; height: 100%; touch-action: none; display: block; }
#editor .zoom { position: absolute; right: 10px; bottom: 10px; display: flex; flex-direction: column; gap: 6px; }
#editor .zoom button { width: 44px; height: 44px; border-radius: 50%; border: 1px solid #fff; background: rgba(20,30,40,.75);
               color: #fff; font-size: 22px; cursor: pointer; }
#editor .panel { grid-area: panel; overflow-y: auto; padding: 10px 12px; background: #18212b; border-left: 1px solid #2c3947; }
#editor .panel:not(.shown)::before { content: "Select an object on the track to edit it, or drag one in from the palette."; color: #8ea3b8; }
#editor .panel .head { display: flex; align-items: center; justify-content: space-between; }
#editor .panel h2 { margin: 0; font-size: 17px; }
#editor .panel h3 { margin: 12px 0 4px; font-size: 12px; text-transform: uppercase; color: #8ea3b8; }
#editor .panel .close { min-height: 32px; width: 36px; padding: 0; font-size: 20px; }
#editor .panel .template { color: #8ea3b8; font-size: 12px; margin: 2px 0 8px; }
#editor .field { display: grid; grid-template-columns: 1fr 110px; align-items: center; gap: 2px 8px; margin: 5px 0; }
#editor .field .name { overflow: hidden; text-overflow: ellipsis; }
#editor .field input[type=number], #editor .field select { width: 100%; box-sizing: border-box; min-height: 34px; padding: 2px 6px;
               border-radius: 6px; border: 1px solid #3c4b5c; background: #0f161d; color: #fff; }
#editor .field input[type=checkbox] { width: 22px; height: 22px; justify-self: start; }
#editor .field small { grid-column: 2; color: #8ea3b8; font-size: 11px; }
#editor .fault { display: none; margin: 6px 0; padding: 8px 10px; border-radius: 8px; background: #5a1f1f; color: #ffd7d0;
               white-space: pre-wrap; font-size: 13px; }
#editor .fault.shown { display: block; }
#editor .panel .row { display: flex; gap: 8px; margin-top: 14px; }
#editor .panel button.danger { border-color: #a33; background: #5a1f1f; }
#editor .note { position: absolute; left: 50%; transform: translateX(-50%); top: 56px; max-width: min(92vw, 560px); z-index: 30;
               padding: 10px 14px; border-radius: 10px; background: rgba(30,20,10,.92); color: #ffe2a8; display: none; white-space: pre-wrap; }
#editor .note.shown { display: block; }
#editor .sheet { position: absolute; inset: 0; z-index: 25; display: none; align-items: center; justify-content: center; background: rgba(0,0,0,.55); }
#editor .sheet.shown { display: flex; }
#editor .sheet .box { width: min(92vw, 420px); max-height: 80vh; overflow-y: auto; padding: 14px; border-radius: 14px; background: #1d2733;
               border: 1px solid #3c4b5c; display: flex; flex-direction: column; gap: 6px; }
#editor .sheet h2 { margin: 0 0 6px; font-size: 17px; }
#editor .sheet .levels { display: grid; grid-template-columns: repeat(auto-fill, minmax(110px, 1fr)); gap: 6px; }
#editor .drop { outline: 3px dashed #ffe45c; outline-offset: -6px; }
.playtest-back { position: absolute; left: 10px; top: 64px; z-index: 1400; min-height: 40px; padding: 0 14px; border-radius: 20px;
               border: 2px solid #fff; background: rgba(20,30,40,.8); color: #fff; font: inherit; font-weight: 800; cursor: pointer; }
.playtest-end { position: absolute; left: 8%; right: 8%; top: 38%; z-index: 1400; padding: 16px; border-radius: 16px;
               background: rgba(20,30,40,.92); color: #fff; text-align: center; font-weight: 800; font-size: 18px; display: none; }
.playtest-end.shown { display: block; }
.playtest-end .row { display: flex; gap: 10px; justify-content: center; margin-top: 12px; }
.playtest-end button { min-height: 44px; padding: 0 16px; border-radius: 22px; border: 2px solid #fff; background: #26323f; color: #fff;
               font: inherit; font-size: 16px; cursor: pointer; }
@media (max-width: 760px) {
  #editor { grid-template: "bar" auto "track" 1fr "palette" auto / 100%; }
  #editor .bar { flex-wrap: nowrap; overflow-x: auto; }
  #editor .bar > * { flex: none; }
  #editor .bar .spacer, #editor .bar .wide-only { display: none; }
  #editor .palette { display: flex; gap: 10px; overflow-x: auto; overflow-y: hidden; border-right: 0; border-top: 1px solid #2c3947; padding: 4px 6px; }
  #editor .palette .group { flex: none; }
  #editor .palette h3 { margin: 2px 2px 3px; }
  #editor .palette .items { flex-direction: row; }
  #editor .palette .item { flex-direction: column; gap: 2px; min-height: 52px; min-width: 64px; padding: 4px 6px; font-size: 11px;
               touch-action: pan-x; justify-content: center; text-align: center; }
  #editor .panel { position: absolute; left: 0; right: 0; bottom: var(--palette-height, 90px); max-height: 46%; z-index: 15;
               border-left: 0; border-top: 1px solid #3c4b5c; border-radius: 14px 14px 0 0; display: none; }
  #editor .panel.shown { display: block; }
}
`;
