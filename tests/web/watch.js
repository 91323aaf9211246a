// Injected by the tests before the page's own scripts: it watches what the
// page shows and plays, without any help from the page.
// - window.__frames: one entry per picture put on the canvas: its time,
//   the colours (0xRRGGBB) at the middles of the four fields, at a point
//   of the brown field below "ACHTUNG" (b) and at the board's centre (c).
// - window.__inputs: the type and time of every press and release.
// - window.__sounds: one entry per sound started through Web Audio: its
//   time, its length in frames and its sample rate; window.__audio: the
//   page's AudioContext.
(function () {
  'use strict';
  const middles = [[125, 135], [245, 135], [125, 265], [245, 265]];
  window.__frames = [];
  window.__inputs = [];
  for (const type of ['pointerdown', 'pointerup', 'keydown'])
    window.addEventListener(type, () => window.__inputs.push({ type: type, t: performance.now() }), true);
  window.__sounds = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (img) {
    const r = put.apply(this, arguments);
    if (img.width === 500) {
      const d = img.data;
      window.__frames.push({
        t: performance.now(),
        m: middles.map(([x, y]) => { const i = (y * img.width + x) * 4; return d[i] << 16 | d[i + 1] << 8 | d[i + 2]; }),
        b: (() => { const i = (232 * img.width + 186) * 4; return d[i] << 16 | d[i + 1] << 8 | d[i + 2]; })(),
        c: (() => { const i = (203 * img.width + 186) * 4; return d[i] << 16 | d[i + 1] << 8 | d[i + 2]; })(),
      });
    }
    return r;
  };
  const Original = window.AudioContext;
  if (Original) {
    window.AudioContext = class extends Original {
      constructor(options) {
        super(options);
        window.__audio = this;
      }
      createBufferSource() {
        const src = super.createBufferSource();
        const start = src.start;
        src.start = function () {
          window.__sounds.push({ t: performance.now(), frames: src.buffer.length, rate: src.buffer.sampleRate });
          return start.apply(src, arguments);
        };
        return src;
      }
    };
  }
})();
