'use strict';
// The page's record mode in Chromium against the native recorder: the same
// hash line for every frame of the whole show, hence the same pictures,
// palettes, virtual times and steps.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { options, withPage, recordNatively } = require('./support');

const { web, record, show } = options();

test('the record mode gives the native recorder\'s hash lines for the whole show', { timeout: 600000 }, async () => {
  const work = recordNatively(record, show, ['--hashes', 'native.txt']);
  const native = fs.readFileSync(path.join(work, 'native.txt'), 'utf8').split('\n');
  fs.rmSync(work, { recursive: true, force: true });

  await withPage(web, { width: 640, height: 480 }, async (page, url, errors) => {
    await page.goto(`${url}index.html?record`);
    await page.waitForFunction(() => document.title === 'recorded' || document.body.dataset.state === 'failed',
      null, { timeout: 540000, polling: 500 });
    assert.deepStrictEqual(errors, []);
    assert.strictEqual(await page.getAttribute('body', 'data-exit-status'), '0');
    const lines = (await page.textContent('#hashes')).split('\n');
    let first = 0;
    while (first < Math.max(lines.length, native.length) && lines[first] === native[first]) ++first;
    if (first < Math.max(lines.length, native.length)) {
      assert.fail(`the logs part at line ${first + 1} of ${native.length}:\n` +
        `  native:  ${native[first] ?? '(no line)'}\n  browser: ${lines[first] ?? '(no line)'}`);
    }
    // The whole show: its 25 steps, in order.
    const steps = [...new Set(native.filter(Boolean).map((line) => Number(line.split(' ')[2])))];
    assert.deepStrictEqual(steps, Array.from({ length: 25 }, (_, i) => i + 1));
  });
});
