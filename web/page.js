'use strict';
// The page around the engine: loads the show's data, holds the start
// button, draws the frames the engine hands over, collects the keys, runs
// the Web Audio output, and in record mode shows the recorder's lines.
// The engine reaches all of it through Module.page.
// A block of its own, so that nothing here meets the engine script's names.
{

  const ARCHIVE = 'THEKROVA.ZOL';
  const MODULE_FILE = 'VUZUROZA.VI';

  // The Web Audio side of the music: an audio worklet that plays what the
  // engine renders, and the estimate of how much of it has been heard.
  class ShowAudio {
    constructor() {
      this.context = null;
      this.node = null;
      this.reports = [];  // {played, frame}: stream frames out by context frame
      this.workletLoaded = false;
    }

    async open(rate, channels) {
      try {
        if (this.context && this.context.sampleRate !== rate) {
          await this.context.close();
          this.context = null;
        }
        if (!this.context) {
          // The page has had its click by now, so the context may start.
          this.context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
          this.workletLoaded = false;
        }
        if (!this.workletLoaded) {
          await this.context.audioWorklet.addModule('audio.js');
          this.workletLoaded = true;
        }
        this.reports = [];
        this.node = new AudioWorkletNode(this.context, 'thekrova-stream', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels],
        });
        this.node.port.onmessage = (event) => {
          this.reports.push(event.data);
          if (this.reports.length > 32) this.reports.shift();
        };
        this.node.connect(this.context.destination);
        if (this.context.state !== 'running') {
          await Promise.race([this.context.resume(), new Promise((r) => setTimeout(r, 2000))]);
        }
        if (this.context.state !== 'running') throw new Error(`the audio context stays ${this.context.state}`);
        return 1;
      } catch (error) {
        console.error('Web Audio:', error);
        this.close();
        return 0;
      }
    }

    queue(samples, channels) {
      // Interleaved 16-bit frames become one float array per channel.
      const frames = samples.length / channels;
      const planes = [];
      for (let c = 0; c < channels; ++c) {
        const plane = new Float32Array(frames);
        for (let i = 0; i < frames; ++i) plane[i] = samples[i * channels + c] / 32768;
        planes.push(plane);
      }
      if (this.node) this.node.port.postMessage({ channels: planes }, planes.map((p) => p.buffer));
    }

    // The context frame reaching the listener now: the output timestamp
    // where the browser gives one, else the context's time less its latency.
    heardContextFrame() {
      const c = this.context;
      const stamp = c.getOutputTimestamp ? c.getOutputTimestamp() : null;
      let time;
      if (stamp && stamp.contextTime > 0 && stamp.performanceTime > 0) {
        time = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      } else {
        time = c.currentTime - (c.outputLatency || 0) - (c.baseLatency || 0);
      }
      return time * c.sampleRate;
    }

    // Stream frames heard so far.
    heard() {
      if (!this.node || this.reports.length === 0) return 0;
      const now = this.heardContextFrame();
      const r = this.reports;
      if (now < r[0].frame) return Math.max(0, r[0].played - (r[0].frame - now));
      let i = r.length - 1;
      while (r[i].frame > now) --i;
      const estimate = r[i].played + (now - r[i].frame);
      return i + 1 < r.length ? Math.min(estimate, r[i + 1].played) : estimate;
    }

    close() {
      if (this.node) {
        this.node.port.postMessage({ stop: true });
        this.node.disconnect();
        this.node = null;
      }
      this.reports = [];
    }
  }

  const params = new URLSearchParams(location.search);
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  const image = context2d.createImageData(320, 200);
  const textScreen = document.getElementById('text');
  const startButton = document.getElementById('start');
  const status = document.getElementById('status');
  let startShow;

  function setState(state) {
    document.body.dataset.state = state;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'OS']);
  const NAMED_KEYS = { Escape: 27, Enter: 13, Backspace: 8, Tab: 9, ' ': 32 };

  const page = {
    recordMode: params.has('record'),
    keys: [],
    started: new Promise((resolve) => { startShow = resolve; }),
    audio: new ShowAudio(),

    presented: 0,
    present(rgba) {
      ++this.presented;
      image.data.set(rgba);
      context2d.putImageData(image, 0, 0);
    },
    text(html) {
      textScreen.innerHTML = html;
    },
    mode(graphics) {
      stage.classList.toggle('text-mode', !graphics);
    },
    nextFrame() {
      return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    },
    ready(hasTitle) {
      setState('ready');
      status.textContent = hasTitle ? '' : 'The title picture could not be read.';
      startButton.disabled = false;
      startButton.focus();
    },
    step(n) {
      document.body.dataset.step = n;
    },
    ended(code) {
      setState('ended');
      document.body.dataset.exitStatus = code;
    },
    recordProgress(frames, step) {
      status.textContent = `Recording on the virtual clock: frame ${frames}, step ${step} of 25`;
    },
    recordDone(lines, code) {
      document.getElementById('hashes').textContent = lines;
      status.textContent = `Recorded ${lines.split('\n').length - 1} frames, exit status ${code}.`;
      document.body.dataset.exitStatus = code;
      setState('recorded');
      document.title = 'recorded';
    },
  };

  startButton.addEventListener('click', () => {
    startButton.disabled = true;
    setState('playing');
    startShow();
  });

  stage.addEventListener('click', (event) => {
    if (event.target !== startButton && document.body.dataset.state !== 'ready') toggleFullscreen();
  });

  document.addEventListener('keydown', (event) => {
    if (event.key === 'F11') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (document.body.dataset.state !== 'playing' || event.repeat || MODIFIERS.has(event.key)) return;
    event.preventDefault();
    const code = event.key.length === 1 ? event.key.charCodeAt(0) & 0xFF : NAMED_KEYS[event.key] || event.keyCode & 0xFF;
    page.keys.push(code);
  });

  // The two data files, fetched while the engine compiles; the engine's
  // main() waits for them.
  async function fetchWithProgress(names, onProgress) {
    const responses = await Promise.all(names.map((name) => fetch(name)));
    for (const [i, r] of responses.entries()) {
      if (!r.ok) throw new Error(`${names[i]}: ${r.status} ${r.statusText}`);
    }
    const total = responses.reduce((sum, r) => sum + Number(r.headers.get('Content-Length') || 0), 0);
    let loaded = 0;
    return Promise.all(responses.map(async (r) => {
      const reader = r.body.getReader();
      const parts = [];
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        loaded += value.length;
        onProgress(loaded, total);
      }
      const bytes = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
      let at = 0;
      for (const p of parts) {
        bytes.set(p, at);
        at += p.length;
      }
      return bytes;
    }));
  }

  const megabytes = (n) => (n / 1048576).toFixed(1);
  const data = fetchWithProgress([ARCHIVE, MODULE_FILE], (loaded, total) => {
    status.textContent = `Loading the show: ${megabytes(loaded)} of ${megabytes(total)} MB`;
  });

  setState(page.recordMode ? 'recording' : 'loading');
  document.body.classList.toggle('record', page.recordMode);

  var Module = {
    page,
    // No terminal behind standard input: the sound set-up takes its defaults.
    stdin: () => null,
    preRun: [() => {
      Module.addRunDependency('show-data');
      data.then(([archive, music]) => {
        Module.FS.writeFile(ARCHIVE, archive);
        Module.FS.writeFile(MODULE_FILE, music);
        if (!page.recordMode) status.textContent = '';
        Module.removeRunDependency('show-data');
      }, (error) => {
        status.textContent = `The show's data could not be loaded: ${error.message}`;
        setState('failed');
      });
    }],
    onAbort: (what) => {
      status.textContent = `The engine stopped: ${what}`;
      setState('failed');
    },
  };
}
