// The page around the WebAssembly host (web_host.cpp): builds a control for
// every parameter the plug-in declares, feeds it a picture each frame and
// shows the frame. Every rule (a value's range and rounding, the preset
// format, the tempo, the key) lives in the host core compiled beside the
// effect; this file only wires the page to it.
'use strict';

const query = new URLSearchParams(location.search);
// ?step=SECONDS: every frame advances the effect by this fixed step, as
// fxhost render does (FXQIM_FIXED_DT); the page then starts paused.
const fixedStep = parseFloat(query.get('step')) || 0;

var Module = {
  preRun: [() => { if (fixedStep > 0) Module.ENV.FXQIM_FIXED_DT = String(fixedStep); }],
  onRuntimeInitialized: () => Page.start(),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

const $ = (id) => document.getElementById(id);

const Page = {
  sr: null,            // the host's functions
  controls: [],        // the plug-in's controls, from the host
  names: [],           // every parameter's name, by index
  descriptions: {},    // parameter-descriptions.json, this plug-in's entries
  widgets: new Map(),  // parameter index -> {update()}
  width: 640, height: 360,
  paused: fixedStep > 0,
  frameIndex: 0,       // frames drawn on this instance
  liveClock: 0,        // host seconds in live mode, paused time left out
  lastWall: 0,
  frameTimes: [],
  source: 'performer',
  still: null,         // a loaded picture
  buffer: 0, bufferSize: 0,
  events: [],          // event parameters to release after the next frame
  stale: new Set(),    // controls whose shown text waits for the next frame

  wrap() {
    const c = Module.cwrap;
    this.sr = {
      open: c('sr_open', 'number', ['number', 'number']),
      resize: c('sr_resize', 'number', ['number', 'number']),
      params: c('sr_params', 'string', []),
      set: c('sr_set', null, ['number', 'number']),
      value: c('sr_value', 'number', ['number']),
      display: c('sr_display', 'string', ['number']),
      input: c('sr_input', null, ['number', 'number', 'number']),
      performer: c('sr_performer', null, ['number']),
      keyDefaults: c('sr_key_defaults', 'string', []),
      key: c('sr_key', 'number', ['number', 'number', 'number', 'number', 'number', 'number']),
      tempo: c('sr_tempo', 'number', ['number']),
      tap: c('sr_tap', 'number', ['number', 'number']),
      frame: c('sr_frame', 'number', ['number', 'number', 'number', 'number']),
      read: c('sr_read', null, ['number']),
      sync: c('sr_sync', null, []),
      presetText: c('sr_preset_text', 'string', []),
      loadPreset: c('sr_load_preset', 'string', ['string', 'string']),
    };
  },

  async start() {
    this.wrap();
    const opened = this.sr.open(this.width, this.height);
    if (opened !== 0) {
      $('status').textContent = 'This browser cannot run the effect (WebGL2 with float targets, code ' + opened + ').';
      window.silkrunReady = false;
      return;
    }
    const table = JSON.parse(this.sr.params());
    this.controls = table.controls;
    this.names = table.names;
    try {
      const all = await (await fetch('parameter-descriptions.json')).json();
      this.descriptions = (all[table.id] || {}).parameters || {};
    } catch (e) { this.descriptions = {}; }
    this.buildControls();
    this.wireInputs();
    await this.listPresets();
    $('status').textContent = fixedStep > 0 ? 'Fixed step ' + fixedStep + ' s: paused, Step draws a frame' : 'Running';
    window.silkrunReady = true;
    requestAnimationFrame((now) => this.tick(now));
  },

  // --- controls ---------------------------------------------------------

  helpText(name) {
    const d = this.descriptions[name];
    if (!d) return '';
    let text = d.text || '';
    for (const option of d.options || []) text += '\n• ' + option.name + ': ' + option.text;
    return text;
  },

  // The plug-in's own text for a value (code 7) is its instance's, which
  // hears of a change with the next frame: the control is shown again then.
  set(index, value) {
    this.sr.set(index, value);
    const w = this.widgets.get(index);
    if (w) { w.update(); this.stale.add(index); }
  },

  buildControls() {
    const root = $('controls');
    root.textContent = '';
    const groups = new Map();
    for (const c of this.controls) {
      if (c.kind === 'none') continue;
      if (!groups.has(c.group)) {
        const box = document.createElement('fieldset');
        const legend = document.createElement('legend');
        legend.textContent = c.group || 'Parameters';
        box.appendChild(legend);
        root.appendChild(box);
        groups.set(c.group, box);
      }
      groups.get(c.group).appendChild(this.buildControl(c));
    }
  },

  buildControl(c) {
    const row = document.createElement('div');
    row.className = 'control';
    row.title = this.helpText(c.name);
    const label = document.createElement('label');
    label.textContent = c.name;
    if ((this.descriptions[c.name] || {}).live) {
      const live = document.createElement('span');
      live.className = 'live';
      live.textContent = 'live';
      live.title = 'worth a MIDI knob in a show';
      label.appendChild(live);
    }
    const shown = document.createElement('span');
    shown.className = 'value';
    let input;
    const sr = this.sr;
    const index = c.index;
    if (c.kind === 'options') {
      input = document.createElement('select');
      c.options.forEach((name, i) => {
        const o = document.createElement('option');
        o.value = String(c.min + i);
        o.textContent = name;
        input.appendChild(o);
      });
      input.addEventListener('change', () => this.set(index, parseFloat(input.value)));
    } else if (c.kind === 'toggle') {
      input = document.createElement('input');
      input.type = 'checkbox';
      input.addEventListener('change', () => this.set(index, input.checked ? 1 : 0));
    } else if (c.kind === 'colour') {
      input = document.createElement('input');
      input.type = 'color';
      input.addEventListener('input', () => {
        const v = input.value;
        for (let k = 0; k < 3; ++k) this.set(index + k, parseInt(v.substr(1 + 2 * k, 2), 16) / 255);
      });
    } else if (c.kind === 'event') {
      input = document.createElement('button');
      input.textContent = 'Fire';
      input.addEventListener('click', () => { this.set(index, 1); this.events.push(index); });
    } else {
      input = document.createElement('input');
      input.type = 'range';
      input.min = c.min;
      input.max = c.max;
      input.step = c.kind === 'integer' ? 1 : (c.max - c.min) / 1000;
      input.addEventListener('input', () => this.set(index, parseFloat(input.value)));
    }
    input.dataset.param = c.name;
    const update = () => {
      const v = sr.value(index);
      if (c.kind === 'options') input.value = String(c.min + Math.round(v - c.min));
      else if (c.kind === 'toggle') input.checked = v >= 0.5;
      else if (c.kind === 'colour') {
        const hex = (k) => Math.round(sr.value(index + k) * 255).toString(16).padStart(2, '0');
        input.value = '#' + hex(0) + hex(1) + hex(2);
      } else if (c.kind !== 'event') input.value = v;
      shown.textContent = c.kind === 'colour' ? input.value : sr.display(index);
    };
    this.widgets.set(index, { update });
    update();
    row.append(label, input, shown);
    return row;
  },

  refreshControls() {
    for (const [index, w] of this.widgets) { w.update(); this.stale.add(index); }
  },

  // --- inputs -----------------------------------------------------------

  wireInputs() {
    for (const radio of document.querySelectorAll('input[name=source]'))
      radio.addEventListener('change', () => this.chooseSource(radio.value));
    $('file').addEventListener('change', () => this.openFile($('file').files[0]));
    const key = JSON.parse(this.sr.keyDefaults());
    const hex = (x) => Math.round(x * 255).toString(16).padStart(2, '0');
    $('keycolor').value = '#' + key.color.map(hex).join('');
    for (const [id, value] of [['similarity', key.similarity], ['smoothness', key.smoothness]]) {
      Object.assign($(id), { min: key.min, max: key.max, step: 1, value });
      $(id).addEventListener('input', () => this.applyKey());
    }
    $('key').addEventListener('change', () => this.applyKey());
    $('keycolor').addEventListener('input', () => this.applyKey());
    $('pause').addEventListener('click', () => this.setPaused(!this.paused));
    $('step').addEventListener('click', () => {
      this.setPaused(true);
      // Live, a step is one frame of a 30 frames a second show.
      if (!(fixedStep > 0)) this.liveClock += 1 / 30;
      this.drawFrame();
    });
    $('snapshot').addEventListener('click', () => this.snapshot());
    $('size').addEventListener('change', () => {
      const [w, h] = $('size').value.split('x').map(Number);
      this.resize(w, h);
    });
    $('tap').addEventListener('click', () => {
      const bpm = this.sr.tap(performance.now() / 1000, this.hostTime());
      $('tempo').value = bpm.toFixed(1);
    });
    $('tempo').addEventListener('change', () => {
      if (this.sr.tempo(parseFloat($('tempo').value)) !== 0) $('tempo').value = '';
    });
    $('notempo').addEventListener('click', () => { this.sr.tempo(0); $('tempo').value = ''; });
    $('presetlist').addEventListener('change', () => this.openPreset($('presetlist').value));
    $('presetfile').addEventListener('change', async () => {
      const file = $('presetfile').files[0];
      if (file) this.applyPreset(await file.text(), file.name);
    });
    $('save').addEventListener('click', () => this.savePreset());
  },

  applyKey() {
    const c = $('keycolor').value;
    const part = (k) => parseInt(c.substr(1 + 2 * k, 2), 16) / 255;
    this.sr.key($('key').checked ? 1 : 0, part(0), part(1), part(2),
                parseFloat($('similarity').value), parseFloat($('smoothness').value));
  },

  async chooseSource(source) {
    this.source = source;
    const video = $('video');
    if (video.srcObject) { video.srcObject.getTracks().forEach((t) => t.stop()); video.srcObject = null; }
    if (source === 'camera') {
      try {
        video.srcObject = await navigator.mediaDevices.getUserMedia({ video: true });
        await video.play();
      } catch (e) {
        $('status').textContent = 'No webcam: ' + e.message;
      }
    } else if (source === 'file' && $('file').files[0]) {
      this.openFile($('file').files[0]);
    }
  },

  async openFile(file) {
    if (!file) return;
    $$source('file');
    const url = URL.createObjectURL(file);
    if (file.type.startsWith('video/')) {
      this.still = null;
      const video = $('video');
      video.src = url;
      await video.play();
    } else {
      const image = new Image();
      image.src = url;
      await image.decode();
      this.still = image;
    }
    this.source = 'file';
  },

  // The picture fitted inside the output, its proportions kept and the rest
  // transparent, as fxhost fits an input; handed over in straight alpha.
  uploadPicture(picture, w, h) {
    if (!this.scratch) this.scratch = document.createElement('canvas');
    const s = this.scratch;
    if (s.width !== this.width || s.height !== this.height) { s.width = this.width; s.height = this.height; }
    const g = s.getContext('2d', { willReadFrequently: true });
    g.clearRect(0, 0, s.width, s.height);
    const scale = Math.min(s.width / w, s.height / h);
    const dw = Math.round(w * scale), dh = Math.round(h * scale);
    g.drawImage(picture, Math.floor((s.width - dw) / 2), Math.floor((s.height - dh) / 2), dw, dh);
    const pixels = g.getImageData(0, 0, s.width, s.height).data;
    const size = pixels.length;
    if (this.bufferSize < size) {
      if (this.buffer) Module._free(this.buffer);
      this.buffer = Module._malloc(size);
      this.bufferSize = size;
    }
    Module.HEAPU8.set(pixels, this.buffer);
    this.sr.input(this.buffer, s.width, s.height);
  },

  feedInput(t) {
    const video = $('video');
    if (this.source === 'file' && this.still) {
      this.uploadPicture(this.still, this.still.naturalWidth, this.still.naturalHeight);
    } else if ((this.source === 'file' || this.source === 'camera') && video.readyState >= 2) {
      this.uploadPicture(video, video.videoWidth, video.videoHeight);
    } else {
      this.sr.performer(t);
    }
  },

  // --- frames -----------------------------------------------------------

  hostTime() { return fixedStep > 0 ? this.frameIndex * fixedStep : this.liveClock; },

  setPaused(paused) {
    this.paused = paused;
    $('pause').textContent = paused ? 'Play' : 'Pause';
  },

  resize(w, h) {
    this.width = w;
    this.height = h;
    $('canvas').width = w;
    $('canvas').height = h;
    this.sr.resize(w, h);
    this.frameIndex = 0;
  },

  // One frame as fxhost render draws frame i: the performer (or picture) at
  // host time t, the time call, the beat of the tempo when one is set.
  drawFrame() {
    const t = this.hostTime();
    this.feedInput(t);
    const begin = performance.now();
    const result = this.sr.frame(t, 1, 0, 0);
    this.sr.sync();
    this.frameTimes.push(performance.now() - begin);
    if (this.frameTimes.length > 30) this.frameTimes.shift();
    const stale = [...this.stale];
    this.stale.clear();
    for (const index of stale) this.widgets.get(index).update();
    for (const index of this.events.splice(0)) this.set(index, 0);
    this.frameIndex += 1;
    const mean = this.frameTimes.reduce((a, b) => a + b, 0) / this.frameTimes.length;
    $('frametime').textContent = mean.toFixed(1) + ' ms a frame';
    return result;
  },

  tick(now) {
    const wall = now / 1000;
    if (!this.paused) {
      if (this.lastWall) this.liveClock += Math.min(wall - this.lastWall, 0.25);
      this.drawFrame();
    }
    this.lastWall = wall;
    requestAnimationFrame((n) => this.tick(n));
  },

  snapshot() {
    $('canvas').toBlob((blob) => download(blob, 'silkrun.png'), 'image/png');
  },

  // --- presets ----------------------------------------------------------

  async listPresets() {
    try {
      const names = await (await fetch('presets/index.json')).json();
      for (const name of names) {
        const o = document.createElement('option');
        o.value = name;
        o.textContent = name.replace(/\.json$/, '');
        $('presetlist').appendChild(o);
      }
    } catch (e) { /* a page without its presets folder still runs */ }
  },

  async openPreset(name) {
    if (!name) return this.applyPreset('{}', 'default');
    const text = await (await fetch('presets/' + name)).text();
    return this.applyPreset(text, name);
  },

  // Read by fxhost's own rules: the same names, clamping and "modulate".
  applyPreset(text, file) {
    const answer = JSON.parse(this.sr.loadPreset(text, file));
    $('presetmessage').textContent = answer.ok ? answer.warnings.join('\n') : answer.error;
    this.refreshControls();
    return answer;
  },

  savePreset() {
    download(new Blob([this.sr.presetText()], { type: 'application/json' }), 'silkrun-look.json');
  },

  // --- what the browser tests ask ----------------------------------------

  // Renders frames on a fresh instance of width × height. how: 'fxhost' draws
  // each frame as fxhost render does (the performer moving, the time sent);
  // 'reference' as the reference frames are drawn (the performer still at
  // time 0, no time call, the beat of bpm after each frame's step).
  // settings: {name: value} over the defaults, or keep: the controls as they
  // are. Answers the last frame's premultiplied bytes, rows top to bottom, in
  // base64.
  renderForTest({ width, height, frames, settings = {}, keep = false, how = 'fxhost', bpm = 0 }) {
    this.setPaused(true);
    this.resize(width, height);
    if (!keep) this.applyPreset('{}', 'defaults');
    for (const [name, value] of Object.entries(settings)) this.set(this.names.indexOf(name), value);
    for (let i = 0; i < frames; ++i) {
      if (how === 'reference') {
        this.sr.performer(0);
        let phase = 0;
        if (bpm > 0) {
          const bars = ((i + 1) * fixedStep * bpm / 60) / 4;
          phase = bars - Math.floor(bars);
        }
        this.sr.frame(0, 0, bpm, phase);
      } else {
        this.drawFrame();
      }
    }
    return this.readFrame();
  },

  // The steady frame time as fxhost bench takes it: the frame call and the
  // wait for the GPU, over frames after warm-up ones; median, p10, p90 in ms.
  measure({ width, height, frames = 30, warmup = 5 }) {
    this.setPaused(true);
    this.resize(width, height);
    this.applyPreset('{}', 'defaults');
    this.sr.performer(0);
    const times = [];
    for (let i = 0; i < warmup + frames; ++i) {
      const begin = performance.now();
      this.sr.frame(i * (fixedStep || 1 / 30), 1, 0, 0);
      this.sr.sync();
      if (i >= warmup) times.push(performance.now() - begin);
    }
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    return { median: at(0.5), p10: at(0.1), p90: at(0.9) };
  },

  readFrame() {
    const size = this.width * this.height * 4;
    const out = Module._malloc(size);
    this.sr.read(out);
    const bytes = Module.HEAPU8.slice(out, out + size);
    Module._free(out);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  },
};

function $$source(value) {
  for (const radio of document.querySelectorAll('input[name=source]')) radio.checked = radio.value === value;
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}
