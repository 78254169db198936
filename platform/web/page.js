// The page around the show: the start question, the audio context its answer unlocks, the offer to
// play again, message boxes, and the test hook (?at=MS[&kick=MS&neon=N][&quit=MS]) that has the
// program compose one frame at a fixed show time instead of running the show.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const loading = document.getElementById('loading');
  const start = document.getElementById('start');
  const again = document.getElementById('again');
  const message = document.getElementById('message');
  const calm = document.getElementById('calm');

  const params = new URLSearchParams(location.search);
  function whole(name, fallback) {
    const value = params.get(name);
    return value === null ? fallback : parseInt(value, 10);
  }
  const testFrame = params.has('at')
    ? { at: whole('at', 0), kick: whole('kick', 0), neon: whole('neon', 0), quit: whole('quit', null) }
    : null;

  function showMessage(caption, text) {
    console.error(caption + ': ' + text);
    document.getElementById('message-caption').textContent = caption;
    document.getElementById('message-text').textContent = text;
    message.hidden = false;
  }

  // What the show cannot run without, in a sentence a visitor can act on; null when all is there.
  function missingFeature() {
    if (typeof WebAssembly !== 'object') return 'This browser cannot run the show: it offers no WebAssembly.';
    if (typeof WebGL2RenderingContext === 'undefined') {
      return 'This browser cannot draw the show: it offers no WebGL 2.';
    }
    if (typeof AudioContext === 'undefined') return 'This browser cannot play the show: it offers no Web Audio.';
    // Browsers offer audio worklets to secure pages only: those from https, from this computer, or from a file.
    if (typeof AudioWorkletNode === 'undefined') {
      return window.isSecureContext
        ? 'This browser cannot play the show: it offers no audio worklets.'
        : 'This browser plays the show only on a secure page: open it over https.';
    }
    return null;
  }
  const missing = testFrame ? null : missingFeature();
  if (missing) {
    loading.hidden = true;
    showMessage('Error', missing);
  }

  // Made in the gesture that answers the question, so the browser lets it play; the worklet module
  // is loaded before the program starts, so the audio device can open at once when the music is due.
  // The page offers both to the audio device (audio_device_web.cpp) in Module.webPage; the device
  // keeps its own record, Module.webAudio.
  function startAudio() {
    let context;
    try {
      // A tenth of a second of output buffer rather than the least the browser can do: on a busy
      // machine the browser's audio thread then misses its turn less often (each miss is a dropout
      // the page cannot mend). The picture loses nothing: the kicks follow what is heard, which is
      // the clock less the latency.
      context = new AudioContext({ sampleRate: 44100, latencyHint: 0.1 });
    } catch (error) {
      console.warn('audio: ' + error);
      return Promise.resolve();
    }
    Module.webPage.audioContext = context;
    context.resume();
    // The worklet's source is in the page, so the page needs no file beside it. A page from a host
    // loads it from a Blob URL; a page opened from disk has no origin of its own, and Chromium will
    // not load the Blob URLs it makes as worklet modules, but does load a data URL.
    const source = document.getElementById('audio-worklet').textContent;
    const fromDisk = location.protocol === 'file:';
    const url = fromDisk
      ? 'data:text/javascript;charset=utf-8,' + encodeURIComponent(source)
      : URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    return context.audioWorklet.addModule(url).then(
      () => { Module.webPage.audioWorkletLoaded = true; },
      (error) => console.warn('audio: ' + error)).finally(() => { if (!fromDisk) URL.revokeObjectURL(url); });
  }

  // Escape never reaches a fullscreen page unless the keyboard is locked; where it cannot be,
  // leaving fullscreen ends the show instead. A browser without element fullscreen (a phone's, say)
  // answers as one that refuses it: the show then runs in the page.
  function enterFullscreen() {
    if (typeof canvas.requestFullscreen !== 'function') return Promise.resolve(false);
    return canvas.requestFullscreen().then(() => {
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
      return true;
    }, () => false);
  }

  // The calm show is asked for beside the question and remembered for the visit (a reload, or
  // Play again, keeps it); a page that may not store it just asks again.
  const calmKey = 'orvandel-skyline-calm';
  try {
    calm.checked = sessionStorage.getItem(calmKey) === '1';
  } catch (error) {
    console.warn('calm show: ' + error);
  }
  calm.addEventListener('change', () => {
    try {
      sessionStorage.setItem(calmKey, calm.checked ? '1' : '0');
    } catch (error) {
      console.warn('calm show: ' + error);
    }
  });

  let answered = false;
  function answer(fullscreen) {
    if (answered) return;
    answered = true;
    start.hidden = true;
    Module.webPage.answer = fullscreen;
    Module.webPage.calm = calm.checked;
    const ready = [startAudio()];
    if (fullscreen) ready.push(enterFullscreen());
    Promise.all(ready).then(() => Module.callMain([]));
  }

  document.getElementById('yes').addEventListener('click', () => answer(true));
  document.getElementById('no').addEventListener('click', () => answer(false));
  document.getElementById('play-again').addEventListener('click', () => location.reload());
  document.getElementById('message-ok').addEventListener('click', () => { message.hidden = true; });
  // As in the desktop question: Enter answers Yes, Escape No (and Y and N as their buttons say).
  document.addEventListener('keydown', (event) => {
    if (start.hidden) return;
    const key = event.key.toLowerCase();
    if (key === 'enter' || key === 'y') {
      answer(true);
    } else if (key === 'escape' || key === 'n') {
      answer(false);
    } else {
      return;
    }
    event.preventDefault();
  });
  // Escape does not count as a gesture that may start sound; the next one that does starts it.
  for (const type of ['pointerdown', 'keydown']) {
    document.addEventListener(type, () => {
      const context = Module.webPage.audioContext;
      if (context && context.state === 'suspended') context.resume();
    });
  }

  // A hidden page gets no frames. Once the music plays it goes on while the page is hidden, and the
  // show's clock with it, so the picture comes back where the music is. Before the music starts (and
  // after it stops) nothing is heard: there the show's clock stands still while the page is hidden,
  // or the music would start late and the picture run ahead of it for the rest of the show.
  let ended = false;
  let hiddenAt = null;  // when a page without music was hidden
  let pausedMs = 0;     // all the time spent so
  // The audio device's answer: it plays from its opening to its closing.
  const musicPlaying = () => Boolean(Module.webAudio && Module.webAudio.playing);
  function showClock() { return (hiddenAt === null ? performance.now() : hiddenAt) - pausedMs; }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible') {
      if (!musicPlaying()) hiddenAt = performance.now();
      return;
    }
    if (hiddenAt !== null) {
      pausedMs += performance.now() - hiddenAt;
      hiddenAt = null;
    }
    // A browser may silence a hidden page; the sound comes back with the picture.
    const context = Module.webPage.audioContext;
    if (context && !ended && context.state !== 'running') context.resume().catch(() => {});
  });

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The program could not be loaded or stopped on an error: say so instead of loading for ever.
    // The site's own page opened from disk cannot fetch the program beside it.
    onAbort(reason) {
      loading.hidden = true;
      start.hidden = true;
      if (location.protocol === 'file:' && !Module.wasmBinary) {
        showMessage('Error', 'Opened from disk, this page cannot load the program beside it: open ' +
                    'orvandel-skyline.html instead, or put the folder on a web host.');
      } else {
        showMessage('Error', 'The show stopped: ' + reason);
      }
    },
    onRuntimeInitialized() {
      loading.hidden = true;
      if (missing) return;
      if (testFrame) {
        Module.callMain([]);
        return;
      }
      start.hidden = false;
      document.getElementById('yes').focus();
    },
    // What the platform layer asks of the page and tells it (platform_web.cpp).
    webPage: {
      answer: false,
      calm: false,
      testFrame,
      audioContext: null,         // made in the answering gesture; none where the browser refused
      audioWorkletLoaded: false,  // the worklet's module loaded into it
      showClock,
      showCanvas() { canvas.style.visibility = 'visible'; },
      showMessage,
      showEnded() {
        ended = true;
        canvas.style.visibility = 'hidden';
        if (Module.webPage.audioContext) Module.webPage.audioContext.suspend();
        again.hidden = false;
        document.getElementById('play-again').focus();
      },
      // RGBA rows, bottom row first as GL reads them.
      frameComposed(width, height, pixels) {
        window.composedFrame = { width, height, pixels };
        document.documentElement.dataset.frame = 'composed';
      },
    },
  };
})();
