'use strict';
// The real-time page in Chromium: started from its button, it plays the
// first scene on the canvas, with the music running, until a key ends the
// show with the end screen as text in the page.  The screenshot is
// read back to 320x200 and must be one of the first scene's frames as the
// native recorder draws them: recorded at 100 frames a second, they cover
// every hundredth of the scene's clock, and a frame of this scene depends
// on nothing else.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { PNG } = require('pngjs');
const { options, withPage, recordNatively } = require('./support');

const { web, record, show } = options();
const WIDTH = 320;
const HEIGHT = 200;

// The native frames of step 1 as RGB, from a recording stopped by a key
// before the scene's end.
function firstSceneFrames() {
  const work = recordNatively(record, show, ['--fps', '100', '--keys', '480', '--png', 'frames', '--hashes', 'h.txt']);
  const frames = fs.readFileSync(path.join(work, 'h.txt'), 'utf8').split('\n').filter(Boolean)
    .map((line) => line.split(' ').map(Number))
    .filter(([, , step]) => step === 1)
    .map(([n]) => {
      const file = path.join(work, 'frames', `frame${String(n).padStart(6, '0')}.png`);
      return PNG.sync.read(fs.readFileSync(file)).data;
    });
  fs.rmSync(work, { recursive: true, force: true });
  return frames;
}

// The canvas's screenshot read back to its 320x200 pixels, at their centres.
function readBack(png) {
  const out = Buffer.alloc(WIDTH * HEIGHT * 4);
  for (let y = 0; y < HEIGHT; ++y) {
    const sy = Math.floor((y + 0.5) * png.height / HEIGHT);
    for (let x = 0; x < WIDTH; ++x) {
      const sx = Math.floor((x + 0.5) * png.width / WIDTH);
      png.data.copy(out, (y * WIDTH + x) * 4, (sy * png.width + sx) * 4, (sy * png.width + sx) * 4 + 4);
    }
  }
  return out;
}

function sameShare(a, b) {
  let same = 0;
  for (let i = 0; i < WIDTH * HEIGHT * 4; i += 4) {
    if (Math.abs(a[i] - b[i]) <= 2 && Math.abs(a[i + 1] - b[i + 1]) <= 2 && Math.abs(a[i + 2] - b[i + 2]) <= 2) ++same;
  }
  return same / (WIDTH * HEIGHT);
}

test('the page plays the first scene with its music; a key ends it with the end screen', { timeout: 300000 }, async () => {
  const frames = firstSceneFrames();
  assert.ok(frames.length > 200, `only ${frames.length} native frames of the first scene`);

  await withPage(web, { width: 800, height: 600 }, async (page, url, errors) => {
    await page.goto(`${url}index.html`);
    await page.waitForFunction(() => document.body.dataset.state === 'ready', null, { timeout: 60000 });
    await page.click('#start');
    await page.waitForFunction(() => document.body.dataset.step === '1', null, { timeout: 30000 });
    const shown = await page.evaluate(() => Module.page.presented);
    await page.waitForFunction((n) => Module.page.presented > n + 20, shown, { timeout: 30000 });
    const shot = readBack(PNG.sync.read(await page.locator('#screen').screenshot()));

    // The music heard, in seconds, against the page's clock.
    const heard = () => page.evaluate(() => ({
      seconds: Module.page.audio.heard() / Module.page.audio.context.sampleRate,
      at: performance.now() / 1000,
    }));
    const before = await heard();
    await page.waitForTimeout(1000);
    const after = await heard();
    assert.deepStrictEqual(errors, []);

    let lit = 0;
    for (let i = 0; i < shot.length; i += 4) if (shot[i] + shot[i + 1] + shot[i + 2] > 0) ++lit;
    assert.ok(lit > WIDTH * HEIGHT / 50, `the canvas is nearly black (${lit} lit pixels)`);
    const best = Math.max(...frames.map((frame) => sameShare(shot, frame)));
    assert.ok(best > 0.995, `the canvas matches no frame of the first scene (best ${(best * 100).toFixed(2)}%)`);
    const pace = (after.seconds - before.seconds) / (after.at - before.at);
    assert.ok(pace > 0.8 && pace < 1.2, `the music went on at ${pace.toFixed(2)} times the page's clock`);

    await page.keyboard.press('x');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout: 30000 });
    assert.strictEqual(await page.getAttribute('body', 'data-exit-status'), '0');
    assert.strictEqual(await page.evaluate(() => Module.page.audio.node), null, 'the music still plays');
    assert.ok(await page.isVisible('#text') && !(await page.isVisible('#screen')), 'the picture stays up');
    const text = await page.textContent('#text');
    for (const line of ['╔══', 'Les Fous du Pixel', 'contact : lesfousdupixel@thekrova.example']) {
      assert.ok(text.includes(line), `the end screen lacks "${line}":\n${text}`);
    }
  });
});
