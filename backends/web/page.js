// The page side of the web backend: the canvas and its scale, input, the
// message box, cursors and sound. The backend (WebBackend.cpp) calls into
// Module.qx; input waits in qx.events until the game takes it.
Module.qx = (function () {
  'use strict';
  // The numbers of the C++ side, from the table the build writes from it
  // (tools/pagenumbers): the kinds of InputEvent and its key codes
  // (toolkit/Backend.h), mouse buttons and keys held (toolkit/Types.h).
  const N = QX_NUMBERS;
  const MOVE = N.kind.MouseMove, DOWN = N.kind.MouseDown, UP = N.kind.MouseUp, KEY = N.kind.Key,
    TEXT = N.kind.Text, MINIMIZED = N.kind.Minimized, RESTORED = N.kind.Restored, EXPOSED = N.kind.Exposed,
    ACTIVATE = N.kind.Activate;
  const SHIFT = N.shift.ssShift, ALT = N.shift.ssAlt, CTRL = N.shift.ssCtrl;
  const VK = N.key;
  const PAD_DOWN = N.kind.PadDown, PAD_UP = N.kind.PadUp, PAD_AXIS = N.kind.PadAxis;
  const qx = {
    events: [],
    fields: N.fields,  // the order in which the backend takes an event's fields
    wake: null,      // resolves the wait of the game when input arrives
    modal: false,    // a message box is open: input to the game is dropped
    minimized: false,
    swallow: '',     // the key that closed a box: held, it repeats to no one
    field: null,     // where the game's text field lies (picture pixels), or null
    width: 0, height: 0, scale: 1, left: 0, top: 0,
    canvas: null, ctx: null, image: null, pixels32: null,
    cursors: [], cursor: 0, cursorVisible: true,
    audio: null, waves: {}, playing: null, quiet: 0, quietAt: 0, asleep: false,
    clipboard: '',
    codes: {},       // a number for each place of a key (KeyboardEvent.code) seen
    pads: {},        // the controllers connected, by index: what was last reported of each
    padTimer: 0,     // reads them while one is connected
    padConfirm: null,  // while a box is open: closes it at a press of its button
  };

  function $(id) { return document.getElementById(id); }

  function push(ev, input) {
    if (input && (qx.modal || qx.minimized)) return;
    ev.t = performance.now();
    qx.events.push(ev);
    if (qx.wake) { const w = qx.wake; qx.wake = null; w(); }
  }

  function mods(e) {
    return (e.shiftKey ? SHIFT : 0) | (e.altKey ? ALT : 0) | (e.ctrlKey ? CTRL : 0);
  }

  // The page lays the picture out (Module.fit of index.html, which shows
  // the loading picture the same way): its scale in device pixels per
  // picture pixel and its place in device pixels.
  function fit() {
    if (!qx.canvas || !qx.width) return;
    const f = Module.fit(qx.width, qx.height);
    qx.scale = f.scale;
    qx.left = f.left;
    qx.top = f.top;
    placeInput();
    showCursor();
    const layer = $('controls'), st = $('screen').style;
    if (layer) {
      for (const k of ['left', 'top', 'width', 'height']) layer.style[k] = st[k];
    }
  }

  // A point of the page in picture pixels: the device pixel under it, then
  // the picture pixel shown there. A point that lies on a device pixel's
  // edge is reported a hair short of it in floating point; the thousandth
  // of a device pixel keeps it in the pixel it starts.
  function at(e) {
    const dpr = window.devicePixelRatio || 1;
    return {
      x: Math.floor((e.clientX * dpr - qx.left + 1e-3) / qx.scale),
      y: Math.floor((e.clientY * dpr - qx.top + 1e-3) / qx.scale),
    };
  }

  // --- The text input. The game's name field is drawn on the canvas; a
  // real text input, invisible, lies over it and holds the focus while the
  // field takes text, so that a touch screen's keyboard and an input
  // method have somewhere to type. What they type goes to the game as
  // typed text, by the field's own key rules; keys typed on a keyboard go
  // the way of every key (the document's listener below).
  function placeInput() {
    const input = $('text-input');
    if (!input) return;
    const f = qx.field;
    input.hidden = !f;
    if (!f) return;
    const dpr = window.devicePixelRatio || 1;
    input.style.left = ((qx.left + f.x * qx.scale) / dpr) + 'px';
    input.style.top = ((qx.top + f.y * qx.scale) / dpr) + 'px';
    input.style.width = (f.w * qx.scale / dpr) + 'px';
    input.style.height = (f.h * qx.scale / dpr) + 'px';
  }
  function focusInput(again) {
    const input = $('text-input');
    if (!input || !qx.field || qx.modal || qx.minimized) return;
    // A field that holds the focus already shows no keyboard for a tap:
    // focused anew it does.
    if (again && document.activeElement === input) input.blur();
    if (document.activeElement !== input) input.focus({ preventScroll: true });
  }
  function onField(p) {
    const f = qx.field;
    return f && p.x >= f.x && p.x < f.x + f.w && p.y >= f.y && p.y < f.y + f.h;
  }
  qx.textField = function (x, y, w, h) {
    qx.field = w > 0 && h > 0 ? { x: x, y: y, w: w, h: h } : null;
    placeInput();
    const input = $('text-input');
    if (qx.field) focusInput(false);
    else if (input && document.activeElement === input) {
      commitComposition();
      input.blur();
    }
  };
  // Text an input method is composing goes to the game as it grows, its
  // whole text each time (the game puts it in place of the last), so the
  // field shows it as typed letters show; finished text goes as typed text.
  // The input holds only what is not finished yet.
  let composed = null;   // the composed text the game holds, or null
  let dropped = false;   // the page ended the composition: what the browser makes of it is done
  // A press or Enter during a composition takes the field as it stands:
  // the composition ends there, and nothing of it comes again later.
  function commitComposition() {
    if (composed === null) return;
    composed = null;
    dropped = true;
    const input = $('text-input');
    input.value = '';
    // Losing the focus ends the input method's composition; the focus
    // comes back (the input's blur listener).
    input.blur();
    setTimeout(() => { dropped = false; }, 0);
  }
  function listenInput() {
    const input = $('text-input');
    if (!input) return;
    // Deleting and Enter from an on-screen keyboard come as edits of the
    // input, not as keys.
    input.addEventListener('beforeinput', (e) => {
      const key = { deleteContentBackward: VK.VK_BACK, deleteContentForward: VK.VK_DELETE,
                    insertLineBreak: VK.VK_RETURN, insertParagraph: VK.VK_RETURN }[e.inputType];
      if (key === undefined) return;
      e.preventDefault();
      if (key === VK.VK_RETURN) commitComposition();
      push({ kind: KEY, key: key, shift: 0, repeat: false }, true);
    });
    const take = () => {
      const text = input.value;
      input.value = '';
      const was = composed;
      composed = null;
      if (dropped) return;
      // An empty text too ends a composition that the player erased.
      if (text || was !== null) push({ kind: TEXT, text: text, shift: 0 }, true);
    };
    input.addEventListener('input', (e) => {
      if (!e.isComposing) { take(); return; }
      if (dropped) return;
      composed = input.value;
      push({ kind: TEXT, text: composed, shift: 0, composing: true }, true);
    });
    input.addEventListener('compositionstart', () => { dropped = false; });
    input.addEventListener('compositionend', take);
    // The focus stays while the field takes text (a box takes it
    // meanwhile), unless Tab moved it on to another control of the window.
    input.addEventListener('blur', (e) => {
      if (e.relatedTarget && $('controls') && $('controls').contains(e.relatedTarget)) return;
      setTimeout(() => focusInput(false), 0);
    });
  }

  function button(b) { return b === 2 ? N.button.mbRight : b === 1 ? N.button.mbMiddle : N.button.mbLeft; }

  // --- Game controllers, by the browser's standard mapping, whose button
  // and axis numbers are the game's pad codes (toolkit/Backend.h): the face
  // buttons by place, the shoulders, Back, Start and the d-pad; and the
  // left stick. A page learns of a controller only by its events, and
  // reads it only while one is connected: at rest without one, nothing runs.
  const PAD_BUTTONS = Object.values(N.pad);
  const PAD_AXES = [N.axis.PAD_AXIS_X, N.axis.PAD_AXIS_Y];
  const PAD_POLL_MS = 4;  // as often as a page's timer runs; the browser itself reads a controller about every 16 ms
  function padList() {
    return navigator.getGamepads ? Array.from(navigator.getGamepads() || []) : [];
  }
  // The place of a stick's axis, -1 ... 1, as the game's -32768 ... 32767.
  function place(v) { return Math.max(-32768, Math.min(32767, Math.round((v || 0) * 32767))); }
  function pollPads() {
    const seen = {};
    for (const gp of padList()) {
      if (!gp || !gp.connected || gp.mapping !== 'standard') continue;
      seen[gp.index] = true;
      const was = qx.pads[gp.index] || (qx.pads[gp.index] = { buttons: {}, axes: {} });
      for (const b of PAD_BUTTONS) {
        const down = !!(gp.buttons[b] && gp.buttons[b].pressed);
        if (down === !!was.buttons[b]) continue;
        was.buttons[b] = down;
        if (down && qx.padConfirm && qx.padConfirm(b)) continue;
        if (down) startAudio();
        push({ kind: down ? PAD_DOWN : PAD_UP, key: b, device: gp.index }, true);
      }
      for (const a of PAD_AXES) {
        const v = place(gp.axes[a]);
        if (v === (was.axes[a] || 0)) continue;
        was.axes[a] = v;
        push({ kind: PAD_AXIS, key: a, x: v, device: gp.index }, true);
      }
    }
    for (const index of Object.keys(qx.pads)) if (!seen[index]) padGone(index);
    if (!Object.keys(qx.pads).length) stopPads();
  }
  // A controller that went lets go of what it held.
  function padGone(index) {
    const was = qx.pads[index];
    delete qx.pads[index];
    if (!was) return;
    for (const b of PAD_BUTTONS) if (was.buttons[b]) push({ kind: PAD_UP, key: b, device: Number(index) }, true);
    for (const a of PAD_AXES) if (was.axes[a]) push({ kind: PAD_AXIS, key: a, x: 0, device: Number(index) }, true);
  }
  function startPads() {
    if (!qx.padTimer) qx.padTimer = setInterval(pollPads, PAD_POLL_MS);
  }
  function stopPads() {
    if (qx.padTimer) clearInterval(qx.padTimer);
    qx.padTimer = 0;
  }
  function listenPads() {
    window.addEventListener('gamepadconnected', () => { startPads(); pollPads(); });
    window.addEventListener('gamepaddisconnected', (e) => {
      if (e.gamepad) padGone(e.gamepad.index);
      pollPads();
    });
    // One connected before the page was: it is listed already.
    if (padList().some((gp) => gp && gp.connected)) startPads();
  }

  function listen() {
    const c = qx.canvas;
    let held = 0;
    c.addEventListener('pointerdown', (e) => {
      startAudio();
      e.preventDefault();
      if (e.button > 2) return;
      // A pointer the browser does not count as active cannot be held; its
      // press counts all the same.
      try { c.setPointerCapture(e.pointerId); } catch (err) { /* not held */ }
      commitComposition();
      const p = at(e);
      // In the player's gesture, so that a touch screen shows its keyboard.
      if (qx.field) focusInput(onField(p));
      // The game hears of the place first: a finger has no place before it
      // touches, and a mouse resting where the page appeared under it has
      // sent no move.
      push({ kind: MOVE, x: p.x, y: p.y, shift: mods(e) }, true);
      held |= 1 << e.button;
      push({ kind: DOWN, x: p.x, y: p.y, button: button(e.button), shift: mods(e) }, true);
    });
    c.addEventListener('pointerup', (e) => {
      e.preventDefault();
      if (!(held & (1 << e.button))) return;
      held &= ~(1 << e.button);
      const p = at(e);
      push({ kind: UP, x: p.x, y: p.y, button: button(e.button), shift: mods(e) }, true);
      // A finger that lifts leaves no pointer over the picture.
      if (e.pointerType !== 'mouse') push({ kind: MOVE, x: -1, y: -1, shift: 0 }, true);
    });
    c.addEventListener('pointercancel', (e) => {
      if (!(held & 1)) return;
      held = 0;
      const p = at(e);
      push({ kind: UP, x: p.x, y: p.y, button: N.button.mbLeft, shift: 0 }, true);
    });
    c.addEventListener('pointermove', (e) => {
      const p = at(e);
      push({ kind: MOVE, x: p.x, y: p.y, shift: mods(e) }, true);
    });
    c.addEventListener('pointerleave', (e) => {
      if (held || e.pointerType !== 'mouse') return;
      push({ kind: MOVE, x: -1, y: -1, shift: 0 }, true);
    });
    c.addEventListener('contextmenu', (e) => e.preventDefault());

    const keys = {
      Enter: VK.VK_RETURN, NumpadEnter: VK.VK_RETURN, Escape: VK.VK_ESCAPE, Backspace: VK.VK_BACK,
      ArrowLeft: VK.VK_LEFT, ArrowRight: VK.VK_RIGHT, Home: VK.VK_HOME, End: VK.VK_END, Delete: VK.VK_DELETE,
      Space: VK.VK_SPACE,
    };
    document.addEventListener('keydown', (e) => {
      if (qx.modal || qx.minimized) return;
      // Keys that an input method is composing with are its own (the text
      // input's listeners), but Enter: it takes the field as it stands.
      if (e.isComposing || e.keyCode === 229) {
        if (composed === null || !(e.key === 'Enter' || keys[e.code] === VK.VK_RETURN)) return;
        e.preventDefault();
        commitComposition();
        push({ kind: KEY, key: VK.VK_RETURN, shift: mods(e), repeat: e.repeat }, true);
        return;
      }
      // Enter or Space on a control of the window acts as its click; every
      // other key goes to the game as ever.
      const control = e.target && e.target.closest && e.target.closest('#controls [data-id]');
      if (control && ['Enter', 'NumpadEnter', 'Space'].includes(e.code)) {
        e.preventDefault();
        if (!e.repeat) activate(control);
        return;
      }
      if (e.code === qx.swallow && e.repeat) { e.preventDefault(); return; }
      qx.swallow = '';
      // An on-screen keyboard's keys may name no place on a keyboard.
      let key = keys[e.code] || (e.code ? undefined : keys[e.key]);
      // The digits by their place, whatever the keyboard's layout.
      let m = /^Digit([0-9])$/.exec(e.code);
      if (m) key = VK.VK_0 + Number(m[1]);
      m = /^Numpad([0-9])$/.exec(e.code);
      if (m) key = VK.VK_NUMPAD0 + Number(m[1]);
      const shift = mods(e);
      // The key's place, the same for its press, its repeats and its text.
      let code = e.code ? qx.codes[e.code] : 0;
      if (code === undefined) code = qx.codes[e.code] = Object.keys(qx.codes).length + 1;
      if (e.code === 'KeyV' && (e.ctrlKey || e.metaKey)) {
        // The paste itself comes as the page's paste event, with its text.
        startAudio();
        return;
      }
      if (key !== undefined) {
        e.preventDefault();
        push({ kind: KEY, key: key, shift: shift, repeat: e.repeat, code: code }, true);
      }
      if (e.key.length >= 1 && [...e.key].length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        push({ kind: TEXT, text: e.key, shift: shift, repeat: e.repeat, code: code }, true);
      }
      // The key is handed over first, with its time: the first key of a
      // page makes the audio, which takes WebKit some 30 ms.
      startAudio();
    });
    document.addEventListener('paste', (e) => {
      if (qx.modal || qx.minimized) return;
      e.preventDefault();
      qx.clipboard = (e.clipboardData && e.clipboardData.getData('text/plain')) || '';
      push({ kind: KEY, key: VK.VK_V, shift: CTRL, repeat: false }, true);
    });
    window.addEventListener('resize', fit);
    listenInput();
    listenPads();
    // The picture is drawn at the next frame of the page anyway; a page
    // that comes back into view keeps what the canvas holds.
  }

  qx.createWindow = function (w, h) {
    qx.width = w;
    qx.height = h;
    const c = qx.canvas = $('game');
    c.width = w;
    c.height = h;
    qx.ctx = c.getContext('2d', { alpha: false });
    qx.image = qx.ctx.createImageData(w, h);
    qx.pixels32 = new Uint32Array(qx.image.data.buffer);
    listen();
    fit();
  };

  qx.show = function () {
    if (qx.canvas) qx.canvas.style.visibility = 'visible';
    Module.started();
  };

  // Pixels 0x00BBGGRR are the bytes R, G, B, 0: the canvas's order, with
  // the alpha to be set.
  qx.present = function (ptr, w, h, x0, y0, x1, y1) {
    if (!qx.image || w !== qx.width || h !== qx.height) return;
    const src = HEAPU32, dst = qx.pixels32, base = ptr >> 2;
    for (let y = y0; y < y1; ++y) {
      const row = y * w;
      for (let x = x0; x < x1; ++x) dst[row + x] = src[base + row + x] | 0xFF000000;
    }
    qx.ctx.putImageData(qx.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
  };

  qx.setCaption = function (text) { document.title = text; };

  // An image of ARGB pixels (0xAARRGGBB) as a PNG address, n times as large.
  function png(ptr, w, h, n) {
    const c = document.createElement('canvas');
    c.width = w * n;
    c.height = h * n;
    const ctx = c.getContext('2d');
    const img = ctx.createImageData(w * n, h * n);
    const d = img.data;
    for (let y = 0; y < h * n; ++y)
      for (let x = 0; x < w * n; ++x) {
        const v = HEAPU32[(ptr >> 2) + ((y / n) | 0) * w + ((x / n) | 0)];
        const i = (y * w * n + x) * 4;
        d[i] = (v >>> 16) & 255; d[i + 1] = (v >>> 8) & 255; d[i + 2] = v & 255; d[i + 3] = v >>> 24;
      }
    ctx.putImageData(img, 0, 0);
    return c.toDataURL('image/png');
  }

  qx.setIcon = function (ptr, w, h) {
    let link = document.querySelector('link[rel="icon"]');
    if (!link) {
      link = document.createElement('link');
      link.rel = 'icon';
      document.head.appendChild(link);
    }
    link.href = png(ptr, w, h, 1);
  };

  // Cursors grow with the picture: made for each whole CSS scale once.
  qx.createCursor = function (ptr, w, h, hotX, hotY) {
    const argb = HEAPU32.slice(ptr >> 2, (ptr >> 2) + w * h);
    qx.cursors.push({ argb: argb, w: w, h: h, hotX: hotX, hotY: hotY, css: {} });
    return qx.cursors.length;
  };

  function showCursor() {
    if (!qx.canvas) return;
    if (!qx.cursorVisible) { qx.canvas.style.cursor = 'none'; return; }
    const cur = qx.cursors[qx.cursor - 1];
    if (!cur) { qx.canvas.style.cursor = 'default'; return; }
    const n = Math.max(1, Math.min(4, Math.round(qx.scale / (window.devicePixelRatio || 1))));
    if (!cur.css[n]) {
      const p = _malloc(cur.argb.length * 4);
      HEAPU32.set(cur.argb, p >> 2);
      cur.css[n] = 'url(' + png(p, cur.w, cur.h, n) + ') ' + (cur.hotX * n + (n >> 1)) + ' ' +
                   (cur.hotY * n + (n >> 1)) + ', default';
      _free(p);
    }
    qx.canvas.style.cursor = cur.css[n];
  }

  qx.setCursor = function (handle, visible) {
    qx.cursor = handle;
    qx.cursorVisible = visible;
    showCursor();
  };

  // A text as a C string in UTF-8, malloc'ed: the game frees it.
  qx.newString = function (text) {
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
  };

  // The next event, or null.
  qx.take = function () { return qx.events.length ? qx.events.shift() : null; };

  // Resolves when input arrives or the page's clock reaches the deadline
  // (Infinity: no limit); with wakeOnInput false only the clock ends it.
  // A long wait runs in steps of at most STEP_MS: Firefox lets a lone timer
  // of a second fire up to a tenth of a second late in the first seconds
  // of a page (the countdown of the first game), shorter ones on time. A
  // wait without a limit (the game at rest) sets no timer at all.
  const STEP_MS = 250;
  qx.wait = function (deadline, wakeOnInput) {
    return new Promise((resolve) => {
      let timer = 0;
      const done = () => { if (timer) clearTimeout(timer); qx.wake = null; resolve(); };
      if (wakeOnInput) {
        if (qx.events.length) { resolve(); return; }
        qx.wake = done;
      }
      const later = () => {
        const left = deadline - performance.now();
        timer = setTimeout(left > STEP_MS ? later : done, Math.max(0, Math.min(left, STEP_MS)));
      };
      if (deadline !== Infinity) later();
    });
  };

  // The key that closes a box or the minimise bar is theirs: the game
  // never hears it, nor its repeats while it is held.
  function keep(e) {
    e.preventDefault();
    if (e.type !== 'keydown') return;
    e.stopImmediatePropagation();
    qx.swallow = e.code;
  }

  // A box over the page that the game waits on until it is closed; a
  // press of the controller's button confirmPad is its OK too.
  qx.message = function (title, text, confirmPad) {
    qx.modal = true;
    const box = $('message');
    $('message-title').textContent = title;
    $('message-text').textContent = text;
    box.hidden = false;
    const ok = $('message-ok');
    ok.focus();
    return new Promise((resolve) => {
      const close = (e) => {
        if (e.type === 'keydown' && !['Enter', 'NumpadEnter', 'Escape', 'Space'].includes(e.code)) return;
        if (e.type !== 'pad') keep(e);
        qx.padConfirm = null;
        ok.removeEventListener('click', close);
        document.removeEventListener('keydown', close, true);
        box.hidden = true;
        qx.modal = false;
        focusInput(false);
        resolve();
      };
      ok.addEventListener('click', close);
      document.addEventListener('keydown', close, true);
      qx.padConfirm = (b) => {
        if (b !== confirmPad) return false;
        close({ type: 'pad' });
        return true;
      };
    });
  };

  // The page has no window to minimise: the picture makes way for a bar
  // that brings it back.
  qx.minimize = function () {
    if (qx.minimized) return;
    push({ kind: MINIMIZED }, false);
    qx.minimized = true;
    qx.canvas.hidden = true;
    $('controls').hidden = true;
    const input = $('text-input');
    if (input && document.activeElement === input) input.blur();
    const bar = $('minimized');
    bar.hidden = false;
    bar.focus();
    // A click, a tap, or Enter or Space while the bar has the focus.
    const back = (e) => {
      if (e.type === 'keydown' && !['Enter', 'NumpadEnter', 'Space'].includes(e.code)) return;
      keep(e);
      startAudio();
      bar.removeEventListener('click', back);
      bar.removeEventListener('keydown', back);
      bar.hidden = true;
      qx.canvas.hidden = false;
      $('controls').hidden = false;
      qx.minimized = false;
      focusInput(false);
      push({ kind: RESTORED }, false);
      push({ kind: EXPOSED }, false);
    };
    bar.addEventListener('click', back);
    bar.addEventListener('keydown', back);
  };

  // The game has ended (its close button): the page says so and offers a new start.
  qx.ended = function () {
    if (qx.canvas) qx.canvas.hidden = true;
    $('controls').hidden = true;
    $('minimized').hidden = true;
    $('ended').hidden = false;
    $('restart').addEventListener('click', () => location.reload());
  };

  // --- For players who do not see the picture. The game's controls lie
  // over it as elements a screen reader reads and Tab reaches, in the
  // game's order, with its names and states; Enter, Space or a reader's
  // click on one sends the game its activation. They take no pointer and
  // show nothing but the focus a keyboard moves. The live region says the
  // game's phrases; those of one moment stand together.
  function activate(el) {
    startAudio();
    push({ kind: ACTIVATE, text: el.dataset.id }, true);
  }
  const made = new Map();  // the element of each control, group and table, by id
  function element(key, tag, setup) {
    let el = made.get(key);
    if (!el) {
      el = document.createElement(tag);
      setup(el);
      made.set(key, el);
    }
    return el;
  }
  function place(el, c) {
    el.style.left = (100 * c.x / qx.width) + '%';
    el.style.top = (100 * c.y / qx.height) + '%';
    el.style.width = (100 * c.w / qx.width) + '%';
    el.style.height = (100 * c.h / qx.height) + '%';
  }
  function set(el, attr, value) {
    if (value === null) { if (el.hasAttribute(attr)) el.removeAttribute(attr); }
    else if (el.getAttribute(attr) !== value) el.setAttribute(attr, value);
  }
  // The children in this order, moved only when the order changed.
  function arrange(parent, kids) {
    const now = parent.children;
    if (now.length === kids.length && kids.every((k, i) => now[i] === k)) return;
    parent.replaceChildren(...kids);
  }
  const ROLES = { button: 'button', field: 'button', checkbox: 'checkbox', radio: 'radio' };
  // Whether the window shows no game and nothing over it: Start can be
  // pressed. A newer build that took over meanwhile starts the page again
  // then (index.html), never in the middle of a game or an entry.
  qx.idle = function () {
    return !qx.modal && (!qx.shown || qx.shown.some((c) => c.id === 'strt' && c.enabled));
  };
  qx.controls = function (list) {
    qx.shown = list;
    if (qx.restartWhenIdle && qx.idle()) location.reload();
    const layer = $('controls');
    if (!layer || !qx.width) return;
    const focused = document.activeElement;
    const top = [], inGroup = new Map();
    for (const c of list) {
      if (c.role === 'entry') {
        // The name field is the text input that takes the typing.
        set($('text-input'), 'aria-label', c.name);
        continue;
      }
      if (c.role === 'row') {
        const table = element('table:' + c.group, 'table', (t) => {
          t.className = 'table';
          t.createCaption().textContent = c.group;
          const head = t.createTHead().insertRow();
          for (const h of ['Platz', 'Punkte', 'Name']) {
            const th = document.createElement('th');
            th.textContent = h;
            head.appendChild(th);
          }
          t.createTBody();
        });
        if (!inGroup.has(table)) { inGroup.set(table, []); top.push(table); table.__box = null; }
        const row = element(c.id, 'tr', (r) => { for (let i = 0; i < 3; ++i) r.insertCell(); });
        c.cells.forEach((text, i) => { if (row.cells[i].textContent !== text) row.cells[i].textContent = text; });
        inGroup.get(table).push(row);
        const b = table.__box;
        table.__box = !b ? { x: c.x, y: c.y, r: c.x + c.w, b: c.y + c.h }
          : { x: Math.min(b.x, c.x), y: Math.min(b.y, c.y), r: Math.max(b.r, c.x + c.w), b: Math.max(b.b, c.y + c.h) };
        continue;
      }
      const el = element(c.id, 'div', (e) => {
        e.dataset.id = c.id;
        if (c.role !== 'text') {
          e.tabIndex = 0;
          e.addEventListener('click', () => activate(e));
        }
      });
      set(el, 'role', ROLES[c.role] || null);
      if (c.role === 'text') { if (el.textContent !== c.name) el.textContent = c.name; }
      else set(el, 'aria-label', c.name);
      set(el, 'aria-disabled', c.enabled || c.role === 'text' ? null : 'true');
      set(el, 'aria-checked', c.role === 'checkbox' || c.role === 'radio' ? String(c.checked) : null);
      // A field is pressed while it is lit.
      set(el, 'aria-pressed', c.role === 'field' ? String(c.checked) : null);
      place(el, c);
      if (c.role === 'radio') {
        const group = element('group:' + c.group, 'div', (g) => {
          g.setAttribute('role', 'radiogroup');
          g.setAttribute('aria-label', c.group);
          g.className = 'group';
        });
        if (!inGroup.has(group)) { inGroup.set(group, []); top.push(group); }
        inGroup.get(group).push(el);
      } else {
        top.push(el);
      }
    }
    for (const entry of inGroup) {
      const parent = entry[0], kids = entry[1];
      if (parent.tagName === 'TABLE') {
        arrange(parent.tBodies[0], kids);
        const b = parent.__box;
        place(parent, { x: b.x, y: b.y, w: b.r - b.x, h: b.b - b.y });
      } else {
        arrange(parent, kids);
      }
    }
    arrange(layer, top);
    if (focused && focused !== document.activeElement && layer.contains(focused)) focused.focus({ preventScroll: true });
  };
  // A phrase said in the same moment as the one before it stands beside
  // it; a later one replaces them.
  let saying = false;
  qx.announce = function (text) {
    const said = $('said');
    if (!said) return;
    if (!saying) {
      said.replaceChildren();
      saying = true;
      setTimeout(() => { saying = false; }, 0);
    }
    const p = document.createElement('p');
    p.textContent = text;
    said.appendChild(p);
  };
  qx.reducedMotion = function () {
    return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
  };

  // --- Sound. The page may start sound only after a gesture of the
  // player: the first press or key resumes the audio. The smallest buffer
  // the device allows keeps a tone within a few milliseconds of its field.
  // A running context computes silence without end: it is suspended a
  // while after the last sound, so the page at rest costs nothing.
  const SILENCE_MS = 2000;
  function context() {
    if (!qx.audio) {
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return null;
      try {
        qx.audio = new Ctx({ latencyHint: 0 });
      } catch (e) {
        qx.audio = new Ctx({ latencyHint: 'interactive' });
      }
    }
    return qx.audio;
  }
  // A suspend just asked for still reads 'running' for a moment: the page's
  // own flag knows it is on its way.
  function wake(ctx) {
    if (ctx.state === 'suspended' || qx.asleep) {
      qx.asleep = false;
      ctx.resume();
    }
  }
  function startAudio() {
    const ctx = context();
    if (ctx) wake(ctx);
    quietLater(0);
  }
  // Suspends the audio SILENCE_MS after the end of the last sound (or gesture).
  function quietLater(ms) {
    const at = performance.now() + ms + SILENCE_MS;
    if (qx.quiet && at <= qx.quietAt) return;
    clearTimeout(qx.quiet);
    qx.quietAt = at;
    qx.quiet = setTimeout(() => {
      qx.quiet = 0;
      if (qx.audio && qx.audio.state === 'running') {
        qx.asleep = true;
        qx.audio.suspend();
      }
    }, at - performance.now());
  }

  // A wave of 8-bit unsigned or 16-bit signed PCM samples, decoded once.
  qx.playWave = function (name, ptr, frames, rate, bits, channels) {
    const ctx = context();
    if (!ctx) return;
    let buffer = qx.waves[name];
    if (!buffer) {
      buffer = ctx.createBuffer(channels, Math.max(1, frames), rate);
      for (let ch = 0; ch < channels; ++ch) {
        const out = buffer.getChannelData(ch);
        for (let i = 0; i < frames; ++i) {
          const k = i * channels + ch;
          out[i] = bits === 8 ? (HEAPU8[ptr + k] - 128) / 128
                              : ((HEAPU8[ptr + 2 * k] | HEAPU8[ptr + 2 * k + 1] << 8) << 16 >> 16) / 32768;
        }
      }
      qx.waves[name] = buffer;
    }
    if (qx.playing) {
      try { qx.playing.stop(); } catch (e) { /* it had ended */ }
    }
    wake(ctx);
    const src = ctx.createBufferSource();
    src.buffer = buffer;
    src.connect(ctx.destination);
    src.start();
    qx.playing = src;
    quietLater(buffer.duration * 1000);
  };

  return qx;
})();

// Play without a connection: the service worker sw.js keeps this build's
// files. It is registered once the game shows, so that its copy follows
// the page's first download instead of racing it. A browser without
// service workers (plain HTTP from another host than localhost) plays as
// it is, and so does a page whose worker fails.
(function () {
  const show = Module.qx.show;
  let registered = false;
  Module.qx.show = function () {
    show();
    if (registered || !('serviceWorker' in navigator)) return;
    registered = true;
    navigator.serviceWorker.register('sw.js').catch(() => {});
  };
})();
